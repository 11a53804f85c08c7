/*
 * Lists stored template exports for display on cards and turns clipboard text into an export ready
 * to be stored. load_templates orders the folder's files by name, and summarise parses each
 * candidate into a TemplateItem or drops it without stopping the listing. read_export checks
 * clipboard text and derives the file name from the template's name; nothing here writes a file.
 * Both paths refuse text nested too deeply before parsing it. The line functions at the end build
 * card texts from a finished item.
 */
#include "pages/template_library.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include <QChar>
#include <QList>
#include <QString>

#include "common/json_store.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "common/truth.hpp"
#include "common/unicode.hpp"
#include "platform/error_text.hpp"

namespace launcher {

namespace fs = std::filesystem;

// Signed and unsigned integers are read by their own type, so a value above the int64 range is not
// wrapped. Arrays and objects reach the default case.
std::string json_text(const common::json& value) {
    using value_t = common::json::value_t;
    switch (value.type()) {
        case value_t::string: return value.get<std::string>();
        case value_t::boolean: return common::bool_text(value.get<bool>());
        case value_t::null:
        case value_t::discarded: return "None";
        case value_t::number_integer: return std::to_string(value.get<std::int64_t>());
        case value_t::number_unsigned: return std::to_string(value.get<std::uint64_t>());
        case value_t::number_float: return common::float_text(value.get<double>());
        default: return common::compact_json(value);
    }
}

// The order of the cuts matters: "/Game/Structure_Wall_Wood.Structure_Wall_Wood_C" loses its path,
// then everything from the first point, then the prefix, and ends as "Wall Wood". Underscores
// become blanks last because the prefix itself ends in one.
std::string entry_kind(const common::json& entry) {
    const auto found = entry.find("structure");
    std::string kind = found == entry.end() ? std::string("?") : json_text(*found);
    if (const auto slash = kind.rfind('/'); slash != std::string::npos) kind = kind.substr(slash + 1);
    if (const auto point = kind.find('.'); point != std::string::npos) kind = kind.substr(0, point);
    // One left-to-right pass: what a removal joins together stays.
    static const std::string prefix = "Structure_";
    std::string without;
    for (std::size_t at = 0; at < kind.size();) {
        if (kind.compare(at, prefix.size(), prefix) == 0) {
            at += prefix.size();
        } else {
            without += kind[at++];
        }
    }
    std::replace(without.begin(), without.end(), '_', ' ');
    return without;
}

// Whole-number arithmetic keeps ties exact. 256 bytes is 2.5 tenths and 768 bytes is 7.5: the
// first stays at the even 2, the second goes up to 8.
std::int64_t kb_tenths(std::uintmax_t bytes) {
    const std::uintmax_t scaled = bytes * 10;
    std::uintmax_t q = scaled / 1024;
    const std::uintmax_t r = scaled % 1024;
    if (2 * r > 1024 || (2 * r == 1024 && q % 2 == 1)) ++q;
    return static_cast<std::int64_t>(q);
}

std::string kb_text(std::int64_t tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// The LF after a CR is skipped, so the pair counts as one break and text already in this form
// comes out the same.
std::string to_crlf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string from_text_mode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += '\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

std::optional<std::string> read_text_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return bytes.str();
}

bool ends_in_json(const std::string& name) {
    if (name.size() < 5) return false;
    std::string tail = name.substr(name.size() - 5);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".json";
}

std::optional<TemplateItem> summarise(const fs::path& path, const std::string& file_name) {
    const auto bytes = read_text_file(path);
    if (!bytes || common::first_invalid_utf8(*bytes)) return std::nullopt;
    const std::string text = from_text_mode(*bytes);
    // The JSON parser would skip the mark and accept the file, so it is tested for here. rfind
    // with position 0 looks only at the start.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) return std::nullopt;  // a byte-order mark is no JSON
    if (common::nested_deeper_than(text)) return std::nullopt;
    common::json document;
    try {
        document = common::json::parse(text);
    } catch (const common::json::exception&) {
        return std::nullopt;
    }
    if (!document.is_object()) return std::nullopt;

    common::json entries = common::json::array();
    if (const auto found = document.find("entries"); found != document.end()) {
        const auto& value = *found;
        // {} and "" count as no entries, like a missing key, and the template is still listed with
        // a count of 0. null or a number drops the file.
        const bool empty_alike = (value.is_object() && value.empty()) || (value.is_string() && value.get<std::string>().empty());
        if (value.is_array()) {
            if (!std::all_of(value.begin(), value.end(), [](const common::json& e) { return e.is_object(); }))
                return std::nullopt;
            entries = value;
        } else if (!empty_alike) {
            return std::nullopt;
        }
    }

    // A vector keeps the kinds in order of first appearance; the stable sort preserves that among
    // equal counts, and the cut to four must come after it.
    std::vector<std::pair<std::string, std::int64_t>> kinds;
    for (const auto& entry : entries) {
        const std::string kind = entry_kind(entry);
        const auto seen = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == kind; });
        if (seen == kinds.end()) {
            kinds.emplace_back(kind, 1);
        } else {
            ++seen->second;
        }
    }
    std::stable_sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (kinds.size() > 4) kinds.resize(4);

    TemplateItem item;
    item.path = path;
    const auto name = document.find("name");
    // Taking off five characters relies on load_templates having passed the name through
    // ends_in_json. A "name" of null or "" still wins over the file name.
    item.name = name != document.end() ? *name : common::json(file_name.substr(0, file_name.size() - 5));
    item.creator = document.value("creator", common::json(""));
    item.description = document.value("description", common::json(""));
    item.count = static_cast<std::int64_t>(entries.size());
    // Measured after line breaks were reduced to LF, so a file with CR LF shows less than its size
    // on disk.
    item.kb_tenths = kb_tenths(text.size());
    item.top = std::move(kinds);
    return item;
}

}  // namespace

