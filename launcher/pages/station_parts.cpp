#include "pages/station_parts.hpp"

#include "constants/default_tables.hpp"
#include "pages/page_parts.hpp"
#include "pages/station_rules.hpp"

namespace launcher::station_parts {

using common::json;

json setting_or_default(const json& settings, const char* key) {
    if (const auto it = settings.find(key); it != settings.end()) return *it;
    const json& defaults = DEFAULT_SETTINGS();
    if (const auto it = defaults.find(key); it != defaults.end()) return *it;
    return nullptr;
}

QString answer_of(const dialogs::edit_answer& answer, const std::string& key) {
    for (const auto& [k, value] : answer) {
        if (k == key) return value;
    }
    return {};
}

std::string record_text(const json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto found = record.find(key);
    if (found == record.end()) return {};
    return found->is_string() ? found->get<std::string>() : station_rules::value_text(*found);
}

std::pair<QWidget*, QHBoxLayout*> line_frame(QWidget* parent, const std::string& bg, int left, int top, int right,
                                             int bottom, int spacing) {
    auto* row = new QWidget(parent);
    page_parts::fill(row, bg);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(left, top, right, bottom);
    line->setSpacing(spacing);
    return {row, line};
}

}  // namespace launcher::station_parts
