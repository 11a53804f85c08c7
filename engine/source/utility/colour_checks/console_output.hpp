#pragma once
// Reads the open console's grey on the live screen, to calibrate json_files/console.json.

namespace source::utility::colour_checks::console_output {

// Mean grey level of the console's bottom strip; prints one line of advice.
double output_mean_colour();

}  // namespace source::utility::colour_checks::console_output
