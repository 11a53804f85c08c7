// The clipboard: one OpenClipboard per call with no owner window, closed on every path.
#include "win32/win32_backend.hpp"

#include <cstring>

namespace platform::win32 {

namespace {

// Open for the scope when the open succeeded; no retry: a clipboard held elsewhere fails.
struct open_clipboard {
    open_clipboard() : open(::OpenClipboard(nullptr) != FALSE) {}
    ~open_clipboard() {
        if (open) ::CloseClipboard();
    }
    open_clipboard(const open_clipboard&) = delete;
    open_clipboard& operator=(const open_clipboard&) = delete;
    bool open;
};

struct global_memory {
    ~global_memory() {
        if (memory) ::GlobalFree(memory);
    }
    ::HGLOBAL memory = nullptr;
};

// The text in the ANSI code page that CF_TEXT holds; Windows makes the Unicode form from it.
std::string ansi_text(const std::string& utf8) {
    const std::wstring text = wide(utf8);
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                              nullptr);
    }
    return out;
}

}  // namespace

bool win32_backend::set_clipboard_text(const std::string& utf8) {
    const std::string text = ansi_text(utf8);
    global_memory block;
    block.memory = ::GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block.memory) return false;
    void* target = ::GlobalLock(block.memory);
    if (!target) return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    ::GlobalUnlock(block.memory);

    open_clipboard clipboard;
    if (!clipboard.open) return false;
    if (!::EmptyClipboard()) return false;
    if (!::SetClipboardData(CF_TEXT, block.memory)) return false;
    block.memory = nullptr;  // the clipboard owns it now
    return true;
}

std::optional<std::string> win32_backend::clipboard_text() {
    open_clipboard clipboard;
    if (!clipboard.open) return std::nullopt;
    ::HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* text = static_cast<const wchar_t*>(::GlobalLock(data));
    if (!text) return std::nullopt;
    const std::size_t limit = ::GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < limit && text[length] != L'\0') ++length;
    std::string out = narrow(text, length);
    ::GlobalUnlock(data);
    return out;
}

bool win32_backend::empty_clipboard() {
    open_clipboard clipboard;
    return clipboard.open && ::EmptyClipboard() != FALSE;
}

}  // namespace platform::win32
