// The template detectors: the general matcher and the fixed-region icon tests.
#include "source/logs/dudezlogs.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "common/text.hpp"

namespace source::utility::template_ {
namespace {

using source::logs::dudezlogs::logger;
using pipeline::hsv_bound;

// The verdict at TEMPLATE level, found or not.
bool decide(const std::string& name, const pipeline::match_result& m, double threshold) {
    const bool found = pipeline::beats(m, threshold);
    if (found) {
        logger.template_(name + " found:" + common::float_text(m.score));
    } else {
        logger.template_(name + " not found:" + common::float_text(m.score) + " threshold:" +
                         common::float_text(threshold));
    }
    return found;
}

// Errors from run pass straight through before decide logs anything, so a failed capture leaves no
// "not found" line.
bool detect(const pipeline::match_request& request, double threshold) {
    return decide(request.template_name, pipeline::run(request), threshold);
}

}  // namespace

// The item names both the table region and the image, so it needs a row in roi_regions.
bool check_template(const std::string& item, double threshold) {
    return detect({item, item, item, pipeline::bright_colour}, threshold);
}

// What is dropped is the colour mask, not the region: the search stays in the item's own box, with
// dx and dy handed on as its offset.
bool check_template_no_bounds(const std::string& item, double threshold, int dx, int dy) {
    return detect({item, item, item, pipeline::everything, dx, dy}, threshold);
}

// Only brightness is limited: pixels with a V below 150 are masked out, whatever their hue or
// saturation.
bool teleport_icon(double threshold) {
    return detect({"teleporter_icon", "teleporter_icon", "teleporter_icon", hsv_bound{0, 0, 150}}, threshold);
}

// An item without its own row, such as a plain inventory icon, is looked for in the first_slot
// box; the image is still the item's.
bool inventory_first_slot(const std::string& item, double threshold) {
    const std::string table_name = roi_regions.contains(item) ? item : "first_slot";
    return detect({table_name, item, item, pipeline::everything}, threshold);
}

// The buff names only the image; the box is player_stats for every buff, so a new buff needs no
// table row.
bool check_buffs(const std::string& buff, double threshold) {
    return detect({"player_stats", buff, buff, hsv_bound{0, 0, 180}}, threshold);
}

}  // namespace source::utility::template_
