/*
 * Tests the JSON store against real files: what reading reports for good, blank, malformed and
 * unreadable files, and what writing leaves on disk. Most tests use the JsonStore fixture, which
 * gives each one a folder of its own, with put and get for raw bytes. Read tests lay bytes down
 * and inspect the result of read_json; write tests call write_json and then check the bytes, the
 * permissions and the number of entries in the folder, since a leftover temporary file shows up in
 * that count. A few install the fake platform to record steps or force failures, and uninstall it
 * before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/json_store.hpp"
#include "common/paths.hpp"
#include "common/testing/read_cases.hpp"
#include "common/unicode.hpp"
#include "platform/fake.hpp"
#include "platform/files.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#endif

namespace fs = std::filesystem;

namespace {

// The folder is named after the running test, so tests of this fixture do not touch each other's
// files even when run in parallel.
class JsonStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed may have left its folder behind; the tests that count entries need
        // an empty one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken permissions from the folder, and remove_all would then fail. The
        // error codes keep cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    void put(const std::string& name, const std::string& bytes) {
        // Binary mode keeps line endings as given. The temporary stream closes at the end of the
        // statement, so the bytes are there for the next read.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that does not exist reads as an empty string, so tests that care about existence
    // check it separately.
    std::string get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(JsonStore, EveryReadOutcomeOfTheSharedTable) {
    // Where permission bits do not bind, as for root, the locked files would be read normally and
    // their rows would fail, so those rows are left out.
    const bool bits_bind = common::testing::permission_bits_bind();
    for (const auto& c : common::testing::read_cases()) {
        if (c.needs_permission_bits && !bits_bind) continue;
        // The file sits one folder deeper than the fixture's, because one case removes the
        // permissions of the parent folder.
        const fs::path file = dir / "case" / "data.json";
        fs::create_directories(file.parent_path());
        c.lay_out(file);
        // Both ways of trimming read the same laid-out file, so a difference in outcome comes from
        // the trimming alone.
        for (const auto trimmed : {common::white_space::json, common::white_space::unicode}) {
            const bool unicode = trimmed == common::white_space::unicode;
            SCOPED_TRACE(c.name + (unicode ? " (Unicode white space)" : " (JSON white space)"));
            const auto r = common::read_json(file, trimmed);
            EXPECT_EQ(r.outcome, c.outcome(trimmed));
            if (r.outcome == common::read_outcome::unreadable) {
                EXPECT_EQ(r.cause, c.cause);
            } else {
                // A cause is set for unreadable files only; malformed, blank and missing ones must
                // report none.
                EXPECT_EQ(r.cause, common::unreadable_cause::none);
            }
            if (r.outcome == common::read_outcome::unreadable || r.outcome == common::read_outcome::malformed) {
                // A failed read must name the file, so that the message makes sense without its
                // context.
                EXPECT_NE(r.error.find(file.string()), std::string::npos) << r.error;
            }
            if (r.ok()) {
                EXPECT_EQ(r.document, c.document);
                EXPECT_EQ(r.document.dump(), c.document.dump());  // file order kept
            }
        }
        // Must run before the next case: it gives back the permissions and removes the file, which
        // may have been a folder.
        common::testing::clear_case(file);
    }
}

// The limit is inclusive: 256 levels are not deeper than 256. In the third row the path [ { [ {
// opens four levels, so it passes for 4 and is too deep for 3, while its second branch reaches
// only three.
TEST(JsonNesting, CountsOpenArraysAndObjectsButNotBracketsInStrings) {
    const auto nest = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const struct {
        std::string text;
        std::size_t levels;
        bool deeper;
    } cases[] = {
        {nest(256), 256, false},
        {nest(257), 256, true},
        {"[{\"a\": [{}]}, [[]]]", 4, false},
        {"[{\"a\": [{}]}, [[]]]", 3, true},
        {"[\"[[[[\"]", 1, false},
        {"[\"\\\"[[[\"]", 1, false},     // an escaped quote does not end the string
        {"[\"\\\\\", [[[]]]]", 3, true},  // an escaped backslash does
        {"]]]]" + nest(2), 2, false},      // stray closers count nothing
        {"", 0, false},
        {"{", 0, true},
    };
    for (const auto& c : cases) EXPECT_EQ(common::nested_deeper_than(c.text, c.levels), c.deeper) << c.text;
}

// Objects and arrays in turn, each object with a second key, so the parse copies each value
// as its object grows.
std::string nested_file(std::size_t levels) {
    // Two levels give {"a": [0], "b": 0}. Closers are put in front of the earlier ones, so the
    // innermost level closes first.
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        if (i % 2 == 0) {
            open += "{\"a\": ";
            close = ", \"b\": 0}" + close;
        } else {
            open += "[";
            close = "]" + close;
        }
    }
    return open + "0" + close;
}

// The deepest file taken is copied, compared, dumped and written within a Windows main
// thread's 1 MB of stack; one level more is malformed.
TEST_F(JsonStore, AFileNestedDeeperThanTheLimitIsMalformedAndKept) {
    // This file has exactly the permitted number of levels, so it shows that the limit itself is
    // still accepted.
    put("deepest.json", nested_file(common::MAX_JSON_DEPTH));
    const auto read = common::read_json(dir / "deepest.json");
    ASSERT_TRUE(read.ok()) << read.error;
    const common::json copy = read.document;
    EXPECT_EQ(copy, read.document);
    // A dump and a second parse exercise the recursive paths at full depth, on top of the copy and
    // comparison above.
    EXPECT_EQ(common::json::parse(copy.dump()), read.document);
    common::write_json(dir / "again.json", copy);
    const auto again = common::read_json(dir / "again.json");
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_EQ(again.document, copy);

    const std::string deep = common::testing::deeply_nested();
    put("deep.json", deep);
    // The shortest step past the limit: one level more than the file accepted above.
    put("one_more.json", nested_file(common::MAX_JSON_DEPTH + 1));
    for (const char* name : {"deep.json", "one_more.json"}) {
        const auto r = common::read_json(dir / name, common::white_space::unicode);
        EXPECT_EQ(r.outcome, common::read_outcome::malformed) << name;
        EXPECT_NE(r.error.find(common::path_to_utf8(dir / name)), std::string::npos) << r.error;
        // The message spells out 256, so a change to MAX_JSON_DEPTH has to be made here as well.
        EXPECT_NE(r.error.find("nested deeper than 256 levels"), std::string::npos) << r.error;
    }
    // Refusing a file must not alter it.
    EXPECT_EQ(get("deep.json"), deep);
}

TEST_F(JsonStore, TheReasonsOfAnUnusableFile) {
    put("broken.json", "{\"a\": ");
    put("bom.json", "\xEF\xBB\xBF{}");
    // The byte 0xE9 follows {"name": "caf, which is 13 bytes long, so the bad byte is at offset
    // 13, counted from zero.
    put("latin1.json", "{\"name\": \"caf\xE9\"}");
    EXPECT_NE(common::read_json(dir / "broken.json").error.find("parse error"), std::string::npos);
    EXPECT_NE(common::read_json(dir / "bom.json").error.find("byte-order mark"), std::string::npos);
    EXPECT_NE(common::read_json(dir / "latin1.json").error.find("not valid UTF-8 (first bad byte at offset 13)"),
              std::string::npos);
    // The path read here is the fixture's folder itself.
    EXPECT_NE(common::read_json(dir).error.find("folder"), std::string::npos);
    // The offset of the first bad byte is kept for the words a user reads; other reads have none.
    EXPECT_EQ(common::read_json(dir / "latin1.json").bad_byte, std::optional<std::size_t>(13));
    // A bad byte at the very start must be reported as 0, which the optional keeps apart from
    // having no bad byte.
    put("first.json", "\xFF{}");
    EXPECT_EQ(common::read_json(dir / "first.json").bad_byte, std::optional<std::size_t>(0));
    EXPECT_EQ(common::read_json(dir / "broken.json").bad_byte, std::nullopt);
}

// Where a text stops being JSON is told in the file's own lines and characters, blank lines
// before the value and letters of more than one byte counted as they stand.
TEST_F(JsonStore, AMalformedFileTellsWhereItStopsBeingJson) {
    // Lines and columns count from 1, and columns count characters, not bytes. A byte-order mark
    // has no place to tell, so both are 0.
    struct place_case {
        const char* name;
        std::string text;
        common::malformed_cause cause;
        std::size_t line, column;
    };
    // For a text that is cut short the place is one past its last character, with a final line
    // break not counted: "[1, 2" has five characters and gives column 6. A wrong byte is reported
    // at its own place, so "[1, 2}" also gives column 6 and only the cause tells the two apart. In
    // the Arabic row the five letters take ten bytes but count as five, which puts the question
    // mark in column 15.
    const std::vector<place_case> cases{
        {"a stray letter", "{\n    \"a\": 1,\n    x\n}", common::malformed_cause::not_json, 3, 5},
        {"after blank lines", "\n\n\n{\"a\": ]}", common::malformed_cause::not_json, 4, 7},
        {"after Arabic letters", "{\"\u0627\u0633\u0645\": \"\xD8\xA7\xD8\xB3\", ?}", common::malformed_cause::not_json, 1, 15},
        {"cut short", "{\n    \"a\": 1,\n    \"b\": [1, 2", common::malformed_cause::cut_short, 3, 15},
        {"cut short inside a text", "{\"a\": \"abc\n", common::malformed_cause::cut_short, 1, 11},
        {"cut short after a number", "[1, 2", common::malformed_cause::cut_short, 1, 6},
        {"cut short after a comma", "[1, 2,\n", common::malformed_cause::cut_short, 1, 7},
        // The very last byte is the wrong one: a fault at that byte, not a text that ends early.
        {"a wrong last bracket", "[1, 2}", common::malformed_cause::not_json, 1, 6},
        {"a wrong last brace", "{\"a\": 1]", common::malformed_cause::not_json, 1, 8},
        {"a wrong last byte before a line break", "[1, 2}\r\n", common::malformed_cause::not_json, 1, 6},
        {"a lone closing brace", "}", common::malformed_cause::not_json, 1, 1},
        {"a byte-order mark", "\xEF\xBB\xBF{}", common::malformed_cause::byte_order_mark, 0, 0},
    };
    for (const auto& c : cases) {
        put("f.json", c.text);
        const auto read = common::read_json(dir / "f.json");
        EXPECT_EQ(read.outcome, common::read_outcome::malformed) << c.name;
        EXPECT_EQ(read.malformation, c.cause) << c.name;
        EXPECT_EQ(read.line, c.line) << c.name;
        EXPECT_EQ(read.column, c.column) << c.name;
    }
    // A document tells no place.
    put("f.json", "{}");
    // The previous text in this file was malformed, so this also shows that nothing carries over
    // from one read to the next.
    EXPECT_EQ(common::read_json(dir / "f.json").malformation, common::malformed_cause::none);
}

// The expected offset is where the bad sequence begins, not the byte at which decoding gives up:
// for "x" followed by a cut-off sequence it is 1.
TEST(Unicode, StrictUtf8) {
    struct row {
        // The rows are null-terminated strings, so none of them can contain a zero byte.
        const char* bytes;
        std::optional<std::size_t> first_bad;
    };
    const row rows[] = {
        {"plain", std::nullopt},
        {"\xD9\x8A\xE3\x80\x80\xF0\x9F\x98\x80", std::nullopt},  // 2, 3 and 4 bytes
        {"\xF4\x8F\xBF\xBF", std::nullopt},                        // U+10FFFF
        {"ab\x80", 2},                                              // a lone continuation byte
        {"\xC0\xAF", 0},                                             // overlong '/'
        {"\xE0\x80\xAF", 0},                                         // overlong in three bytes
        {"\xED\xB0\x80", 0},                                         // a surrogate
        {"\xF4\x90\x80\x80", 0},                                     // above U+10FFFF
        {"x\xE3\x80", 1},                                            // cut off at the end
        {"\xFF", 0},
    };
    for (const auto& r : rows) EXPECT_EQ(common::first_invalid_utf8(r.bytes), r.first_bad) << r.bytes;
}

TEST(Unicode, TrimsEveryWhiteSpaceCharacterAndNothingElse) {
    // Several kinds of white space on either side, one to three bytes long, show that the trimming
    // repeats and moves by whole characters.
    EXPECT_EQ(common::trim_unicode_white_space("\xC2\xA0\f {} \xE2\x80\xAF\xE3\x80\x80\v"), "{}");
    EXPECT_EQ(common::trim_unicode_white_space("\xE2\x80\x8B{}"), "\xE2\x80\x8B{}");  // zero width space is not
    EXPECT_EQ(common::trim_unicode_white_space("\xEF\xBB\xBF{}"), "\xEF\xBB\xBF{}");  // nor is the byte-order mark
    // White space inside the text stays.
    EXPECT_EQ(common::trim_unicode_white_space("{\xC2\xA0}"), "{\xC2\xA0}");
    // A text of nothing but white space trims to empty; the forward pass uses it up and the
    // backward pass has nothing to do.
    EXPECT_EQ(common::trim_unicode_white_space("\xC2\x85\xE2\x80\xA8\xE2\x80\xA9"), "");
    // The last letter ends in a continuation byte, so the backward pass has to step to its first
    // byte and decode it before deciding to keep it.
    EXPECT_EQ(common::trim_unicode_white_space("\xD9\x8A "), "\xD9\x8A");
}

TEST_F(JsonStore, WritesTheFixedLayout) {
    common::json doc;
    doc["zeta"] = "غرفة";
    // A real with a whole value must keep its ".0", or it would come back as an integer.
    doc["alpha"] = 1.0;
    doc["list"] = common::json::array({1, 1e-05});
    doc["empty"] = common::json::object();
    doc["none"] = common::json::array();
    common::write_json(dir / "s.json", doc);
    EXPECT_EQ(get("s.json"),
              "{\r\n"
              "    \"zeta\": \"\\u063a\\u0631\\u0641\\u0629\",\r\n"
              "    \"alpha\": 1.0,\r\n"
              "    \"list\": [\r\n"
              "        1,\r\n"
              "        1e-05\r\n"
              "    ],\r\n"
              "    \"empty\": {},\r\n"
              "    \"none\": []\r\n"
              "}");
    const auto back = common::read_json(dir / "s.json");
    ASSERT_TRUE(back.ok());
    // The escapes are a matter of the file only; reading gives the letters back.
    EXPECT_EQ(back.document["zeta"], "غرفة");
    EXPECT_EQ(back.document, doc);

    // Only the line ending is named here, so the other write options keep their defaults.
    common::write_json(dir / "lf.json", common::json{{"a", 1}}, {.line_ending = "\n"});
    EXPECT_EQ(get("lf.json"), "{\n    \"a\": 1\n}");
}

TEST_F(JsonStore, RefusesNaNAndInfinityAndKeepsTheOldFile) {
    put("s.json", "{\"old\": true}");
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        // The bad number is nested two levels down and follows a good one, so a check of the
        // outermost value alone would miss it.
        common::json doc{{"nested", common::json::array({1, bad})}};
        EXPECT_THROW(common::write_json(dir / "s.json", doc), common::write_error);
    }
    // Checked after three failed writes, none of which may have touched the file.
    EXPECT_EQ(get("s.json"), "{\"old\": true}");
}

TEST_F(JsonStore, FailedWriteLeavesTheOldFileAndNoLitter) {
    // A name so long that its temporary sibling cannot be created, whatever the rights.
    const std::string name(250, 'n');
    put(name, "{\"old\": true}");
    EXPECT_THROW(common::write_json(dir / name, common::json{{"new", 1}}), common::write_error);
    EXPECT_EQ(get(name), "{\"old\": true}");
    // The one entry is the old file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

#if defined(__linux__)
// What a write says on a full disk: a small file system of its own, filled, in a child process
// with a mount namespace of its own (a user namespace first where the test is not root).
TEST_F(JsonStore, AFailedWriteOnAFullDiskNamesTheSystemsReason) {
    // The child cannot report through the test framework, whose results would stay in its own
    // process, so it sends one line of text through this pipe and the parent does the checking.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        // Ends the child on the spot, so no call to it returns and the child never runs on into
        // the parent's part of the test. _exit also skips the exit handlers and stream buffers
        // inherited from the parent.
        const auto say = [&](const std::string& text) {
            (void)!::write(pipe_ends[1], text.data(), text.size());
            ::_exit(0);
        };
        const auto put_file = [](const char* path, const std::string& text) {
            // Opened without O_CREAT: the /proc files written here exist already, and the mapping
            // files must be written in a single call.
            const int fd = ::open(path, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        // A mount namespace alone needs privileges. Without them, a new user namespace supplies
        // them inside it.
        if (::unshare(CLONE_NEWNS) != 0) {
            // The ids are read before unshare; afterwards they would show as unmapped until the
            // maps are written.
            const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) say("skip: no namespace of our own");
            // The kernel lets an unprivileged process write gid_map only after setgroups has been
            // denied.
            put_file("/proc/self/setgroups", "deny");
            // The map "0 1000 1" makes user 1000 outside appear as root inside, for a range of one
            // id.
            if (!put_file("/proc/self/uid_map", "0 " + uid + " 1") || !put_file("/proc/self/gid_map", "0 " + gid + " 1"))
                say("skip: no identity in the namespace");
        }
        // Mounts may be shared between namespaces; making them private first keeps the small file
        // system from showing up outside the child.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) say("skip: mounts are shared");
        // Mounted over the fixture's folder, as the child sees it. It goes away with the namespace
        // when the child ends, so the parent has nothing to unmount.
        if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=16k") != 0) say("skip: no small file system");
        {
            // The inner block closes the filler, and so flushes it, before the write under test.
            std::ofstream filler(dir / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            // Up to 64 blocks of 4096 bytes, 256 KB, are offered to a 16 KB file system. The loop
            // ends early once the stream fails.
            for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        try {
            common::write_json(dir / "app_state.json", common::json{{"always_on_top", true}});
            // A write that succeeds sends this word, which the parent's search for the error
            // message then rejects.
            say("written");
        } catch (const common::write_error& e) {
            say(e.what());
        }
    }
    ::close(pipe_ends[1]);
    // The parent has closed its own writing end, so the read reports the end once the child is
    // gone. With that end still open it would wait forever.
    std::string said;
    char chunk[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Comes after waitpid, so a skipped test leaves no zombie process either.
    if (said.starts_with("skip: ")) GTEST_SKIP() << said;
    // The reason is taken from the system's own message table, since its wording differs between C
    // libraries.
    EXPECT_NE(said.find("app_state.json: writing the temporary file failed: " + std::generic_category().message(ENOSPC)),
              std::string::npos)
        << said;
}
#endif

TEST_F(JsonStore, ReplacesWholeAndCanBeOwnerOnly) {
    common::write_json(dir / "s.json", common::json{{"a", 1}});
    // The second document replaces the first and is not merged into it: the key "a" must be gone.
    common::write_json(dir / "s.json", common::json{{"b", 2}}, {.owner_only = true});
    EXPECT_EQ(get("s.json"), "{\r\n    \"b\": 2\r\n}");
#ifndef _WIN32  // Windows has access lists instead: platform/win32/tests reads the file's
    // The first write was made without owner_only, so this also shows that access is narrowed when
    // a file is replaced.
    const auto perms = fs::status(dir / "s.json").permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
#endif
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A temporary file is named with a dot, the target's name, the writer's process id, a number and
// ".tmp". A write clears away those of its own target whose process no longer runs, and must leave
// similar names alone.
TEST_F(JsonStore, AWriteRemovesTheTemporaryFilesOfKilledWritersOfItsOwnTarget) {
    const std::string self = std::to_string(platform::current_process_id());
    const std::string gone = "2147483600";  // above any pid_max, and no Windows process id
    // The first name carries this process's own id, but no write of that number is under way here,
    // so it counts as a leftover. The third id is too large for a signed 32-bit integer and must
    // still be recognised as a process id.
    const std::vector<std::string> leftovers = {".s.json." + self + ".7.tmp", ".s.json." + gone + ".1.tmp",
                                                ".s.json.3735928559.12.tmp"};
    // Near misses of the pattern: no process id, no number, letters where the id belongs, and
    // names of other targets. The fifth belongs to a target called "s.json.5", not to "s.json".
    std::vector<std::string> kept = {"s.json.bak", ".s.json.tmp", ".s.json." + gone + ".tmp",
                                     ".s.json.x.1.tmp", ".s.json.5." + gone + ".1.tmp", ".other.json." + gone + ".1.tmp"};
#ifndef _WIN32
    // The parent process is certain to be running while the test does, so its file might still be
    // in use.
    kept.push_back(".s.json." + std::to_string(::getppid()) + ".4.tmp");  // a writer that still runs
#endif
    for (const auto& name : leftovers) put(name, "{\"half\": ");
    for (const auto& name : kept) put(name, "other");

    common::write_json(dir / "s.json", common::json{{"a", 1}});
    for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : kept) EXPECT_EQ(get(name), "other") << name;
    EXPECT_EQ(get("s.json"), "{\r\n    \"a\": 1\r\n}");
    // The one extra entry is s.json, so the new write's own temporary file is gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(kept.size() + 1));
}

// The bytes reach the disk before the name points at them, and the new name after.
TEST_F(JsonStore, AWriteFlushesTheTemporaryFileThenRenamesItThenFlushesTheFolder) {
    auto& desk = platform::fake::install();
    common::write_json(dir / "s.json", common::json{{"a", 1}});
    // The steps are taken before the fake is uninstalled on the next line, and before any check
    // that could end the test early.
    const auto steps = desk.file_steps();
    platform::install(nullptr);
    using kind = platform::fake::file_step_kind;
    // An assertion rather than an expectation, because the lines below index the three steps.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, kind::flush);
    // The temporary file is in the target's own folder, which keeps the rename within one file
    // system.
    EXPECT_EQ(steps[0].path.parent_path(), dir);
    EXPECT_TRUE(common::path_to_utf8(steps[0].path.filename()).starts_with(".s.json.")) << steps[0].path;
    EXPECT_EQ(steps[1].kind, kind::replace);
    // The file renamed must be the very one that was flushed.
    EXPECT_EQ(steps[1].path, steps[0].path);
    EXPECT_EQ(steps[1].to, dir / "s.json");
    EXPECT_EQ(steps[2].kind, kind::flush);
    EXPECT_EQ(steps[2].path, dir);
    // The fake records the steps but still carries them out, so the real file is there to read.
    EXPECT_EQ(get("s.json"), "{\r\n    \"a\": 1\r\n}");
}

TEST_F(JsonStore, AnOwnerOnlyWriteFailsWhenTheFileCannotBeMadeSo) {
    put("s.json", "{\"old\": true}");
    // From here until the fake is uninstalled, restricting a file to its owner fails with this
    // error.
    platform::fake::install().set_restrict_to_owner_fails(std::make_error_code(std::errc::operation_not_permitted));
    EXPECT_THROW(common::write_json(dir / "s.json", common::json{{"token", "x"}}, {.owner_only = true}),
                 common::write_error);
    // The same fault is still in force, so an ordinary write succeeding shows that it does not go
    // through that call.
    common::write_json(dir / "s.json", common::json{{"plain", 1}});  // only owner-only writes need it
    platform::install(nullptr);
    EXPECT_EQ(get("s.json"), "{\r\n    \"plain\": 1\r\n}");
    // The refused owner-only write must not leave its temporary file, which would hold the
    // contents it was meant to protect.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

#ifndef _WIN32
// Replacing a file by rename would give it the mode of the new one, so the old mode has to be
// carried over: 0640 stays 0640 and 0600 stays 0600. With owner_only, 0644 is cut to 0600.
TEST_F(JsonStore, AWriteKeepsTheFilesModeAndAnOwnerOnlyFileStaysSo) {
    using fs::perms;
    const struct {
        perms before;
        bool owner_only;
        perms after;
    } cases[] = {
        {perms::owner_read | perms::owner_write | perms::group_read, false,
         perms::owner_read | perms::owner_write | perms::group_read},
        {perms::owner_read | perms::owner_write, false, perms::owner_read | perms::owner_write},
        {perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, true,
         perms::owner_read | perms::owner_write},
    };
    for (const auto& c : cases) {
        put("s.json", "{}");
        // Set explicitly for each row, as the file still has the mode that the row before left on
        // it.
        fs::permissions(dir / "s.json", c.before, fs::perm_options::replace);
        common::write_json(dir / "s.json", common::json{{"a", 1}}, {.owner_only = c.owner_only});
        EXPECT_EQ(fs::status(dir / "s.json").permissions(), c.after) << static_cast<int>(c.before);
        EXPECT_EQ(get("s.json"), "{\r\n    \"a\": 1\r\n}");
    }
}

TEST_F(JsonStore, AWriteThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    fs::create_directories(dir / "real");
    put("real/settings.json", "{\"old\": true}");
    // A relative link is resolved from the folder that holds the link, not from the working
    // directory.
    fs::create_symlink("real/settings.json", dir / "settings.json");
    fs::create_symlink(dir / "settings.json", dir / "second_link.json");  // a link to a link
    // The target does not exist yet; writing through this link has to create it.
    fs::create_symlink("real/new.json", dir / "dangling.json");

    // The write follows both links, from second_link.json to settings.json to real/settings.json,
    // and replaces the file at the end. A rename onto the first name would have put a plain file
    // in place of the link.
    common::write_json(dir / "second_link.json", common::json{{"a", 1}});
    common::write_json(dir / "dangling.json", common::json{{"b", 2}});
    EXPECT_TRUE(fs::is_symlink(dir / "settings.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "second_link.json"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));
    EXPECT_EQ(get("real/settings.json"), "{\r\n    \"a\": 1\r\n}");
    EXPECT_EQ(get("real/new.json"), "{\r\n    \"b\": 2\r\n}");
    // Just the two targets: the folder of the real files must hold no temporary file either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 2);

    fs::create_symlink("loop_b.json", dir / "loop_a.json");
    fs::create_symlink("loop_a.json", dir / "loop_b.json");
    // Two links that point at each other lead to no file, so following them has to end in an error
    // and not go round forever.
    EXPECT_THROW(common::write_json(dir / "loop_a.json", common::json::object()), common::write_error);
}
#endif

}  // namespace
