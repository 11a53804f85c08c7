/*
 * Averages the grey level over a two-row strip near the bottom of the screen, prints that average
 * as calibration advice through the seams, and returns it.
 */
#include "source/utility/colour_checks/console_output.hpp"

#include <opencv2/imgproc.hpp>

#include "common/text.hpp"
#include "source/utility/vision_seams.hpp"

namespace source::utility::colour_checks::console_output {

double output_mean_colour() {
    namespace seams = source::utility::vision_seams;
    const auto res = seams::screen_resolution();
    const bool at_1440 = res == 1440;
    // Every size but 1440 reads the 1920-wide strip: the printer has no custom lookup.
    const cv::Mat shot = at_1440 ? seams::grab_region(0, 1419, 2560, 2) : seams::grab_region(0, 1059, 1920, 2);
    cv::Mat grey;
    cv::cvtColor(shot, grey, cv::COLOR_BGR2GRAY);
    // cv::sum adds up the single grey channel, and total() is the pixel count: 5120 for the 2560x2
    // strip, 3840 for the 1920x2 one.
    const double mean = cv::sum(grey)[0] / static_cast<double>(grey.total());
    seams::print_line("the average console colour was : " + common::float_text(mean) +
                      " go to console.json and set +and - 5 from this in the respected section IE upperbound = "
                      "average+5 ");
    return mean;
}

}  // namespace source::utility::colour_checks::console_output
