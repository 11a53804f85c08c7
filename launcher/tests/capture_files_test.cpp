// The capture files as the engine reads them: exact fractions, the merge rule, the images, the
// deletes and the names that would leave their folder.
#include <gtest/gtest.h>

#include <string>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "launcher_fixture.hpp"
#include "pages/capture_files.hpp"

namespace {

namespace fs = std::filesystem;
using launcher::capture_outcome;

// Joins the rows with CRLF and adds no break after the last one, so a golden text built here pins
// both the line endings and the missing final newline.
std::string lines(const std::vector<std::string>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? "\r\n" : "") + rows[i];
    return out;
}

// Each pixel's colour follows from its position, so a cut taken from the wrong place shows up as a
// wrong colour. The alpha of 128 gives the save something to drop.
QImage picture(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + y) % 256, 128));
    return image;
}

class CaptureFiles : public launcher_test::installation {
protected:
    launcher::capture_target main() const { return launcher::capture_target_config("main"); }
    launcher::capture_target joinsim() const { return launcher::capture_target_config("joinsim"); }
    launcher::capture_target points() const { return launcher::capture_target_config("clickpoints"); }
};

TEST_F(CaptureFiles, TargetsAndKeys) {
    EXPECT_EQ(main().roi_file, paths().CUSTOM_ROI_FILE);
    EXPECT_EQ(*main().assets_dir, paths().DUDEZ_DIR / "assets");
    EXPECT_EQ(main().suggestions.front(), "starving");
    // An unknown key yields the main target, not an error.
    EXPECT_EQ(launcher::capture_target_config("anything").roi_file, paths().CUSTOM_ROI_FILE);
    EXPECT_EQ(joinsim().roi_file, paths().JOINSIM_CUSTOM_ROI_FILE);
    EXPECT_EQ(*joinsim().assets_dir, paths().JOINSIM_ASSETS_DIR);
    EXPECT_EQ(joinsim().suggestions.front(), "escape");
    EXPECT_EQ(points().roi_file, paths().CLICKPOINT_CUSTOM_FILE);
    // Click points have no image folder, so this optional is empty and must be checked before it
    // is dereferenced.
    EXPECT_FALSE(points().assets_dir);
    EXPECT_TRUE(points().is_points);
    EXPECT_EQ(points().suggestions.size(), 44u);
    EXPECT_EQ(launcher::resolution_key(1600, 900), "1600x900");
    // The key with a plain x names JSON objects and icon folders; the multiplication sign is for
    // display.
    EXPECT_EQ(launcher::resolution_display(2560, 1440), QStringLiteral("2560×1440"));
}

TEST_F(CaptureFiles, ARegionAndItsImageAsGoldenBytes) {
    const QImage shot = picture(1600, 900);
    // The box is left, top, right, bottom in window pixels, and the image is the matching cut. The
    // stored fractions follow: 400/1600 = 0.25, 300/900 = 0.333..., (600-400)/1600 = 0.125 and
    // (400-300)/900 = 0.111...
    const auto out = launcher::save_capture(main(), "inventory", shot.copy(400, 300, 200, 100), {400, 300, 600, 400},
                                            1600, 900);
    EXPECT_EQ(out.what, capture_outcome::result::saved);
    EXPECT_EQ(out.toast, QStringLiteral("تم حفظ قالب \"inventory\" بدقة 1600x900"));
    EXPECT_EQ(out.kind, "success");
    EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), lines({"{", "    \"1600x900\": {", "        \"inventory\": {",
                                                    "            \"x_pct\": 0.25,",
                                                    "            \"y_pct\": 0.3333333333333333,",
                                                    "            \"w_pct\": 0.125,",
                                                    "            \"h_pct\": 0.1111111111111111", "        }", "    }",
                                                    "}"}));
    const auto image_path = paths().DUDEZ_DIR / "assets" / "icons1600x900" / "inventory.png";
    QImage stored(QString::fromStdString(image_path.string()));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.size(), QSize(200, 100));
    EXPECT_FALSE(stored.hasAlphaChannel());
    const std::string png = read(image_path);
    // A PNG starts with an 8-byte signature, the header chunk's length and type at 4 bytes each,
    // then width and height at 4 bytes each, which puts the bit depth at offset 24. The size is
    // asserted first to keep both reads in bounds.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);  // bits per channel
    EXPECT_EQ(png[25], 2);  // colour type: RGB without alpha
    // The cut starts at (400, 300), so its pixel (5, 7) is (405, 307) of the whole picture. The
    // source goes through RGB888 as well, which leaves alpha out of the comparison.
    EXPECT_EQ(stored.pixel(5, 7), shot.convertToFormat(QImage::Format_RGB888).pixel(405, 307));
}

