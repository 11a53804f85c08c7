#pragma once
// The picture the test window shows: every pixel differs from its neighbours in each channel,
// so a shifted, mirrored or channel-swapped capture cannot pass.
#include <cstdint>

namespace x11_test {

struct rgb {
    std::uint8_t r, g, b;
};

inline rgb test_pixel(int x, int y) {
    return {static_cast<std::uint8_t>(x * 3 + y), static_cast<std::uint8_t>(x ^ (y * 5)),
            static_cast<std::uint8_t>(x + y * 7 + 11)};
}

}  // namespace x11_test
