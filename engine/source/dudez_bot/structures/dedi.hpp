#pragma once
// The dedicated-storage stacks in front of a station's teleporter: served box by box from
// the angles of the `dedis` profile file when the stack is marked active, else by the fixed
// macro of turns and "Use" presses. The file is read anew at every call and every box; its
// faults (missing, blank, unreadable, not JSON, a missing key, a value of the wrong kind)
// are errors naming the path, and nothing here catches them.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/json_store.hpp"

namespace source::dudez_bot::structures::dedi {

class profile_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The parsed document at file_path; missing, blank, unreadable and malformed are errors.
common::json load_dedi_data(const std::string& file_path);

struct box_angles {
    double yaw = 0;
    double pitch = 0;
    bool crouched = false;
};

// The box at position of the first stack with this id, or nothing when no stack has it.
std::optional<box_angles> get_info_on_dedi(const std::string& dedi_id, std::int64_t position);

// Serves every stack named dedi_type, in file order; the height serves the fixed macro.
void dedi_deposit(const std::string& dedi_type, std::int64_t dedi_height);

// The fixed macro: two columns, three rows at height 3, two otherwise; the camera ends where
// it started and the character record's crouch flag is left as it was.
void dedi_deposit_deafult(std::int64_t height);

}  // namespace source::dudez_bot::structures::dedi
