/*
 * Decides from the screen resolution and the disk alone whether a template can be used: the region
 * is tested first, and the icon's path is built and looked up only when that passes.
 */
#include <filesystem>
#include <system_error>

#include "common/paths.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::dudez_bot::polymer {

namespace tpl = source::utility::template_;
namespace vision = source::utility::vision_seams;

namespace {

bool has_region(const std::string& name) {
    const auto resolution = vision::screen_resolution();
    if (resolution == 1080 || resolution == 1440) return tpl::roi_regions.contains(name);
    try {
        // Called for its exception alone; returning at all means a region was captured for this
        // resolution.
        tpl::_resolve_custom_roi(name);
        return true;
    } catch (const tpl::region_not_captured_error&) {
        return false;
    }
}

}  // namespace

bool _tmpl_available(const std::string& name) {
    if (!has_region(name)) return false;
    std::string path;
    try {
        path = tpl::template_path(name);
    } catch (const tpl::template_name_error&) {
        return false;  // a name that leaves the icon folder has no image in it
    }
    // With an error code passed in, a failed file check answers false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(common::path_from_utf8(path), ec);
}

}  // namespace source::dudez_bot::polymer