TEST_F(CaptureFiles, ClickPointsAreCentresOverWidthOrHeight) {
    // The centre of 100..140 is 120, and 120/1600 = 0.075. On the other axis the centre of 50..90
    // is 70, and 70/900 = 0.0777...
    EXPECT_EQ(launcher::click_point_entry("search_inventory_x", {100, 50, 140, 90}, 1600, 900).dump(), R"({"pct":0.075})");
    EXPECT_EQ(launcher::click_point_entry("search_bar_bed_y", {100, 50, 140, 90}, 1600, 900).dump(),
              R"({"pct":0.07777777777777778})");
    // The suffix is matched by case: a capital _X is not taken for the x axis, so this name is
    // divided by the height.
    EXPECT_EQ(launcher::click_point_entry("ends_X", {100, 50, 140, 90}, 1600, 900).dump(),
              R"({"pct":0.07777777777777778})");
    const auto out = launcher::save_capture(points(), "search_inventory_x", QImage(), {100, 50, 140, 90}, 1600, 900);
    EXPECT_EQ(out.toast, QStringLiteral("تم حفظ نقطة \"search_inventory_x\" بدقة 1600x900"));
    EXPECT_EQ(read(paths().CLICKPOINT_CUSTOM_FILE),
              lines({"{", "    \"1600x900\": {", "        \"search_inventory_x\": {", "            \"pct\": 0.075",
                     "        }", "    }", "}"}));
    EXPECT_FALSE(fs::exists(paths().DUDEZ_DIR / "assets"));
}

TEST_F(CaptureFiles, TheLeftEdgeKeepsItsPointZero) {
    // Whole fractions stay floating-point in the file: 0.0 and 1.0, not 0 and 1.
    EXPECT_EQ(launcher::region_entry({0, 0, 1600, 900}, 1600, 900).dump(),
              R"({"x_pct":0.0,"y_pct":0.0,"w_pct":1.0,"h_pct":1.0})");
}

TEST_F(CaptureFiles, EntriesAreReplacedInPlaceNewOnesAppendedForeignOnesKept) {
    write(paths().CUSTOM_ROI_FILE, R"({"2560x1440": {"x": 1}, "1600x900": {"a": {"x_pct": 9, "note": "old"},
          "b": [1, 2]}, "note": "kept"})");
    const QImage cut = picture(10, 10);
    // 16/1600 and 9/900 both give 0.01. The old entry is replaced whole, so its own "note" goes,
    // yet "a" keeps its place before "b".
    launcher::save_capture(main(), "a", cut, {0, 0, 16, 9}, 1600, 900);
    launcher::save_capture(main(), "c", cut, {0, 0, 16, 9}, 1600, 900);
    // A size the file lacks is appended behind everything there, here after the top-level "note".
    launcher::save_capture(main(), "d", cut, {0, 0, 8, 6}, 800, 600);
    const auto data = common::json::parse(read(paths().CUSTOM_ROI_FILE));
    // Compared as one dumped string because the order of the keys is part of the rule.
    EXPECT_EQ(data.dump(), R"({"2560x1440":{"x":1},"1600x900":{"a":{"x_pct":0.0,"y_pct":0.0,"w_pct":0.01,)"
                           R"("h_pct":0.01},"b":[1,2],"c":{"x_pct":0.0,"y_pct":0.0,"w_pct":0.01,"h_pct":0.01}},)"
                           R"("note":"kept","800x600":{"d":{"x_pct":0.0,"y_pct":0.0,"w_pct":0.01,"h_pct":0.01}}})");
}

TEST_F(CaptureFiles, AnArabicNameIsEscapedInJsonAndKeptInTheFileName) {
    const std::string name = "\xD9\x85\xD8\xAE\xD8\xB2\xD9\x86";  // مخزن
    launcher::save_capture(main(), name, picture(4, 4), {0, 0, 4, 4}, 1600, 900);
    EXPECT_NE(read(paths().CUSTOM_ROI_FILE).find("\"\\u0645\\u062e\\u0632\\u0646\": {"), std::string::npos);
    // The bytes go through u8string so that the path is built from UTF-8; a plain narrow string
    // would be read in the platform's own encoding, which on Windows need not be UTF-8.
    EXPECT_TRUE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900" /
                           fs::path(std::u8string(name.begin(), name.end()) + u8".png")));
}

