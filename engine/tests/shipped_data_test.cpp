// The data files that come with the installation (data/bot) are what a first start runs on:
// every one of them must load as the engine reads it, in both worlds.
#include "engine_test_support.hpp"
#include "source/dudez_bot/deposit.hpp"
#include "source/dudez_bot/dudez.hpp"
#include "source/dudez_bot/polymer.hpp"
#include "source/dudez_bot/structures/dedi.hpp"
#include "source/dudez_bot/y_trap.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"
#include "source/utility/template_.hpp"
#include "common/paths.hpp"

namespace engine_test {
namespace {

namespace dudez_bot = source::dudez_bot;

class shipped_data_test : public engine_test {
protected:
    void SetUp() override {
        engine_test::SetUp();
        // File by file: mingw-w64's library refuses to copy a folder onto one that exists.
        const fs::path shipped = common::path_from_utf8(QV_SHIPPED_DATA_DIR);
        for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
            const fs::path to = folder / entry.path().lexically_relative(shipped);
            if (entry.is_directory()) fs::create_directories(to);
            else fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
        }
    }
};

TEST_F(shipped_data_test, every_shipped_file_loads_in_both_worlds_and_a_first_start_needs_no_token) {
    source::settings::load();
    EXPECT_FALSE(source::settings::current().discord_enabled);
    EXPECT_EQ(source::settings::current().discord_api_key, "");
    EXPECT_NO_THROW(source::utility::template_::load());
    const auto bounds = source::utility::template_::get_bounds();
    EXPECT_LT(bounds.at(0).at("lower_bound").get<int>(), bounds.at(0).at("upper_bound").get<int>());

    for (const bool singleplayer : {false, true}) {
        SCOPED_TRACE(singleplayer ? "singleplayer" : "official");
        common::json document = common::read_json("json_files/settings.json").document;
        document["singleplayer"] = singleplayer;
        write_file("json_files/settings.json", document.dump(4));
        source::settings::load();
        printed.clear();
        logs::clear_captured_records();

        // Empty station lists: the render task alone, and nothing to complain about.
        const auto tasks = source::task_manager::build_task_list();
        EXPECT_EQ(tasks.size(), 1u);
        EXPECT_TRUE(dudez_bot::structures::dedi::load_dedi_data(source::settings::profile_path("dedis")).is_array());
        EXPECT_TRUE(dudez_bot::deposit::load_deposit_angles().contains("grinder_collect"));
        EXPECT_NO_THROW(dudez_bot::dudez::load_dudez_face());
        EXPECT_TRUE(dudez_bot::deposit::load_resolution_data(source::settings::profile_path("vaults")).is_array());
        EXPECT_TRUE(dudez_bot::y_trap::load_traps().empty());
        EXPECT_TRUE(dudez_bot::polymer::load_polymer_angles().is_object());
        EXPECT_TRUE(stdout_lines().empty()) << stdout_lines().front();
        EXPECT_TRUE(messages_at(logs::ERROR_LEVEL).empty()) << messages_at(logs::ERROR_LEVEL).front();
        EXPECT_TRUE(messages_at(logs::WARNING_LEVEL).empty()) << messages_at(logs::WARNING_LEVEL).front();
    }
}

}  // namespace
}  // namespace engine_test
