// The task list construction and the start of the scheduler.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "common/paths.hpp"
#include "common/truth.hpp"
#include "platform/clock.hpp"
#include "source/console_output.hpp"
#include "source/core_seams.hpp"
#include "source/escalated_error.hpp"
#include "source/logs/dudezlogs.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"

namespace source::task_manager {
namespace logs = source::logs::dudezlogs;
namespace stations = source::dudez_bot::stations;
using common::json;

namespace {

// Makes testing and setting start_claimed one step, so of two threads calling main() at once only
// one gets the claim.
std::mutex start_claim_lock;
bool start_claimed = false;
// Set after the tasks are queued and just before the loop is entered; atomic because started()
// reads it without a lock.
std::atomic<bool> scheduler_started{false};
// Stored before the list is built, so it can be non-null while started() is still false, and it
// stays set after a failed build. The object belongs to SingletonMeta.
std::atomic<task_scheduler*> scheduler_instance{nullptr};

// One record of a station list file, named in every error and warning about it.
class station_record {
public:
    // Keeps a reference to the JSON value, so the document must outlive the record. where()
    // already works here with name_ still empty: index 0 of the pego file gives
    // "json_files/pego.json record 1".
    station_record(const json& value, const std::string& file, std::size_t index)
        : value_(value), file_(file), index_(index) {
        if (!value_.is_object()) throw std::runtime_error(where() + " is not an object");
    }

    std::string where() const {
        std::string text = file_ + " record " + std::to_string(index_ + 1);
        if (!name_.empty()) text += " (\"" + name_ + "\")";
        return text;
    }

    // Gives null for an absent key, else a pointer into the document. A key holding JSON null
    // counts as present, so text() and optional_text() refuse it as not being text.
    const json* find(const char* key) const {
        const auto it = value_.find(key);
        return it == value_.end() ? nullptr : &*it;
    }

    // Reads a required key. Callers ask for "name" first, because it is remembered here and later
    // messages from where() then carry it, as in: record 2 ("North").
    std::string text(const char* key) {
        const json* value = find(key);
        if (value == nullptr) throw std::runtime_error(where() + " has no \"" + key + "\" key");
        if (!value->is_string()) throw std::runtime_error(where() + ": \"" + key + "\" must be text");
        std::string result = value->get<std::string>();
        if (name_.empty() && std::string_view(key) == "name") name_ = result;
        return result;
    }

    // Only an absent key gives nullopt; a present value of another type throws as in text(), so it
    // is not taken for a missing one.
    std::optional<std::string> optional_text(const char* key) const {
        const json* value = find(key);
        if (value == nullptr) return std::nullopt;
        if (!value->is_string()) throw std::runtime_error(where() + ": \"" + key + "\" must be text");
        return value->get<std::string>();
    }

private:
    const json& value_;
    std::string file_;
    std::size_t index_;
    std::string name_;
};

// Each list element becomes a record, and the first one that is not an object throws. A value that
// is no list counts as empty when common::truthy is false for it, and throws otherwise. The
// records point into the document, so the caller keeps it alive while using them.
std::vector<station_record> records_of(const json& document, const std::string& file) {
    std::vector<station_record> records;
    if (document.is_array()) {
        for (std::size_t i = 0; i < document.size(); ++i) records.emplace_back(document[i], file, i);
        return records;
    }
    if (common::truthy(document)) throw std::runtime_error(file + " must hold a list of records");
    return records;
}

// 2^31 s, some 68 years: more is a typing slip, and no clock or count takes it safely.
constexpr double MAX_RECORD_DELAY = 2147483648.0;

// A whole number of seconds above zero; a whole-valued real such as 1800.0 counts.
std::optional<double> positive_whole_seconds(const json* value) {
    // The text "1800" is refused, as are 0, -5 and 0.5. Infinity needs its own test because floor
    // leaves it unchanged and it would pass as whole.
    if (value == nullptr || !value->is_number()) return std::nullopt;
    const double seconds = value->get<double>();
    if (!std::isfinite(seconds) || seconds <= 0 || std::floor(seconds) != seconds) return std::nullopt;
    return seconds;
}

// A and B give "A+B". The scheduler's shown_name() splits at the same sign, so the two must agree
// on it.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) {
        if (!text.empty()) text += "+";
        text += name;
    }
    return text;
}

