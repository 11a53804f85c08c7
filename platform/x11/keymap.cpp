#include "x11/keymap.hpp"

#include <X11/keysym.h>

#include <algorithm>
#include <array>

namespace platform::x11 {
namespace {

struct named_key {
    UINT vk;
    KeySym symbol;
};

constexpr std::array<named_key, 51> named_keys{{
    {0x08, XK_BackSpace},    {0x09, XK_Tab},          {0x0C, XK_Clear},        {0x0D, XK_Return},
    {0x10, XK_Shift_L},      {0x11, XK_Control_L},    {0x12, XK_Alt_L},        {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},    {0x1B, XK_Escape},       {0x20, XK_space},        {0x21, XK_Prior},
    {0x22, XK_Next},         {0x23, XK_End},          {0x24, XK_Home},         {0x25, XK_Left},
    {0x26, XK_Up},           {0x27, XK_Right},        {0x28, XK_Down},         {0x2C, XK_Print},
    {0x2D, XK_Insert},       {0x2E, XK_Delete},       {0x5B, XK_Super_L},      {0x5C, XK_Super_R},
    {0x5D, XK_Menu},         {0x6A, XK_KP_Multiply},  {0x6B, XK_KP_Add},       {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},  {0x6E, XK_KP_Decimal},   {0x6F, XK_KP_Divide},    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},  {0xA0, XK_Shift_L},      {0xA1, XK_Shift_R},      {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},    {0xA4, XK_Alt_L},        {0xA5, XK_Alt_R},        {0xBA, XK_semicolon},
    {0xBB, XK_equal},        {0xBC, XK_comma},        {0xBD, XK_minus},        {0xBE, XK_period},
    {0xBF, XK_slash},        {0xC0, XK_grave},        {0xDB, XK_bracketleft},  {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},   {0xE2, XK_less},
}};

// The key map is read again after this long, so a layout changed meanwhile is followed.
constexpr auto map_lifetime = std::chrono::seconds(2);
constexpr std::size_t spare_codes_kept = 64;

}  // namespace

std::optional<unsigned> button_of_virtual_key(UINT vk) {
    switch (vk) {
        case 0x01: return 1u;  // left
        case 0x02: return 3u;  // right
        case 0x04: return 2u;  // middle
        case 0x05: return 8u;  // back thumb button
        case 0x06: return 9u;  // forward thumb button
        default: return std::nullopt;
    }
}

KeySym keysym_of_virtual_key(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
    for (const auto& k : named_keys) {
        if (k.vk == vk) return k.symbol;
    }
    return NoSymbol;
}

KeySym keysym_of_character(char32_t ch) {
    switch (ch) {
        case U'\r':
        case U'\n': return XK_Return;
        case U'\t': return XK_Tab;
        case U'\b': return XK_BackSpace;
        case 0x1B: return XK_Escape;
        default: break;
    }
    if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<KeySym>(ch);  // Latin-1 symbols are their code points
    if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF) return NoSymbol;
    return static_cast<KeySym>(0x01000000 | ch);  // the Unicode symbol range
}

void keyboard_map::refresh(connection& c) {
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(c.display(), &min_code, &max_code);
    int per_code = 0;
    KeySym* map = XGetKeyboardMapping(c.display(), static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
    symbols_.clear();
    if (map != nullptr) {
        symbols_.assign(map, map + static_cast<std::size_t>(max_code - min_code + 1) * per_code);
        XFree(map);
    }
    min_code_ = min_code;
    per_code_ = per_code;
    fetched_ = std::chrono::steady_clock::now();
}

std::optional<key_stroke> keyboard_map::look_up(KeySym symbol) const {
    if (per_code_ <= 0) return std::nullopt;
    const std::size_t codes = symbols_.size() / static_cast<std::size_t>(per_code_);
    for (int level = 0; level < std::min(per_code_, 2); ++level) {
        for (std::size_t i = 0; i < codes; ++i) {
            if (symbols_[i * per_code_ + level] == symbol) {
                return key_stroke{static_cast<KeyCode>(min_code_ + i), level == 1};
            }
        }
    }
    return std::nullopt;
}

std::optional<key_stroke> keyboard_map::find(connection& c, KeySym symbol) {
    if (symbol == NoSymbol || !c.alive()) return std::nullopt;
    if (symbols_.empty() || std::chrono::steady_clock::now() - fetched_ > map_lifetime) refresh(c);
    if (auto hit = look_up(symbol)) return hit;

    // No key gives it: put it on a key code that carries nothing. The receiver reads the new
    // map (MappingNotify reaches it before our key event) and turns the code into the symbol.
    // The empty codes are taken in turn, so an event the receiver has not read yet keeps its
    // meaning until as many other new characters have come after it (about 40 on a PC map).
    if (spare_.size() < spare_codes_kept) {
        const std::size_t codes = per_code_ > 0 ? symbols_.size() / static_cast<std::size_t>(per_code_) : 0;
        for (std::size_t i = codes; i-- > 0 && spare_.size() < spare_codes_kept;) {
            const auto first = symbols_.begin() + static_cast<std::ptrdiff_t>(i * per_code_);
            const bool empty = std::all_of(first, first + per_code_, [](KeySym s) { return s == NoSymbol; });
            const KeyCode code = static_cast<KeyCode>(min_code_ + i);
            if (empty && std::find(spare_.begin(), spare_.end(), code) == spare_.end()) spare_.push_back(code);
        }
    }
    if (spare_.empty()) return std::nullopt;
    const KeyCode code = spare_[next_spare_++ % spare_.size()];
    std::vector<KeySym> row(static_cast<std::size_t>(std::max(per_code_, 1)), NoSymbol);
    row[0] = symbol;
    if (row.size() > 1) row[1] = symbol;
    error_trap trap(c);
    XChangeKeyboardMapping(c.display(), code, static_cast<int>(row.size()), row.data(), 1);
    if (!trap.ok()) return std::nullopt;
    refresh(c);
    return key_stroke{code, false};
}

void keyboard_map::restore(connection& c) {
    if (spare_.empty() || !c.alive()) return;
    std::vector<KeySym> row(static_cast<std::size_t>(std::max(per_code_, 1)), NoSymbol);
    // Only the codes we remapped: each change makes every client on the desktop read the map again.
    const std::size_t used = std::min(next_spare_, spare_.size());
    for (std::size_t i = 0; i < used; ++i) {
        XChangeKeyboardMapping(c.display(), spare_[i], static_cast<int>(row.size()), row.data(), 1);
    }
    XSync(c.display(), False);
    spare_.clear();
    next_spare_ = 0;
}

}  // namespace platform::x11
