// Each template test of the travel, tek-pod, tribe-log, inventory-screen, buff and state-check
// routines at its threshold: the template shown just above it is found, just below it is not.
#include "source/ASA/player/buffs.hpp"
#include "source/ASA/player/player_inventory.hpp"
#include "source/ASA/player/player_state.hpp"
#include "source/ASA/player/tribelog.hpp"
#include "source/ASA/strucutres/bed.hpp"
#include "source/ASA/strucutres/indi_forge.hpp"
#include "source/ASA/strucutres/inventory.hpp"
#include "source/ASA/strucutres/teleporter.hpp"
#include "source/dudez_bot/render.hpp"
#include "source/escalated_error.hpp"

#include "travel_world.hpp"

namespace game_test {
namespace {

namespace bed = source::ASA::strucutres::bed;
namespace buffs = source::ASA::player::buffs;
namespace player_inventory = source::ASA::player::player_inventory;
namespace render = source::dudez_bot::render;
namespace structure_inventory = source::ASA::strucutres::inventory;
namespace teleporter = source::ASA::strucutres::teleporter;
namespace tribelog = source::ASA::player::tribelog;

class Thresholds : public travel_fixture {
protected:
    void SetUp() override {
        travel_fixture::SetUp();
        engine_test::write_file("json_files/stations_official.json",
                                R"([{"name": "P1", "xpos": 0, "ypos": 0, "zpos": 0, "yaw": 45}])");
        use_settings({{"station_yaw", 30}, {"render_pushout", 120}});
    }
    // A fresh game with the inventory screen's keys and these icons on the screen.
    void lay_out(std::initializer_list<const char*> icons = {}) {
        new_game();
        render::testing::reset();
        game.inventory_screen();
        for (const char* icon : icons) game.shown[icon] = true;
    }
};

TEST_F(Thresholds, EveryTemplateTestAtItsThreshold) {
    struct row {
        const char* routine;
        const char* item;
        double threshold;
        std::function<void()> run;
    };
    const std::vector<row> rows = {
        {"teleporter", "teleporter_title", 0.7,
         [this] {
             lay_out();
             seams::install(acting_services());  // a screen that never opens: the stand-in recovery
             teleporter::open(2);
             seams::install(real_services());
         }},
        {"teleporter", "teleporter_title", 0.7, [this] { lay_out({"teleporter_title"}); teleporter::close(2); }},
        {"teleporter", "search", 0.7, [this] { lay_out(); teleporter::teleport_not_default("P1"); }},
        {"teleporter", "teleporter_icon", 0.55, [this] { lay_out(); teleporter::teleport_not_default("P1"); }},
        {"bed", "beds_title", 0.7, [this] { lay_out({"beds_title", "death_regions"}); bed::spawn_in("render bed"); }},
        {"bed", "death_regions", 0.7, [this] { lay_out({"beds_title", "death_regions"}); bed::spawn_in("render bed"); }},
        {"tek pod", "bed_radical", 0.6, [this] { lay_out(); render::enter_tekpod(2); }},
        {"tek pod", "tek_pod_recovering", 0.7, [this] { lay_out(); render::enter_tekpod(2); }},
        {"tribe log", "tribelog_check", 0.8, [this] { lay_out(); tribelog::open(3); }},
        {"player inventory", "inventory", 0.7, [this] { lay_out(); player_inventory::open(2); }},
        {"implant", "death_regions", 0.7, [this] { lay_out(); player_inventory::implant_eat(2); }},
        {"structure inventory", "inventory", 0.7, [this] { lay_out(); structure_inventory::open(2); }},
        {"structure inventory", "waiting_inv", 0.8,
         [this] {
             lay_out();
             game.on("AccessInventory", "waiting_inv", true);
             structure_inventory::open(2);
         }},
        {"buff panel", "show_buff", 0.7, [this] { lay_out({"show_buff"}); (void)buffs::check_buffs().open(2); }},
        {"buff panel", "tek_pod_buff", 0.7,
         [this] { lay_out({"show_buff", "tek_pod_buff"}); (void)buffs::check_buffs().check_buffs_(); }},
        {"buff panel", "dehydration", 0.7,
         [this] { lay_out({"show_buff", "dehydration"}); (void)buffs::check_buffs().check_buffs_(); }},
        {"buff panel", "starving", 0.7,
         [this] { lay_out({"show_buff", "starving"}); (void)buffs::check_buffs().check_buffs_(); }},
        {"state check", "tek_pod_recovering", 0.7,
         [this] { lay_out({"tek_pod_recovering"}); player_state::check_state(); }},
        {"indi forge", "turn_off", 0.8,
         [this] { lay_out({"turn_off"}); source::ASA::strucutres::indi_forge::forge().turn_on(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.routine) + ": " + r.item);
        try {
            expect_threshold(r.item, r.threshold, r.run);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
        } catch (const source::escalated_error& e) {
            ADD_FAILURE() << "escalated: " << e.what();
        }
    }
}

}  // namespace
}  // namespace game_test
