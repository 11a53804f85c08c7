/*
 * Checks that platform::install makes the new backend current and hands the replaced one to the
 * caller, and that the input record and handle types have the sizes of 32-bit and 64-bit Windows.
 */
#include <gtest/gtest.h>

#include "platform/fake.hpp"
#include "platform/platform.hpp"

namespace {

TEST(Dispatch, InstallReturnsThePreviousBackend) {
    auto& first = platform::fake::install();
    auto previous = platform::install(std::make_unique<platform::fake::desktop>());
    EXPECT_EQ(previous.get(), &first);
    EXPECT_NE(&platform::current(), &first);
}

TEST(Dispatch, InputRecordMatchesTheWindowsLayout) {
    EXPECT_EQ(sizeof(platform::INPUT), sizeof(void*) == 8 ? 40u : 28u);
    EXPECT_EQ(offsetof(platform::INPUT, mi), sizeof(void*) == 8 ? 8u : 4u);
    EXPECT_EQ(sizeof(platform::HWND), sizeof(void*));
    EXPECT_EQ(sizeof(platform::LPARAM), sizeof(void*));
}

}  // namespace
