#pragma once
// The files the engine reads at game-window sizes of its own: the region files, the click-point
// file and the template images icons<W>x<H>/<name>.png, with the rules that write them (exact
// fractions of the screenshot's size, entries merged in place). No widgets.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QString>

#include "common/json_store.hpp"

namespace launcher {

// left, top, right, bottom in screenshot pixels; right and bottom exclusive.
using capture_rect = std::array<int, 4>;

struct capture_target {
    std::filesystem::path roi_file;
    std::optional<std::filesystem::path> assets_dir;  // none for click points
    std::vector<std::string> suggestions;
    bool is_points = false;
};

// "joinsim", "clickpoints", anything else the main engine's target; built anew on each call.
capture_target capture_target_config(std::string_view key);

// "1600x900".
std::string resolution_key(int width, int height);
// "1600×900", for display.
QString resolution_display(int width, int height);

// {x_pct, y_pct, w_pct, h_pct}: the box as exact fractions of the screenshot.
common::json region_entry(const capture_rect& box, int orig_w, int orig_h);
// {pct}: the box's horizontal centre over the width for a name ending "_x", else its vertical
// centre over the height.
common::json click_point_entry(const std::string& name, const capture_rect& box, int orig_w, int orig_h);

// A name the engine would refuse as an image name: "/", "\", ":", ".." or a control character.
bool leaves_icon_folder(const std::string& name);

// The entry under key and name, replaced whole in its place or appended (a new key after the
// others). Throws std::invalid_argument when the document or the key's value is not an object.
void put_capture(common::json& document, const std::string& key, const std::string& name, common::json entry);
// Removes the name under key; an emptied key stays. Same error as put_capture.
void remove_capture(common::json& document, const std::string& key, const std::string& name);

std::filesystem::path capture_image_path(const std::filesystem::path& assets_dir, const std::string& key,
                                         const std::string& name);
// The two sizes whose regions and click points are built in, each with the label of the
// engine's own image folder for it (icons1080/, icons1440/).
struct built_in_size {
    std::string_view key;
    std::string_view folder_label;
};
inline constexpr std::array<built_in_size, 2> BUILT_IN_SIZES{{{"1920x1080", "1080"}, {"2560x1440", "1440"}}};
bool is_built_in_size(std::string_view key);
// The folder that a capture at the size writes its images to (icons<key>/), or at 1920x1080 and
// 2560x1440 the engine's own icons1080/ or icons1440/, holds a .png file. A missing or
// unreadable folder holds none, nor does a key that would leave the assets folder.
bool holds_template_images(const std::filesystem::path& assets_dir, const std::string& key);
// 8-bit RGB PNG, written to a temporary file and renamed (a running engine reads it at every
// match). Throws std::runtime_error with the system's description.
void write_capture_image(const std::filesystem::path& path, const QImage& image);

// What a save or a delete did, for its toast.
struct capture_outcome {
    enum class result { saved, deleted, refused, image_failed, read_failed, write_failed };
    result what = result::saved;
    QString toast;      // empty: no toast
    std::string kind;   // "success" or "error"
    // The capture files changed (or a delete ran): the page refreshes. A read or write failure
    // keeps a save's dialog open.
    bool refresh() const { return what == result::saved || what == result::deleted; }
    bool keeps_dialog_open() const { return what == result::read_failed || what == result::write_failed; }
};

capture_outcome save_capture(const capture_target& target, const std::string& name, const QImage& cropped,
                             const capture_rect& box, int orig_w, int orig_h);
capture_outcome delete_capture(const capture_target& target, const std::string& key, const std::string& name);

// The toasts shared with other pages.
QString file_read_error_text(const std::string& reason);   // "ما قدرت أقرأ الملف: " + reason
QString file_write_error_text(const std::string& reason);  // "ما قدرت أحفظ الملف: " + reason
QString refused_name_text();

}  // namespace launcher