TEST_F(CaptureFiles, MainAndJoinsimLiveApart) {
    launcher::save_capture(main(), "beds_title", picture(4, 4), {0, 0, 4, 4}, 1600, 900);
    // The same name with another box tells the two files apart: 4/1600 against 2/1600.
    launcher::save_capture(joinsim(), "beds_title", picture(2, 2), {0, 0, 2, 2}, 1600, 900);
    EXPECT_EQ(common::json::parse(read(paths().CUSTOM_ROI_FILE))["1600x900"]["beds_title"]["w_pct"], 4.0 / 1600);
    EXPECT_EQ(common::json::parse(read(paths().JOINSIM_CUSTOM_ROI_FILE))["1600x900"]["beds_title"]["w_pct"], 2.0 / 1600);
    EXPECT_TRUE(fs::exists(paths().JOINSIM_ASSETS_DIR / "icons1600x900" / "beds_title.png"));
    launcher::delete_capture(joinsim(), "1600x900", "beds_title");
    EXPECT_TRUE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900" / "beds_title.png"));
    EXPECT_FALSE(fs::exists(paths().JOINSIM_ASSETS_DIR / "icons1600x900" / "beds_title.png"));
    // The size's object stays behind, empty, when its last entry goes.
    EXPECT_EQ(read(paths().JOINSIM_CUSTOM_ROI_FILE), lines({"{", "    \"1600x900\": {}", "}"}));
}

TEST_F(CaptureFiles, Deletes) {
    // A missing file is written as {}.
    EXPECT_EQ(launcher::delete_capture(main(), "1600x900", "x").what, capture_outcome::result::deleted);
    EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), "{}");
    // A click point touches no image; a region whose image went by hand says nothing.
    launcher::save_capture(points(), "spawn_button_x", QImage(), {0, 0, 2, 2}, 1600, 900);
    // The region shares its name with the click point, so a click-point delete that went on to the
    // images would remove this one.
    launcher::save_capture(main(), "spawn_button_x", picture(2, 2), {0, 0, 2, 2}, 1600, 900);
    const auto image = paths().DUDEZ_DIR / "assets" / "icons1600x900" / "spawn_button_x.png";
    launcher::delete_capture(points(), "1600x900", "spawn_button_x");
    EXPECT_TRUE(fs::exists(image));
    fs::remove(image);
    const auto out = launcher::delete_capture(main(), "1600x900", "spawn_button_x");
    EXPECT_EQ(out.what, capture_outcome::result::deleted);
    EXPECT_TRUE(out.toast.isEmpty());
    EXPECT_TRUE(fs::is_directory(image.parent_path()));
    EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), lines({"{", "    \"1600x900\": {}", "}"}));
}

// The sizes note counts an image only where the engine, which opens <name>.png, can load it: an
// upper-case extension counts only where file names ignore case (Windows), not on Linux.
TEST_F(CaptureFiles, TheImagesCountedAreThoseTheEngineCanOpen) {
    const fs::path assets = paths().DUDEZ_DIR / "assets";
    const fs::path folder = assets / "icons1600x900";
    fs::create_directories(folder);
    // Written in one case and looked up in the other, the probe finds out at run time how this
    // folder treats names. It has to be read before the loop below clears the folder.
    write(folder / "probe.PNG", "x");
    const bool names_ignore_case = fs::exists(folder / "probe.png");
    struct image_case {
        const char* name;
        std::vector<std::string> files;  // a trailing "/" makes a folder
        bool counted_where_case_matters;
        bool counted_where_case_is_ignored;
    };
    const std::vector<image_case> cases{
        {"a lower-case image", {"inventory.png"}, true, true},
        {"an upper-case extension", {"inventory.PNG"}, false, true},
        {"a mixed-case extension", {"inventory.Png"}, false, true},
        {"a folder named like an image", {"inventory.png/"}, false, false},
        {"other names", {"inventory.png.txt", "inventory", "png"}, false, false},
        {"an upper-case one beside a lower-case one", {"search.PNG", "inventory.png"}, true, true},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, as a leftover image would be counted in the next
        // one.
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& file : c.files) {
            if (file.ends_with('/')) {
                fs::create_directories(folder / file);
            } else {
                write(folder / file, "png");
            }
        }
        EXPECT_EQ(launcher::holds_template_images(assets, "1600x900"),
                  names_ignore_case ? c.counted_where_case_is_ignored : c.counted_where_case_matters)
            << c.name << (names_ignore_case ? ", names ignore case" : ", names keep their case");
    }
}

TEST_F(CaptureFiles, WhiteSpaceOnlyFilesAreEmpty) {
    // White space alone is treated as an empty file, not as broken JSON, so the save goes through.
    write(paths().CUSTOM_ROI_FILE, " \r\n\t ");
    launcher::save_capture(main(), "a", picture(2, 2), {0, 0, 2, 2}, 1600, 900);
    EXPECT_TRUE(common::json::parse(read(paths().CUSTOM_ROI_FILE))["1600x900"].contains("a"));
}