std::vector<TemplateItem> load_templates(const fs::path& folder) {
    std::error_code ec;
    // A missing folder leaves ec clear and ends here. If the check itself fails, ec is set and the
    // iterator below is left to report the failure.
    if (!fs::exists(folder, ec) && !ec) return {};
    std::vector<std::pair<std::string, fs::path>> names;
    fs::directory_iterator it(folder, ec);
    // A failed constructor or increment sets ec and ends the loop, so the one test after it covers
    // both; names gathered up to then are discarded.
    for (const fs::directory_iterator end{}; !ec && it != end; it.increment(ec)) {
        names.emplace_back(common::path_to_utf8(it->path().filename()), it->path());
    }
    if (ec) {
        // The system's text in UTF-8: a filesystem_error's what() has the ANSI code page's.
        throw std::runtime_error(common::path_to_utf8(folder) + ": " + platform::error_text(ec));
    }
    // UTF-8 byte order is code-point order.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TemplateItem> items;
    for (const auto& [name, path] : names) {
        if (!ends_in_json(name)) continue;
        if (auto item = summarise(folder / path.filename(), name)) items.push_back(std::move(*item));
    }
    return items;
}

// Works on code points, so one character gives one "_" however many bytes it has: "Base: A/B"
// becomes "Base_ A_B.json".
std::string template_file_name(const std::string& name) {
    const auto code_points = QString::fromStdString(name).toUcs4();
    std::u32string kept;
    for (const char32_t c : code_points) {
        const bool word = QChar::isLetterOrNumber(c) || c == U'_';
        kept += (word || c == U'-' || c == U'.' || c == U' ') ? c : U'_';
    }
    return QString::fromUcs4(kept.data(), static_cast<qsizetype>(kept.size())).toStdString() + ".json";
}

std::optional<template_export> read_export(const std::string& clipboard_text) {
    template_export out;
    if (common::nested_deeper_than(clipboard_text)) return std::nullopt;
    try {
        out.document = common::json::parse(clipboard_text);
    } catch (const common::json::exception&) {
        return std::nullopt;
    }
    if (!out.document.is_object()) return std::nullopt;
    const auto entries = out.document.find("entries");
    if (entries == out.document.end() || !entries->is_array() || entries->empty()) return std::nullopt;
    out.entries = entries->size();
    const auto name = out.document.find("name");
    // json_text lets a number serve as the name: 12 becomes "12". A name of blanks is truthy,
    // passes here and turns empty only in the trim, hence the second fallback. The document keeps
    // its own name.
    const std::string raw = (name != out.document.end() && common::truthy(*name)) ? json_text(*name) : "template";
    out.name = std::string(common::trim_unicode_white_space(raw));
    if (out.name.empty()) out.name = "template";
    out.file_name = template_file_name(out.name);
    return out;
}

bool shown_on_card(const common::json& value) { return common::truthy(value); }

std::string template_meta_line(const TemplateItem& item) {
    std::string meta = std::to_string(item.count) + " عنصر · " + kb_text(item.kb_tenths) + " كيلوبايت";
    if (shown_on_card(item.creator)) meta = "المنشئ: " + json_text(item.creator) + " · " + meta;
    return meta;
}

std::string template_kinds_line(const TemplateItem& item) {
    std::string line;
    for (const auto& [kind, count] : item.top) {
        // The separator goes before every kind but the first; no kinds give an empty line.
        if (!line.empty()) line += "، ";
        line += kind + " ×" + std::to_string(count);
    }
    return line;
}

}  // namespace launcher
