// The template library's rules: listing order and summaries, the skipped files, kb, the name
// rule of an add, text-mode line breaks and the card texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher_fixture.hpp"
#include "pages/template_library.hpp"

namespace {

using launcher::TemplateItem;

class TemplateLibrary : public launcher_test::installation {
protected:
    std::filesystem::path folder() const { return paths().TEMPLATES_DIR; }
    void put(const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(folder());
        write(folder() / std::filesystem::path(std::u8string(name.begin(), name.end())), bytes);
    }
    std::vector<std::string> listed_names() const {
        std::vector<std::string> out;
        for (const auto& item : launcher::load_templates(folder())) out.push_back(launcher::json_text(item.name));
        return out;
    }
};

const std::string WALL = R"({"structure": "/Game/Structures/Structure_Wall.Structure_Wall_C"})";
const std::string FLOOR = R"({"structure": "/Game/Structures/Structure_Floor.Structure_Floor_C"})";

TEST_F(TemplateLibrary, NoFolderListsNothingAndMakesNone) {
    EXPECT_TRUE(launcher::load_templates(folder()).empty());
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(TemplateLibrary, NamesInCodePointOrderWithAnyCaseOfJsonAndTheSkippedFiles) {
    put("a.json", R"({"entries": []})");
    put("B.json", R"({"entries": []})");
    put("x.JSON", R"({"entries": []})");
    put("\xD8\xA8.json", R"({"entries": []})");       // an Arabic letter sorts after Latin
    put("\xF0\x9F\x99\x82.json", R"({"entries": []})");  // beyond U+FFFF sorts after U+FFxx
    put("\xEF\xBD\x81.json", R"({"entries": []})");      // U+FF41
    put("empty-name.json", R"({"name": "", "entries": []})");
    put("broken.json", R"({"entries": [)");
    put("bom.json", "\xEF\xBB\xBF{\"entries\": []}");
    put("list.json", "[1, 2]");
    put("five.json", R"({"entries": 5})");
    put("numbers.json", R"({"entries": [1, 2]})");
    put("latin1.json", "{\"name\": \"\xE9\", \"entries\": []}");
    put("notes.txt", R"({"entries": []})");
    put("emptyobj.json", R"({"entries": {}})");
    put("emptytext.json", R"({"entries": ""})");
    std::filesystem::create_directories(folder() / "dir.json");
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"B", "a", "", "emptyobj", "emptytext", "x", "\xD8\xA8",
                                                         "\xEF\xBD\x81", "\xF0\x9F\x99\x82"}));
    for (const auto& item : launcher::load_templates(folder())) {
        EXPECT_EQ(item.count, 0);
        EXPECT_TRUE(item.top.empty());
    }
}

TEST_F(TemplateLibrary, KindsAreCountedMostFrequentFirstInFirstSeenOrderCutToFour) {
    put("t.json", "{\"creator\": \"Rex\", \"entries\": [" + WALL + ", " + FLOOR + ", " + WALL + ", {}]}");
    put("u.json", R"({"entries": [{"structure": "a/K1.x"}, {"structure": "K2"}, {"structure": "a/b/K3"},
                     {"structure": 4}, {"structure": "end/"}]})");
    const auto items = launcher::load_templates(folder());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].count, 4);
    EXPECT_EQ(items[0].top, (std::vector<std::pair<std::string, std::int64_t>>{{"Wall", 2}, {"Floor", 1}, {"?", 1}}));
    EXPECT_EQ(items[0].creator, "Rex");
    EXPECT_EQ(items[1].top, (std::vector<std::pair<std::string, std::int64_t>>{{"K1", 1}, {"K2", 1}, {"K3", 1}, {"4", 1}}));
}

TEST_F(TemplateLibrary, EntryKinds) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"structure": "/Game/Structure_Stone_Wall.Structure_Stone_Wall_C"})", "Stone Wall"},
        {R"({})", "?"},
        {R"({"structure": "path/"})", ""},
        {R"({"structure": "StrucStructure_ture_X"})", "Structure X"},  // what a removal joins stays
        {R"({"structure": null})", "None"},
        {R"({"structure": true})", "True"},
        {R"({"structure": 1.5})", "1"},  // "1.5" cut at its point
        {R"({"structure": ["a/b"]})", "b\"]"},
    };
    for (const auto& [entry, kind] : cases) EXPECT_EQ(launcher::entry_kind(common::json::parse(entry)), kind) << entry;
}