// Changes only A to Z; other bytes, those of longer UTF-8 characters included, stay as they are in
// any locale.
std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Adds one task for all records when pego_combined is set, else one per record with a usable
// delay. A missing name or teleporter throws in both modes, while a bad delay only skips its
// record. The combined mode does not read the delays.
void add_pego_tasks(std::vector<task_ref>& tasks, const settings::record& s) {
    if (!s.pego_enabled) {
        logs::logger.info("pego_enabled is off - no pego tasks scheduled this run");
        return;
    }
    const json document = load_resolution_data(PEGO_FILE);
    auto records = records_of(document, PEGO_FILE);
    if (s.pego_combined) {
        if (records.empty()) return;
        std::vector<std::string> names;
        std::vector<std::string> teleporters;
        for (auto& record : records) {
            names.push_back(record.text("name"));
            teleporters.push_back(record.text("teleporter"));
        }
        tasks.push_back(std::make_shared<stations::combined_pego_station>(joined(names), std::move(teleporters)));
        return;
    }
    for (auto& record : records) {
        std::string name = record.text("name");
        std::string teleporter = record.text("teleporter");
        const auto delay = positive_whole_seconds(record.find("delay"));
        if (!delay) {
            logs::logger.warning(record.where() +
                                 " skipped: its \"delay\" must be a positive whole number of seconds");
            continue;
        }
        // The limit itself is accepted: 2147483648 passes, 2147483649 is skipped.
        if (*delay > MAX_RECORD_DELAY) {
            logs::logger.warning(record.where() + " skipped: its \"delay\" must be at most " +
                                 std::to_string(static_cast<std::int64_t>(MAX_RECORD_DELAY)) + " seconds");
            continue;
        }
        tasks.push_back(std::make_shared<stations::pego_station>(std::move(name), std::move(teleporter), *delay));
    }
}

struct feeding_record {
    std::string name;
    std::string side;
    std::string berry_station;
};

// Feeding records sharing one teleporter, in file order; each group becomes one room of the dudez
// task.
struct teleporter_group {
    std::string teleporter;
    std::vector<feeding_record> records;
};

// Collection records become tasks at once, while feeding records are gathered by teleporter into a
// single task pushed after the loop. Collection tasks therefore come first wherever they stand in
// the file.
void add_dudez_tasks(std::vector<task_ref>& tasks, const settings::record& s) {
    const json document = load_resolution_data(DUDEZ_FILE);
    std::vector<teleporter_group> groups;
    for (auto& record : records_of(document, DUDEZ_FILE)) {
        std::string name = record.text("name");
        std::string teleporter = record.text("teleporter");
        std::string side = record.text("side");
        const std::string resource_type = record.text("resource_type");
        // "Collect" and "COLLECT" match too; a record with any other resource_type is taken as a
        // feeding station.
        if (lower_ascii(resource_type) == "collect") {
            const auto depo = record.optional_text("depo_tp");
            if (!depo) {
                logs::logger.warning(record.where() +
                                     " skipped: a collection station needs \"depo_tp\", the teleporter of its deposit");
                continue;
            }
            tasks.push_back(
                std::make_shared<stations::snail_pheonix>(std::move(name), std::move(teleporter), std::move(side), *depo));
            continue;
        }
        // The record's own value wins, even as empty text; the setting fills in only for an absent
        // key.
        std::string berry = record.optional_text("berry_station").value_or(s.berry_station);
        // The search compares teleporter names exactly, case included, and keeps the groups in
        // order of first appearance.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const teleporter_group& g) { return g.teleporter == teleporter; });
        if (group == groups.end()) {
            groups.push_back({std::move(teleporter), {}});
            // push_back may have moved the groups and made the old iterator invalid, so it is
            // taken anew from the end.
            group = std::prev(groups.end());
        }
        group->records.push_back({std::move(name), std::move(side), std::move(berry)});
    }
    if (groups.empty()) return;
    std::vector<std::string> names;
    std::vector<stations::room> rooms;
    for (const auto& group : groups) {
        // front() is valid because a group gets its first record as soon as it is created. That
        // record's berry station serves the whole room; those of the group's later records are not
        // used.
        stations::room room{group.teleporter, {}, group.records.front().berry_station};
        for (const auto& record : group.records) {
            // Names follow the rooms, not the file: A at T1, B at T2 and C at T1 give rooms T1 (A,
            // C) and T2 (B), and the name "A+C+B".
            names.push_back(record.name);
            room.sides.push_back(record.side);
        }
        rooms.push_back(std::move(room));
    }
    tasks.push_back(std::make_shared<stations::dudez_station>(joined(names), std::move(rooms)));
}

