// Window titles compared as Windows compares them when it looks a window up by name (the
// Windows backend asks the system itself): unit by unit after a simple upper-case mapping, so
// "arkascended" finds "ArkAscended" and a title with more text after it is another title.
#include <cwctype>

#if defined(__GLIBC__)
#include <locale.h>
#endif

#include "platform/window.hpp"

namespace platform {
namespace {

char16_t upper_unit(char16_t unit) {
    if (unit < 0x80) return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;  // half of a pair: compared as it is
#if defined(__GLIBC__)
    // The full Unicode mapping, whatever locale the program has chosen.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const unsigned long upper =
        unicode ? towupper_l(static_cast<wint_t>(unit), unicode) : std::towupper(static_cast<wint_t>(unit));
#else
    const unsigned long upper = std::towupper(static_cast<wint_t>(unit));
#endif
    // A mapping that leaves the 16-bit range has no single-unit form: the unit stays.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

}  // namespace

bool same_window_title(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper_unit(a[i]) != upper_unit(b[i])) return false;
    }
    return true;
}

}  // namespace platform
