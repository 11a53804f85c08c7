// What the dudez rooms tab and the pego page save, through their own operations and scripted
// forms, is what the engine reads: its task list and its Discord commands, in a temporary bot
// folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../settings_fixture.hpp"
#include "constants/default_tables.hpp"
#include "discord/client.hpp"
#include "discord/interactions.hpp"
#include "source/discord_commands/dudez_commands.hpp"
#include "source/discord_commands/pego_commands.hpp"
#include "source/dudez_bot/stations.hpp"
#include "source/settings.hpp"
#include "source/task_manager.hpp"

namespace {

using common::json;
namespace fs = std::filesystem;
namespace stations = source::dudez_bot::stations;

// Takes every answer of an interaction as Discord would accept it.
class recorded_answers : public discord::interaction_services {
public:
    // The body is stored before the handler runs, so answers sent from inside the handler land
    // after it and the first entry stays the first answer. The handler is called at once, in the
    // same thread, and may be empty.
    void send(const discord::route&, nlohmann::json body, discord::reply_handler done) override {
        bodies.push_back(std::move(body));
        discord::reply accepted;
        accepted.status = 200;
        if (done) done(accepted);
    }
    std::vector<std::string> register_menus(const std::vector<discord::select_menu>&) override { return {}; }
    void forget_menus(const std::vector<std::string>&) override {}
    // Failures are collected rather than thrown, and run() expects the list to be empty after a
    // command.
    void report_failure(const std::string& what, const std::string& error) override { failures.push_back(what + ": " + error); }

    std::vector<nlohmann::json> bodies;
    std::vector<std::string> failures;
};

// Drives the launcher's pages without a user: form stands in for the edit dialog, and the engine
// then reads the files the pages wrote. The working directory, the loaded settings and form are
// shared state that the tests change as they go.
class StationPagesRoundTrip : public launcher_test::settings_window {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so an existing one is reused.
        if (QApplication::instance() != nullptr) return;
        // The platform is read when the application is constructed, so the variable has to be set
        // before that. A value chosen from outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication holds on to argc and argv for its whole life. They are static for that
        // reason, as locals would be gone when this function returns.
        static int argc = 1;
        static char name[] = "station_pages_round_trip";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }
    void SetUp() override {
        settings_window::SetUp();
        previous_ = fs::current_path();
        json settings = launcher::DEFAULT_SETTINGS();
        settings["singleplayer"] = true;
        write_settings(settings);
        auto& b = make();
        // The callback reads form at the moment a page asks, not when it is installed, so a test
        // can script a new answer before each operation.
        b.ask_station_edit = [this](const QString&, const std::vector<launcher::dialogs::edit_field>&) { return form; };
        // The tests use the visit delay field and pego_tree, so both pages are requested before
        // any test body runs.
        b._ensure_page("dudez");
        b._ensure_page("pego");
        // The engine runs inside the bot folder, with the settings the launcher wrote.
        fs::current_path(paths().DUDEZ_DIR);
        source::settings::load();
    }
    void TearDown() override {
        // The working directory belongs to the whole process and is put back before the base class
        // takes down what it set up.
        fs::current_path(previous_);
        settings_window::TearDown();
    }
    void answer(const char* teleporter, const char* berry_station) {
        form = launcher::dialogs::edit_answer{{"teleporter", QString::fromUtf8(teleporter)},
                                              {"berry_station", QString::fromUtf8(berry_station)}};
    }
    // Keeps the order of the task list. The returned pointers own nothing, so the caller has to
    // hold the task list for as long as it uses them.
    static std::vector<const stations::dudez_station*> dudez_tasks(const std::vector<source::task_manager::task_ref>& tasks) {
        std::vector<const stations::dudez_station*> found;
        for (const auto& t : tasks) {
            if (const auto* d = dynamic_cast<const stations::dudez_station*>(t.get())) found.push_back(d);
        }
        return found;
    }
    // The text the engine's command answers with.
    template <class Group>
    std::string run(const std::function<void(Group&, discord::interaction&)>& command) {
        // The services object is shared with the interaction, so the recorded answers can still be
        // read after the command has returned.
        auto services = std::make_shared<recorded_answers>();
        discord::interaction event(json::parse(R"({"id": "4101", "type": 2, "application_id": "999", "token": "t",
            "channel_id": "500", "guild_id": "300",
            "member": {"user": {"id": "42", "username": "farmer", "discriminator": "0"}},
            "data": {"name": "stations", "options": []}})"),
                                   services);
        // The group is created anew for each command and its method is called directly by the
        // lambda. The command name in the payload above does not choose what runs.
        Group group(client_);
        command(group, event);
        EXPECT_TRUE(services->failures.empty());
        // front() on an empty vector is undefined, so a command that stays silent yields a text
        // that shows up clearly in the failed comparison.
        if (services->bodies.empty()) return "(no answer)";
        return services->bodies.front()["data"].value("content", std::string());
    }

    // Empty until a test sets it, and kept after use: a second operation gets the same answer
    // unless form is replaced.
    std::optional<launcher::dialogs::edit_answer> form;

private:
    fs::path previous_;
    discord::client client_;
};

