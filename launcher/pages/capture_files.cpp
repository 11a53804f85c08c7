/*
 * Edits the JSON capture files and the template images that go with them, without keeping any
 * state between calls. A capture_target names the JSON file and says whether images belong to it;
 * saving and deleting both load the whole document, change one entry under the size key such as
 * "1600x900", and write the whole document back. The inner helpers report trouble by throwing or
 * by returning an outcome, and save_capture and delete_capture turn either into a capture_outcome
 * for the page to show. The order of steps in those two decides what is left on disk after a
 * failure.
 */
#include "pages/capture_files.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include <QBuffer>
#include <QByteArray>

#include "common/paths.hpp"
#include "constants/folder_layout.hpp"
#include "constants/settings_labels.hpp"
#include "pages/page_parts.hpp"
#include "platform/error_text.hpp"
#include "utilities/json_store.hpp"

namespace launcher {

namespace fs = std::filesystem;

namespace {

template <std::size_t N>
std::vector<std::string> names(const std::array<std::string_view, N>& list) {
    // The range constructor builds each std::string explicitly from its view; std::string has no
    // implicit conversion from std::string_view.
    return {list.begin(), list.end()};
}

QString text(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The key's object, added at the end when absent.
common::json& key_object(common::json& document, const std::string& key) {
    // Tested before any lookup, so a top-level list or number ends in the exception type the
    // callers catch.
    if (!document.is_object()) throw std::invalid_argument("the file's top level is not a JSON object");
    auto found = document.find(key);
    if (found == document.end()) {
        document[key] = common::json::object();
        // The first iterator was end() from before the insertion, so the new member has to be
        // looked up again.
        found = document.find(key);
    }
    // Null is not an object either: {"1600x900": null} throws here and is not overwritten.
    if (!found->is_object()) throw std::invalid_argument("\"" + key + "\" in the file is not a JSON object");
    // The reference points into document, so use it before the document is changed or destroyed.
    return *found;
}

}  // namespace

capture_target capture_target_config(std::string_view key) {
    const auto& paths = layout();
    if (key == "joinsim") return {paths.JOINSIM_CUSTOM_ROI_FILE, paths.JOINSIM_ASSETS_DIR, names(JOINSIM_ITEM_SUGGESTIONS), false};
    // A missing assets_dir and is_points = true go together: save_capture and delete_capture
    // dereference assets_dir whenever is_points is false.
    if (key == "clickpoints") return {paths.CLICKPOINT_CUSTOM_FILE, std::nullopt, names(CLICKPOINT_SUGGESTIONS), true};
    return {paths.CUSTOM_ROI_FILE, paths.DUDEZ_DIR / "assets", names(CAPTURE_ITEM_SUGGESTIONS), false};
}

// The result serves both as the JSON key and as the tail of the folder name, as in icons1600x900,
// so both depend on this exact form.
std::string resolution_key(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

QString resolution_display(int width, int height) {
    // Uses the multiplication sign, not the letter x, so this text does not match a key from
    // resolution_key.
    return QString::number(width) + QChar(0x00D7) + QString::number(height);
}

// Both sizes must be non-zero. A box {160, 90, 480, 270} on 1600x900 gives x_pct 0.1, y_pct 0.1,
// w_pct 0.2 and h_pct 0.2.
common::json region_entry(const capture_rect& box, int orig_w, int orig_h) {
    const auto [left, top, right, bottom] = box;
    common::json entry = common::json::object();
    // The cast comes before the division; dividing two ints would give 0 for a position inside the
    // screenshot.
    entry["x_pct"] = static_cast<double>(left) / orig_w;
    entry["y_pct"] = static_cast<double>(top) / orig_h;
    entry["w_pct"] = static_cast<double>(right - left) / orig_w;
    entry["h_pct"] = static_cast<double>(bottom - top) / orig_h;
    return entry;
}

common::json click_point_entry(const std::string& name, const capture_rect& box, int orig_w, int orig_h) {
    const auto [left, top, right, bottom] = box;
    // The length test keeps size() - 2 from wrapping around on a name of one character or none.
    const bool horizontal = name.size() >= 2 && name.compare(name.size() - 2, 2, "_x") == 0;
    // For "button_x" with left 101 and right 200 on a width of 1600, the centre is 150.5 and pct
    // is 0.0940625; dividing by 2.0 keeps the half pixel.
    const double pct = horizontal ? ((left + right) / 2.0) / orig_w : ((top + bottom) / 2.0) / orig_h;
    return common::json{{"pct", pct}};
}

// ".." is refused anywhere, so "a..b" fails too. An empty name passes; the page rejects that one
// itself.
bool leaves_icon_folder(const std::string& name) {
    if (name.find("..") != std::string::npos || name.find_first_of("/\\:") != std::string::npos) return true;
    // Read as unsigned char because the bytes of Arabic letters in UTF-8 are 0x80 or higher; as
    // signed values they would be negative and count as control characters.
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

void put_capture(common::json& document, const std::string& key, const std::string& name, common::json entry) {
    key_object(document, key)[name] = std::move(entry);
}

void remove_capture(common::json& document, const std::string& key, const std::string& name) {
    if (!document.is_object()) throw std::invalid_argument("the file's top level is not a JSON object");
    // Without this return, key_object would add an empty object for a size that had none.
    if (!document.contains(key)) return;
    // Erasing a name that is not there changes nothing, so a repeated delete also succeeds.
    key_object(document, key).erase(name);
}

fs::path capture_image_path(const fs::path& assets_dir, const std::string& key, const std::string& name) {
    // The suffix is appended, not swapped in as an extension, so "a.b" becomes "a.b.png".
    return assets_dir / common::path_from_utf8("icons" + key) / common::path_from_utf8(name + ".png");
}

namespace {

// A file the engine can open: it asks for <name>.png, which finds "inventory.PNG" only where
// file names ignore case (Windows), not on Linux.
bool folder_holds_png(const fs::path& folder) {
    std::error_code ec;
    // A missing folder sets ec instead of throwing, and the loop then does not start.
    fs::directory_iterator entry(folder, ec);
    for (const fs::directory_iterator end; !ec && entry != end; entry.increment(ec)) {
        std::string extension = common::path_to_utf8(entry->path().extension());
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".png") continue;
        fs::path as_opened = entry->path();
        as_opened.replace_extension(".png");
        // Kept apart from ec, so a file that cannot be examined is skipped without ending the
        // loop.
        std::error_code kind;
        if (fs::is_regular_file(as_opened, kind)) return true;
    }
    return false;
}

}  // namespace

bool is_built_in_size(std::string_view key) {
    return std::any_of(BUILT_IN_SIZES.begin(), BUILT_IN_SIZES.end(),
                       [&](const built_in_size& size) { return size.key == key; });
}

bool holds_template_images(const fs::path& assets_dir, const std::string& key) {
    // The key becomes part of a folder name, so it has to pass the same test as an image name.
    if (leaves_icon_folder(key)) return false;
    // The folder that a capture at this size writes its images to, and at the two built-in
    // sizes the engine's own folder for them, which it reads first.
    if (folder_holds_png(capture_image_path(assets_dir, key, "any").parent_path())) return true;
    // For "1920x1080" this looks in icons1080 after icons1920x1080 held nothing; "1600x900"
    // matches no entry and yields false.
    for (const built_in_size& size : BUILT_IN_SIZES) {
        if (size.key != key) continue;
        return folder_holds_png(assets_dir / common::path_from_utf8("icons" + std::string(size.folder_label)));
    }
    return false;
}

void write_capture_image(const fs::path& path, const QImage& image) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) throw std::runtime_error(common::path_to_utf8(path.parent_path()) + ": " + platform::error_text(ec));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a null image or a failed encoding throws before the file
    // on disk is touched.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PNG")) {
        throw std::runtime_error(common::path_to_utf8(path) + ": the image could not be encoded as PNG");
    }
    try {
        // The length is passed explicitly because PNG data contains zero bytes.
        common::write_text_atomically(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const common::write_error& e) {
        throw std::runtime_error(e.what());
    }
}

QString file_read_error_text(const std::string& reason) { return QStringLiteral("ما قدرت أقرأ الملف: ") + text(reason); }
QString file_write_error_text(const std::string& reason) { return QStringLiteral("ما قدرت أحفظ الملف: ") + text(reason); }
QString refused_name_text() {
    return QStringLiteral("اسم القالب ما يصلح - لا تستخدم فيه / أو \\ أو : أو ..");
}

namespace {

using result = capture_outcome::result;

capture_outcome failure(result what, QString toast) { return {what, std::move(toast), "error"}; }

// The capture file as an object, or the outcome that stops the operation.
std::optional<capture_outcome> read_captures(const fs::path& file, common::json& document) {
    try {
        document = load_json(file, common::json::object());
    } catch (const json_store_error& e) {
        return failure(result::read_failed, page_parts::read_failure(e));
    }
    // After this check, a bad value under the size key is the remaining reason for put_capture or
    // remove_capture to throw.
    if (!document.is_object()) {
        return failure(result::read_failed, file_read_error_text(common::path_to_utf8(file) + ": the top level is not a JSON object"));
    }
    return std::nullopt;
}

std::optional<capture_outcome> write_captures(const fs::path& file, const common::json& document) {
    try {
        save_json(file, document);
    } catch (const json_store_error& e) {
        return failure(result::write_failed, page_parts::write_failure(e));
    }
    return std::nullopt;
}

}  // namespace

// The sizes must be those of the screenshot the box was drawn on, since they give both the key and
// the fractions. Click points ignore the cropped image.
capture_outcome save_capture(const capture_target& target, const std::string& name, const QImage& cropped,
                             const capture_rect& box, int orig_w, int orig_h) {
    const std::string key = resolution_key(orig_w, orig_h);
    // A click point's name is just a JSON key and becomes no path, so it skips this test.
    if (!target.is_points && leaves_icon_folder(name)) return failure(result::refused, refused_name_text());
    // The file is read before the image is written, so a broken file leaves no stray image.
    common::json document;
    if (auto stop = read_captures(target.roi_file, document)) return *stop;
    const common::json entry =
        target.is_points ? click_point_entry(name, box, orig_w, orig_h) : region_entry(box, orig_w, orig_h);
    try {
        // Merged in memory before the image is written, so an unusable size key stops the save
        // with nothing changed on disk.
        put_capture(document, key, name, entry);
    } catch (const std::invalid_argument& e) {
        return failure(result::read_failed, file_read_error_text(common::path_to_utf8(target.roi_file) + ": " + e.what()));
    }
    if (!target.is_points) {
        try {
            write_capture_image(capture_image_path(*target.assets_dir, key, name), cropped);
        } catch (const std::exception& e) {
            // Returning here leaves the JSON unwritten, so no new region is recorded without its
            // image.
            return failure(result::image_failed,
                           QStringLiteral("فشل حفظ صورة القالب: ") + text(platform::exception_text(e)));
        }
    }
    if (auto stop = write_captures(target.roi_file, document)) return *stop;
    const QString what = target.is_points ? QStringLiteral("تم حفظ نقطة ") : QStringLiteral("تم حفظ قالب ");
    return {result::saved, what + text(quoted(name)) + QStringLiteral(" بدقة ") + text(key), "success"};
}

capture_outcome delete_capture(const capture_target& target, const std::string& key, const std::string& name) {
    common::json document;
    if (auto stop = read_captures(target.roi_file, document)) return *stop;
    try {
        remove_capture(document, key, name);
    } catch (const std::invalid_argument& e) {
        return failure(result::read_failed, file_read_error_text(common::path_to_utf8(target.roi_file) + ": " + e.what()));
    }
    // Saved before the image is removed, so a failed write leaves the image in place.
    if (auto stop = write_captures(target.roi_file, document)) return *stop;
    // A name that would leave the icon folder never had an image there: none is touched.
    if (!target.is_points && !leaves_icon_folder(name)) {
        std::error_code ec;
        const auto image = capture_image_path(*target.assets_dir, key, name);
        if (fs::exists(image, ec)) fs::remove(image, ec);  // a failure is ignored
    }
    // The empty toast means success is shown by the refreshed list alone.
    return {result::deleted, {}, {}};
}

}  // namespace launcher
