#pragma once
// Region helpers shared by the vision sources.
#include <string>

#include <opencv2/core.hpp>

#include "source/utility/template_.hpp"

namespace source::utility::template_::detail {

bool at_resolution(int number);  // screen_resolution is this built-in number
std::string resolution_text();   // "1440", "1080" or "<W>x<H>"
// The row at the current size; at a custom size the capture of custom_name, and at a built-in
// size too where the image matched is the captured one and its region was saved with it.
cv::Rect scaled_box(const RoiRegion& row, const std::string& custom_name, bool captured_image = false);
void reset_custom_roi_cache();
// Refuses a template name that would leave its icon folder.
void check_name(const std::string& name);

}  // namespace source::utility::template_::detail
