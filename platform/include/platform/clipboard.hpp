#pragma once
// The system clipboard as UTF-8 text.
#include <optional>
#include <string>

namespace platform {

bool set_clipboard_text(const std::string& utf8);
// Empty when the clipboard holds no text or cannot be opened.
std::optional<std::string> get_clipboard_text();
// Leaves the clipboard holding nothing, so a text read once is not read again; false when the
// clipboard cannot be opened.
bool empty_clipboard();

}  // namespace platform
