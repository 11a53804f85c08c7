/*
 * Shows the groups of the profile's dedis file in select menus and rewrites the resource of a
 * single box. Listing loads the file and builds menus that share one read-only snapshot, so a
 * later selection answers from the data as it was listed. Changing loads the file afresh, alters
 * one entry in memory and saves the whole document before it answers.
 */
#include "source/discord_commands/dedi_commands.hpp"

#include <set>
#include <stdexcept>

#include "platform/utf.hpp"
#include "source/discord_commands/json_files.hpp"
#include "source/settings.hpp"

namespace source::discord_commands::dedi_commands {
namespace {

std::string dedis_path() { return settings::profile_path("dedis"); }  // again at each use: the world may differ

discord::outgoing_message reply(std::string content) {
    discord::outgoing_message message;
    message.content = std::move(content);
    return message;
}

// The group's dediID when it is text; a group without one is an error.
const common::json& dedi_id_of(const common::json& group, const std::string& file) {
    return json_files::required(group, "dediID", file);
}

// A dediID that is not text simply does not match. A missing one throws, so a group without the
// key ends a search that reaches it, even when the wanted group comes later.
bool has_id(const common::json& group, const std::string& id, const std::string& file) {
    const auto& value = dedi_id_of(group, file);
    return value.is_string() && value.get_ref<const std::string&>() == id;
}

}  // namespace

// --- the menu ---

dedi_select::dedi_select(std::shared_ptr<const common::json> document, std::vector<std::string> menu_ids)
    : data(std::move(document)), ids(std::move(menu_ids)) {}

discord::select_menu dedi_select::menu() const {
    discord::select_menu menu;
    menu.placeholder = "choose a dediID";
    for (const auto& id : ids) menu.options.push_back({id, id});
    // The view is a local of the command and is gone when a user selects, so the handler owns a
    // copy of this object. The copy shares the document and duplicates only the ids.
    auto self = std::make_shared<dedi_select>(*this);
    menu.on_select = [self](discord::interaction& event) { self->callback(event); };
    return menu;
}

void dedi_select::callback(discord::interaction& interaction) const {
    if (interaction.selected_values().empty()) throw std::invalid_argument("the selection holds no value");
    const std::string& chosen = interaction.selected_values().front();
    const std::string file = dedis_path();
    for (const auto& group : json_files::records(*data, file)) {
        if (!has_id(group, chosen, file)) continue;
        const auto& boxes = json_files::required(group, "dediBoxes", file);
        if (!boxes.is_array()) throw std::runtime_error(file + ": \"dediBoxes\" of " + chosen + " is not a list");
        std::string text = "**" + chosen + "** contains:";
        std::size_t position = 0;
        for (const auto& box : boxes) {
            // Positions count from 1, the same numbering change_resource expects as its location.
            text += "\n" + std::to_string(++position) + " " +
                    json_files::plain_text(json_files::required(box, "resource", file)) + " ";
        }
        interaction.respond(reply(text));
        return;
    }
    interaction.respond(reply("no data found"));
}

dedi_view::dedi_view(const common::json& document) {
    const std::string file = dedis_path();
    // Copied because the selections come after the caller's document is gone; all menus of the
    // view then share this one copy.
    auto snapshot = std::make_shared<const common::json>(document);
    // Discord refuses repeated values in one menu; a selection lists the first group anyway.
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& group : json_files::records(*snapshot, file)) {
        const auto& value = dedi_id_of(group, file);
        if (!value.is_string()) continue;
        const auto& id = value.get_ref<const std::string&>();
        // The length is counted in code points, not bytes: an "é" written as two bytes of UTF-8
        // counts once. A group left out here can still be reached through change_resource.
        if (id.empty() || platform::utf8_to_code_points(id).size() > ID_CHARACTERS) continue;
        if (!seen.insert(id).second) continue;
        // Tested after the filters, so skipped and repeated groups use up no place. Ids past the
        // limit are left out without a notice.
        if (ids.size() == MENU_OPTIONS * VIEW_MENUS) break;
        ids.push_back(id);
    }
    // Cuts the ids into runs of MENU_OPTIONS, the last one possibly shorter: at 25 to a menu, 60
    // ids would give menus of 25, 25 and 10. No ids give no items.
    for (std::size_t first = 0; first < ids.size(); first += MENU_OPTIONS) {
        const auto last = std::min(ids.size(), first + MENU_OPTIONS);
        items.emplace_back(snapshot, std::vector<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(first),
                                                              ids.begin() + static_cast<std::ptrdiff_t>(last)));
    }
}

std::vector<discord::select_menu> dedi_view::menus() const {
    std::vector<discord::select_menu> list;
    for (const auto& item : items) list.push_back(item.menu());
    return list;
}

// --- the commands ---

std::vector<discord::slash_command> dedi_commands::slash_commands() {
    using discord::option_type;
    // The handlers hold a plain `this`, so the group must live as long as they can be called.
    return {{"list_dedi", "list the dedis in json_files", {}, [this](discord::interaction& event) { list_dedi(event); }},
            {"change_resource",
             "add the resource from the dediID and location",
             {{"resource", option_type::text}, {"dedi_id", option_type::text}, {"location", option_type::integer}},
             [this](discord::interaction& event) {
                 change_resource(event, event.text_option("resource"), event.text_option("dedi_id"),
                                 event.integer_option("location"));
             }}};
}

void dedi_commands::list_dedi(discord::interaction& interaction) {
    const dedi_view view(json_files::load_json(dedis_path()));
    if (view.empty()) {
        interaction.respond(reply("no data found"));
        return;
    }
    discord::outgoing_message message = reply("Select a dediID from the menu below:");
    message.menus = view.menus();
    interaction.respond(message);
}

void dedi_commands::change_resource(discord::interaction& interaction, const std::string& resource,
                                    const std::string& dedi_id, std::int64_t location) {
    const std::string file = dedis_path();
    common::json document = json_files::load_json(file);
    // Called for its checks alone, before the loop walks the document; the result is not needed.
    json_files::records(document, file);
    for (auto& group : document) {
        if (!has_id(group, dedi_id, file)) continue;
        // The key must be known to exist before the operator[] below, which would otherwise insert
        // it with a null value.
        json_files::required(group, "dediBoxes", file);
        auto& boxes = group["dediBoxes"];
        if (!boxes.is_array()) throw std::runtime_error(file + ": \"dediBoxes\" of " + dedi_id + " is not a list");
        // The lower bound is tested first, so the cast never sees a negative number. With four
        // boxes 1 to 4 pass; an empty list refuses every position.
        if (location < 1 || static_cast<std::uint64_t>(location) > boxes.size()) {
            throw std::out_of_range("position " + std::to_string(location) + " is not a box of " + dedi_id + " (1 to " +
                                    std::to_string(boxes.size()) + ")");
        }
        auto& box = boxes[static_cast<std::size_t>(location - 1)];
        // Read before it is overwritten, for the answer. A box without a resource throws here,
        // with nothing saved yet.
        const std::string previous = json_files::plain_text(json_files::required(box, "resource", file));
        box["resource"] = resource;
        // Saved before the answer, so an exception while saving prevents a message of success. The
        // return below leaves later groups with the same id unchanged.
        json_files::save_json(dedis_path(), document);
        interaction.respond(reply("changed " + previous + " to " + resource + " at position " +
                                  std::to_string(location) + " in the dedi stack"));
        return;
    }
    interaction.respond(reply("unable to change the dedi type"));
}

void setup(discord::client& bot) { bot.add_group(std::make_shared<dedi_commands>(bot)); }

}  // namespace source::discord_commands::dedi_commands
