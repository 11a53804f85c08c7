// Authenticode: WinVerifyTrust with the generic verify action checks the file's signature and
// its chain, then the signer's certificate names the publisher.
#include "win32/win32_backend.hpp"
// after the layer's headers
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace platform::win32 {

bool win32_backend::code_signing_available() { return true; }

bool win32_backend::verify_code_signature(const std::filesystem::path& file, const std::string& publisher) {
    const std::wstring path = file.wstring();
    ::WINTRUST_FILE_INFO file_info{};
    file_info.cbStruct = sizeof file_info;
    file_info.pcwszFilePath = path.c_str();
    ::WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file_info;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    ::GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const ::LONG status = ::WinVerifyTrust(nullptr, &action, &data);

    bool signed_by_publisher = false;
    if (status == ERROR_SUCCESS) {
        ::CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        ::CRYPT_PROVIDER_SGNR* signer = provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        ::CRYPT_PROVIDER_CERT* cert = signer ? ::WTHelperGetProvCertFromChain(signer, 0) : nullptr;
        if (cert != nullptr && cert->pCert != nullptr) {
            wchar_t name[512] = {};
            const ::DWORD n = ::CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 512);
            if (n > 1) signed_by_publisher = narrow(name, n - 1) == publisher;
        }
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(nullptr, &action, &data);
    return signed_by_publisher;
}

}  // namespace platform::win32
