// The clipboard between processes, through the CLIPBOARD selection.
#include <gtest/gtest.h>

#include "e2e_fixture.hpp"

namespace x11_test {
namespace {

using namespace platform;

const std::string helper = QV_CLIPBOARD_HELPER;

TEST_F(with_window_manager, TextSetByOneProcessIsReadByAnother) {
    EXPECT_FALSE(get_clipboard_text().has_value());  // nobody owns it yet

    const std::string theirs = "X=1 Y=2 \xD9\x86\xD8\xB5";  // with Arabic letters
    {
        auto owner = session.start({helper, "set", theirs}, true);
        ASSERT_EQ(owner.read_line(5000ms), "ready");
        EXPECT_EQ(get_clipboard_text(), theirs);
        owner.close_stdin();  // it ends; nothing serves the text any more
        EXPECT_EQ(owner.wait(5000ms), 0);
    }
    EXPECT_TRUE(eventually([] { return !get_clipboard_text().has_value(); }));

    const std::string ours = "cheat SetTimeOfDay 12:00 \xE2\x9C\x93";
    ASSERT_TRUE(set_clipboard_text(ours));
    EXPECT_EQ(get_clipboard_text(), ours);
    auto reader = session.start({helper, "get"}, true);
    EXPECT_EQ(reader.read_all(5000ms), ours + "\n");
    EXPECT_EQ(reader.wait(5000ms), 0);

    // Another owner takes over: we read theirs, not ours.
    auto owner = session.start({helper, "set", "next"}, true);
    ASSERT_EQ(owner.read_line(5000ms), "ready");
    EXPECT_EQ(get_clipboard_text(), "next");
}

TEST_F(with_window_manager, EmptyingTakesTheTextAwayFromEveryReader) {
    // Ours: after emptying neither we nor another process read it again.
    ASSERT_TRUE(set_clipboard_text("12.5 -300 4e2 90.0 -15.25"));
    ASSERT_TRUE(empty_clipboard());
    EXPECT_FALSE(get_clipboard_text().has_value());
    auto reader = session.start({helper, "get"}, true);
    EXPECT_EQ(reader.wait(5000ms), 3);

    // Another program's: the game's line is gone once read and emptied.
    auto owner = session.start({helper, "set", "line of the game"}, true);
    ASSERT_EQ(owner.read_line(5000ms), "ready");
    EXPECT_EQ(get_clipboard_text(), "line of the game");
    ASSERT_TRUE(empty_clipboard());
    EXPECT_FALSE(get_clipboard_text().has_value());

    // A clipboard left empty takes a new text as usual.
    ASSERT_TRUE(set_clipboard_text("ccc"));
    EXPECT_EQ(get_clipboard_text(), "ccc");
}

}  // namespace
}  // namespace x11_test