TEST_F(TemplateLibrary, KilobytesToOneDecimalHalvesToEven) {
    const std::vector<std::pair<std::uintmax_t, std::string>> cases{
        {256, "0.2"}, {768, "0.8"}, {1024, "1.0"}, {51, "0.0"}, {52, "0.1"}, {12288, "12.0"}, {0, "0.0"}, {1280, "1.2"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(launcher::kb_text(launcher::kb_tenths(bytes)), text) << bytes;
    // CR LF counts as one byte: 254 bytes of text and two line breaks read as 256.
    put("crlf.json", "{\"entries\": []}\r\n\r\n" + std::string(256 - 17, ' '));
    const auto items = launcher::load_templates(folder());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(launcher::kb_text(items[0].kb_tenths), "0.2");
}

TEST_F(TemplateLibrary, AnExportIsAnObjectWithANonEmptyEntriesList) {
    for (const std::string bad : {"", "not json", "[1]", "{}", R"({"entries": []})", R"({"entries": {"a": 1}})",
                                  R"({"entries": "x"})"}) {
        EXPECT_FALSE(launcher::read_export(bad)) << bad;
    }
    const auto numbers = launcher::read_export(R"({"entries": [1, 2]})");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->entries, 2u);
    EXPECT_EQ(numbers->file_name, "template.json");
}

TEST_F(TemplateLibrary, TheNameRule) {
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> cases{
        {R"({"name": "  Main Base: A/B ", "entries": [{}]})", {"Main Base: A/B", "Main Base_ A_B.json"}},
        {R"({"entries": [{}]})", {"template", "template.json"}},
        {R"({"name": "", "entries": [{}]})", {"template", "template.json"}},
        {R"({"name": 0, "entries": [{}]})", {"template", "template.json"}},
        {R"({"name": false, "entries": [{}]})", {"template", "template.json"}},
        {R"({"name": "\u3000 ", "entries": [{}]})", {"template", "template.json"}},
        {R"({"name": 12.5, "entries": [{}]})", {"12.5", "12.5.json"}},
        {R"({"name": "\u0628\u064e\u064a\u062a", "entries": [{}]})", {"\u0628\u064e\u064a\u062a", "\u0628_\u064a\u062a.json"}},
        {R"({"name": "a\tb\u00a0c-d_e.f\u0663", "entries": [{}]})", {"a\tb\u00a0c-d_e.f\u0663", "a_b_c-d_e.f\u0663.json"}},
        {R"({"name": "x\"y*?<>|", "entries": [{}]})", {"x\"y*?<>|", "x_y_____.json"}},
    };
    for (const auto& [clip, expected] : cases) {
        const auto read = launcher::read_export(clip);
        ASSERT_TRUE(read) << clip;
        EXPECT_EQ(read->name, expected.first) << clip;
        EXPECT_EQ(read->file_name, expected.second) << clip;
    }
}

TEST_F(TemplateLibrary, TextModeLineBreaks) {
    EXPECT_EQ(launcher::to_crlf("a\nb\r\nc\rd\r"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(launcher::from_text_mode("a\r\nb\rc\n\r\n"), "a\nb\nc\n\n");
}

TEST_F(TemplateLibrary, CardTexts) {
    TemplateItem item;
    item.count = 4;
    item.kb_tenths = 2;
    item.creator = "";
    EXPECT_EQ(launcher::template_meta_line(item), "4 عنصر · 0.2 كيلوبايت");
    item.creator = "Rex";
    EXPECT_EQ(launcher::template_meta_line(item), "المنشئ: Rex · 4 عنصر · 0.2 كيلوبايت");
    item.creator = nullptr;
    EXPECT_EQ(launcher::template_meta_line(item), "4 عنصر · 0.2 كيلوبايت");
    item.top = {{"Wall", 2}, {"Floor", 1}, {"?", 1}};
    EXPECT_EQ(launcher::template_kinds_line(item), "Wall ×2، Floor ×1، ? ×1");
    for (const auto* empty : {R"("")", "null", "false", "0", "[]", "{}"})
        EXPECT_FALSE(launcher::shown_on_card(common::json::parse(empty))) << empty;
    EXPECT_TRUE(launcher::shown_on_card(common::json::parse(R"("x")")));
}

}  // namespace