TEST_F(CaptureFiles, NamesThatLeaveTheirFolderAreRefusedAndDeletedWithoutTouchingImages) {
    // Control characters are refused too: "tab\there" holds a tab, and the last name ends in the
    // DEL character 0x7F. "x..y" shows that two dots count in the middle of a name as well.
    for (const std::string& bad : std::vector<std::string>{"a/b", "a\\b", "c:x", "..", "x..y", "tab\there", "nul\x7f"}) {
        EXPECT_TRUE(launcher::leaves_icon_folder(bad)) << bad;
        const auto out = launcher::save_capture(main(), bad, picture(2, 2), {0, 0, 2, 2}, 1600, 900);
        EXPECT_EQ(out.what, capture_outcome::result::refused) << bad;
        EXPECT_EQ(out.toast, QStringLiteral("اسم القالب ما يصلح - لا تستخدم فيه / أو \\ أو : أو .."));
    }
    // The name is checked before any write, so seven refused saves leave no capture file.
    EXPECT_FALSE(fs::exists(paths().CUSTOM_ROI_FILE));
    EXPECT_FALSE(launcher::leaves_icon_folder("inventory.v2"));
    // Click-point names are keys only.
    EXPECT_EQ(launcher::save_capture(points(), "a/b_x", QImage(), {0, 0, 2, 2}, 1600, 900).what,
              capture_outcome::result::saved);
    // An entry put in by hand goes, and the file outside the folder stays.
    const auto outside = paths().DUDEZ_DIR / "assets" / "keep.png";
    fs::create_directories(outside.parent_path());
    // From icons1600x900, "../keep" with .png added resolves to this file, so it is the one an
    // unchecked delete would remove.
    write(outside, "x");
    write(paths().CUSTOM_ROI_FILE, R"({"1600x900": {"../keep": {}}})");
    launcher::delete_capture(main(), "1600x900", "../keep");
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), lines({"{", "    \"1600x900\": {}", "}"}));
}

TEST_F(CaptureFiles, ABrokenFileStopsTheSaveWithItsErrorAndStaysAsItWas) {
    // Cut-off JSON, a top level that is not an object and a size whose value is not an object all
    // count as unreadable.
    const std::vector<std::string> broken{R"({"1600x900": )", "[1, 2]", R"({"1600x900": [1]})"};
    for (const auto& text : broken) {
        write(paths().CUSTOM_ROI_FILE, text);
        const auto out = launcher::save_capture(main(), "a", picture(2, 2), {0, 0, 2, 2}, 1600, 900);
        EXPECT_EQ(out.what, capture_outcome::result::read_failed) << text;
        EXPECT_TRUE(out.keeps_dialog_open());
        EXPECT_TRUE(out.toast.startsWith(QStringLiteral("ما قدرت أقرأ الملف: "))) << out.toast.toStdString();
        EXPECT_TRUE(out.toast.contains(QStringLiteral("roi_regions_custom.json")));
        EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), text);
        // The capture file is read before the image is written; the other order would leave an
        // image without an entry.
        EXPECT_FALSE(fs::exists(paths().DUDEZ_DIR / "assets" / "icons1600x900" / "a.png"));
        EXPECT_EQ(launcher::delete_capture(main(), "1600x900", "a").what, capture_outcome::result::read_failed);
        EXPECT_EQ(read(paths().CUSTOM_ROI_FILE), text);
    }
}

TEST_F(CaptureFiles, AFailedWriteIsReportedWithTheStoresMessage) {
    // With the folder gone the read still passes as a missing, hence empty, file, and the failure
    // comes at the write. A click point has no image step that could fail first.
    fs::remove_all(paths().JSON_DIR);
    const auto out = launcher::save_capture(points(), "a_x", QImage(), {0, 0, 2, 2}, 1600, 900);
    EXPECT_EQ(out.what, capture_outcome::result::write_failed);
    EXPECT_TRUE(out.keeps_dialog_open());
    EXPECT_TRUE(out.toast.startsWith(QStringLiteral("ما قدرت أحفظ الملف: "))) << out.toast.toStdString();
}

TEST_F(CaptureFiles, AnImageThatCannotBeWrittenLeavesTheCaptureFile) {
    fs::create_directories(paths().DUDEZ_DIR);
    // A plain file named assets blocks the creation of the icon folder beneath it.
    write(paths().DUDEZ_DIR / "assets", "a file where the folder goes");
    const auto out = launcher::save_capture(main(), "a", picture(2, 2), {0, 0, 2, 2}, 1600, 900);
    EXPECT_EQ(out.what, capture_outcome::result::image_failed);
    // Unlike a failed read or write of the capture file, a failed image lets the dialog close.
    EXPECT_FALSE(out.keeps_dialog_open());
    EXPECT_TRUE(out.toast.startsWith(QStringLiteral("فشل حفظ صورة القالب: ")));
    // The image is written before the entry, so this failure leaves no entry whose image does not
    // exist.
    EXPECT_FALSE(fs::exists(paths().CUSTOM_ROI_FILE));
}

}  // namespace