// Adds no task and only warns, but an unreadable file still throws from load_resolution_data() and
// ends the build.
void check_y_trap_stations(const settings::record& s) {
    if (!s.y_trap_enabled) return;
    if (!common::truthy(load_resolution_data(settings::profile_path("y_trap_stations")))) {
        logs::logger.warning(
            "y_trap_enabled is on but no Y-TRAP stations are configured - the berry-refill step will do nothing this "
            "round");
    }
}

bool any_industry(const settings::record& s) {
    return s.polymer_enabled || s.industry_cement_enabled || s.industry_element_enabled ||
           s.industry_element_shard_enabled || s.industry_electronics_enabled || s.industry_tek_ceiling_enabled;
}

bool claim_start() {
    std::lock_guard lock(start_claim_lock);
    if (start_claimed) return false;
    start_claimed = true;
    return true;
}

// Lets a later main() try again after a failed build.
void give_start_back() {
    std::lock_guard lock(start_claim_lock);
    start_claimed = false;
}

}  // namespace

// A missing, blank or malformed file is reported and falls through to the empty list at the end,
// so callers treat it as a file without records.
json load_resolution_data(const std::string& file_path) {
    const common::read_result read = common::read_json(common::path_from_utf8(file_path), common::white_space::unicode);
    switch (read.outcome) {
        case common::read_outcome::document: return read.document;
        case common::read_outcome::blank:
            logs::logger.warning("warning: " + file_path + " is empty no tasks added.");
            break;
        case common::read_outcome::missing:
            console_output::print_line("error loading JSON from " + file_path + ": the file does not exist");
            break;
        case common::read_outcome::unreadable:
            // A folder, a file that cannot be opened or read, bytes that are not UTF-8: the build ends.
            throw std::runtime_error(read.error);
        case common::read_outcome::malformed: {
            std::string error = read.error;
            // The printed line already names the file, so a leading path is cut from the error;
            // the 2 is the length of ": ".
            if (error.rfind(file_path + ": ", 0) == 0) error.erase(0, file_path.size() + 2);
            console_output::print_line("error loading JSON from " + file_path + ": " + error);
            break;
        }
    }
    return json::array();
}

// The order of these calls is the order of the tasks. The render task is added whatever the
// settings say, so the list is never empty.
std::vector<task_ref> build_task_list() {
    const settings::record& s = settings::current();
    std::vector<task_ref> tasks;
    add_pego_tasks(tasks, s);
    add_dudez_tasks(tasks, s);
    check_y_trap_stations(s);
    // One task serves however many of the industry flags are on.
    if (any_industry(s)) tasks.push_back(std::make_shared<stations::industry_station>());
    tasks.push_back(std::make_shared<stations::render_station>());
    return tasks;
}

// The claim comes before the wait, so a second call during the sleep is refused at once. An
// exception between the claim and the last add_task() gives the claim back and goes on to the
// caller.
void main() {
    if (!claim_start()) {
        logs::logger.warning("scheduler already running, ignoring duplicate start request");
        return;
    }
    task_scheduler* chosen = nullptr;
    try {
        // A lag_offset of 1.5 waits 3 s.
        platform::sleep(2 * settings::current().lag_offset);
        try {
            core_seams::get_yaw_pitch();
        } catch (const escalated_error&) {
            throw;  // a runaway recovery is no failed sync: it ends the build
        } catch (...) {
            logs::logger.warning("could not sync initial yaw/pitch from a live console read: " +
                                 logs::exception_message(std::current_exception()));
        }
        chosen = &task_scheduler::instance();
        scheduler_instance.store(chosen);
        // Built whole before anything is queued, so a failed build leaves the queues as they were.
        const std::vector<task_ref> tasks = build_task_list();
        for (const auto& task : tasks) chosen->add_task(task);
    } catch (...) {
        give_start_back();
        throw;
    }
    logs::logger.info("scheduler now running");
    // Past the try block the claim is kept, even if run() ends with an exception.
    scheduler_started.store(true);
    chosen->run();
}

bool started() { return scheduler_started.load(); }

task_scheduler* scheduler() { return scheduler_instance.load(); }

namespace testing {
// Clears the pointer before the instance is destroyed, so scheduler() does not hand out a dangling
// one. Not to be called while run() loops, as that would destroy the scheduler in use.
void forget_start() {
    give_start_back();
    scheduler_started.store(false);
    scheduler_instance.store(nullptr);
    SingletonMeta::forget_instances_for_tests();
}
}  // namespace testing

}  // namespace source::task_manager
