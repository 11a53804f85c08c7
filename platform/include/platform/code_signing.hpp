#pragma once
// The operating system's code-signing check of an executable file: whether the system has
// one, and whether a file carries a valid signature of a publisher. Where the system has none
// every file is refused.
#include <filesystem>
#include <string>

namespace platform {

bool code_signing_available();
// True only for a file with a valid, trusted signature whose signer's subject name is exactly
// `publisher`; an empty publisher refuses every file.
bool verify_code_signature(const std::filesystem::path& file, const std::string& publisher);

}  // namespace platform
