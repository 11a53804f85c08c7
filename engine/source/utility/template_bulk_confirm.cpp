// The confirmation the game asks after every transfer-all and drop-all: left open it covers
// the inventory and every later click misses.
#include <filesystem>

#include "common/paths.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_regions_internal.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::utility::template_ {

void accept_bulk_confirm() {
    constexpr const char* NAME = "bulk_confirm";
    std::error_code ec;
    if (!std::filesystem::exists(common::path_from_utf8(template_path(NAME)), ec)) return;
    if (!detail::at_resolution(1440) && !detail::at_resolution(1080)) {
        try {
            (void)_resolve_custom_roi(NAME);
        } catch (const region_not_captured_error&) {
            return;
        }
    }
    const auto dialog_shown = [&] { return check_template_no_bounds(NAME, 0.8); };
    if (!template_await_true(dialog_shown, 1)) return;
    source::logs::dudezlogs::logger.debug("bulk transfer/drop confirmation shown - accepting it");
    vision_seams::click(vision_seams::get_pixel_loc("bulk_confirm_accept_x"),
                        vision_seams::get_pixel_loc("bulk_confirm_accept_y"));
    (void)template_await_false(dialog_shown, 2);
}

}  // namespace source::utility::template_
