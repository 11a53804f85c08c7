#include <filesystem>

#include "source/dudez_bot/polymer.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::dudez_bot::polymer {

bool _tmpl_available(const std::string& name) {
    namespace tpl = utility::template_;
    const auto resolution = utility::vision_seams::screen_resolution();
    if (resolution == 1080 || resolution == 1440) {
        if (!tpl::roi_regions.contains(name)) return false;
    } else {
        try {
            (void)tpl::_resolve_custom_roi(name);
        } catch (const tpl::region_not_captured_error&) {
            return false;
        }
    }
    return std::filesystem::exists(tpl::template_path(name));
}

}  // namespace source::dudez_bot::polymer
