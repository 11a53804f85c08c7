/*
 * Puts the engine's process-wide state back to that of a fresh start in a bot folder, then answers
 * the test's questions through the engine's own functions. The queries belong between engine_start
 * and engine_stop, because file lookups go through the working directory and the caches outlive a
 * test. The main engine and the rejoin keep separate screen state, so both are loaded and reset.
 */
#include "engine_side.hpp"

#include <opencv2/imgcodecs.hpp>

#include "source/join_sim/source/utility/recon_utils.hpp"
#include "source/join_sim/source/utility/screen.hpp"
#include "source/utility/screen.hpp"
#include "source/utility/template_.hpp"
#include "source/utility/template_pipeline.hpp"
#include "source/utility/variables.hpp"
#include "source/utility/w_handle.hpp"

namespace roundtrip {

namespace tpl = source::utility::template_;
namespace rejoin = source::join_sim::source::utility;

namespace {
std::filesystem::path previous_dir;
}

void engine_start(const std::filesystem::path& bot_dir) {
    // Kept for engine_stop; a second start without a stop would overwrite it with the bot folder.
    previous_dir = std::filesystem::current_path();
    std::filesystem::current_path(bot_dir);
    source::utility::w_handle::testing::reset();
    source::utility::screen::testing::reset();
    source::utility::w_handle::load();
    source::utility::screen::load();
    rejoin::screen::load();
    rejoin::recon_utils::testing::forget_custom_files();
    tpl::pipeline::clear_template_cache();
    tpl::load();  // the capture map back to not read
    source::utility::variables::testing::forget_custom_pixel_locs();
}

void engine_stop() {
    rejoin::screen::testing::reset();
    rejoin::recon_utils::testing::forget_custom_files();
    source::utility::screen::testing::reset();
    source::utility::w_handle::testing::reset();
    tpl::pipeline::clear_template_cache();
    std::filesystem::current_path(previous_dir);
}

double engine_match_score(const std::string& name) {
    return tpl::pipeline::run({name, name, name, tpl::pipeline::bright_colour}).score;
}

bgr_picture engine_template(const std::string& name) {
    // An image that cannot be read gives an empty Mat, so the picture comes back as 0 x 0 with no
    // bytes.
    const cv::Mat image = cv::imread(tpl::template_path(name), cv::IMREAD_COLOR);
    bgr_picture out{image.cols, image.rows, {}};
    for (int y = 0; y < image.rows; ++y) {
        const auto* row = image.ptr<std::uint8_t>(y);
        // A Mat's rows may be padded, so width * 3 bytes are taken from each and the result is
        // packed.
        out.bgr.insert(out.bgr.end(), row, row + image.cols * 3);
    }
    return out;
}

int engine_pixel_loc(const std::string& name) { return source::utility::variables::get_pixel_loc(name); }

std::string engine_res_key() { return tpl::res_key(); }

bool rejoin_sees(const std::string& name, double threshold) {
    return rejoin::recon_utils::check_template_no_bounds(name, threshold);
}

std::pair<int, int> rejoin_locates(const std::string& name) { return rejoin::recon_utils::template_find(name); }

}  // namespace roundtrip