TEST_F(StationPagesRoundTrip, TheRoomsThePageSavesAreOneDudezTaskWithTheirRoomsInOrder) {
    // Adding a room writes two records, right and left, so two rooms produce dudez1 to dudez4. The
    // empty berry station here ends up as DUDEZBERRYSTATION in the first room.
    answer("DUDEZPAIR001", "");
    bot->add_dudez_room();
    answer("DUDEZPAIR002", "BERRY2");
    bot->add_dudez_room();
    // A collection record beside the room's teleporter: the room's edit reaches it, and it
    // stays a task of its own.
    json list = read_json(paths().DUDEZ_FILE);
    list.push_back(json::parse(R"({"name": "snail", "teleporter": "DUDEZPAIR002", "side": "left",
                                   "resource_type": "collect", "depo_tp": "DEPO"})"));
    write_json(paths().DUDEZ_FILE, list);
    answer("PAIR2", "BERRY2");
    // The argument is the teleporter the room has now, while the new one comes from the scripted
    // form.
    bot->edit_dudez_room("DUDEZPAIR002");
    text_field("dudez_visit_delay")->set("900");
    ASSERT_TRUE(bot->save_settings());
    // The engine still has the settings read in SetUp, so the saved delay of 900 reaches the tasks
    // only after this reload.
    source::settings::load();

    const auto tasks = source::task_manager::build_task_list();
    const auto dudez = dudez_tasks(tasks);
    ASSERT_EQ(dudez.size(), 1u);
    // The four records collapse into one task whose name joins theirs in file order, and whose
    // rooms gather the sides that share a teleporter.
    EXPECT_EQ(dudez[0]->name, "dudez1+dudez2+dudez3+dudez4");
    EXPECT_EQ(dudez[0]->rooms, (std::vector<stations::room>{{"DUDEZPAIR001", {"right", "left"}, "DUDEZBERRYSTATION"},
                                                            {"PAIR2", {"right", "left"}, "BERRY2"}}));
    EXPECT_EQ(dudez[0]->get_requeue_delay(), 900);
    std::vector<const stations::snail_pheonix*> snails;
    for (const auto& t : tasks) {
        if (const auto* s = dynamic_cast<const stations::snail_pheonix*>(t.get())) snails.push_back(s);
    }
    ASSERT_EQ(snails.size(), 1u);
    EXPECT_EQ(snails[0]->teleporter_name, "PAIR2");
    EXPECT_EQ(snails[0]->depo_tp, "DEPO");
}

TEST_F(StationPagesRoundTrip, ARecordOfAddDudezIsEditedWithItsKeysKeptAndListDudezListsThePages) {
    using group = source::discord_commands::dudez_commands::dudez_commands;
    EXPECT_EQ(run<group>([](group& g, discord::interaction& e) { g.add_dudez(e, "room 7", "tp7", "mejoberry", "left"); }),
              "added new dudez station: room 7");
    // The command wrote its record without the page, so the tree is refreshed before the page adds
    // to the list and edits it.
    bot->refresh_dudez_tree();
    answer("DUDEZPAIR001", "DUDEZBERRYSTATION");
    bot->add_dudez_room();
    answer("TP 7", "B7");
    bot->edit_dudez_room("tp7");

    const json stored = read_json(paths().DUDEZ_FILE);
    // One record from the command plus two for the added room, one for each side.
    ASSERT_EQ(stored.size(), 3u);
    // Comparing the dumped text pins the order of the keys as well as their values. The edit
    // changes the teleporter and the berry station, while the name, resource and side given to the
    // command survive.
    EXPECT_EQ(stored[0].dump(), R"({"name":"room 7","teleporter":"TP 7","resource_type":"mejoberry","side":"left","berry_station":"B7"})");
    EXPECT_EQ(stored[1]["name"], "dudez1");  // "room 7" is no number in use

    EXPECT_EQ(run<group>([](group& g, discord::interaction& e) { g.list_dudez(e); }),
              "dudez Stations:\n"
              "- **room 7**: teleporter `TP 7`, resource `mejoberry` dudez on the `left` side \n"
              "- **dudez1**: teleporter `DUDEZPAIR001`, resource `element` dudez on the `right` side \n"
              "- **dudez2**: teleporter `DUDEZPAIR001`, resource `element` dudez on the `left` side \n");

    const auto tasks = source::task_manager::build_task_list();
    const auto dudez = dudez_tasks(tasks);
    ASSERT_EQ(dudez.size(), 1u);
    EXPECT_EQ(dudez[0]->name, "room 7+dudez1+dudez2");
    // Only a left record exists for the first room, so its list of sides has one entry; the room
    // from the page has both.
    EXPECT_EQ(dudez[0]->rooms, (std::vector<stations::room>{{"TP 7", {"left"}, "B7"},
                                                            {"DUDEZPAIR001", {"right", "left"}, "DUDEZBERRYSTATION"}}));
}

TEST_F(StationPagesRoundTrip, ListPegoListsWhatThePegoPageAddedAndEdited) {
    using group = source::discord_commands::pego_commands::pego_commands;
    EXPECT_EQ(run<group>([](group& g, discord::interaction& e) { g.add_pego(e, "north", "PEGO NORTH", 600); }),
              "added new pego station: north");
    bot->refresh_pego_tree();
    // The form has no teleporter, so the new station uses its name for it, and the blanks around
    // 1800 are dropped.
    form = launcher::dialogs::edit_answer{{"name", QStringLiteral("pego3")}, {"delay", QStringLiteral(" 1800 ")}};
    bot->add_pego();
    // The station /add_pego wrote, edited on the page.
    bot->pego_tree->topLevelItem(0)->setSelected(true);
    // This answer carries no name, and the station stays listed as north with only its teleporter
    // and delay changed.
    form = launcher::dialogs::edit_answer{{"teleporter", QStringLiteral("PEGO N")}, {"delay", QStringLiteral("900")}};
    bot->edit_pego();

    EXPECT_EQ(run<group>([](group& g, discord::interaction& e) { g.list_pego(e); }),
              "pego Stations:\n"
              "- **north**: teleporter `PEGO N`, delay `900`\n"
              "- **pego3**: teleporter `pego3`, delay `1800`\n");
}

}  // namespace
