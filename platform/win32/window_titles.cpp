// Window titles compared by the system's own ordinal comparison with letter case ignored,
// the comparison FindWindowW makes.
#include "win32/win32_backend.hpp"

namespace platform {

bool same_window_title(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    const std::wstring left(a.begin(), a.end());
    const std::wstring right(b.begin(), b.end());
    return ::CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                  static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace platform
