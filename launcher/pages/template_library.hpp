#pragma once
// The library of the game's building-template exports: one file per export in TEMPLATES_DIR,
// holding the clipboard text of the game's EXPORT as it was. Listing, naming and the card
// texts; no widgets.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/json_store.hpp"

namespace launcher {

struct TemplateItem {
    std::filesystem::path path;
    common::json name;         // the file's "name" whenever the key is there, else the file name
    common::json creator;      // "" when absent
    common::json description;  // "" when absent
    std::int64_t count = 0;    // elements of "entries"
    std::int64_t kb_tenths = 0;  // size in tenths of a kilobyte, halves to even
    std::vector<std::pair<std::string, std::int64_t>> top;  // at most four kinds, most frequent first
};

// A JSON value as text: a text as it is, numbers in their ordinary form (floats in the
// shortest form that reads back), True/False, None, lists and objects as one-line JSON.
std::string json_text(const common::json& value);

// The kind of one entry of "entries": the last path part of its "structure" before the first
// ".", without "Structure_", "_" as blanks; "?" without a structure.
std::string entry_kind(const common::json& entry);

// Tenths of a kilobyte of so many bytes, rounded to the nearest tenth, halves to even.
std::int64_t kb_tenths(std::uintmax_t bytes);
// "0.2", "12.0".
std::string kb_text(std::int64_t tenths);

// The text as text mode writes it: every line break (LF, CR LF, lone CR) as CR LF.
std::string to_crlf(const std::string& text);
// The text as text mode reads it: CR LF and lone CR as LF.
std::string from_text_mode(const std::string& text);

// Every file of the folder whose lower-cased name ends in ".json", in code-point order of the
// names; files that cannot be read, are not UTF-8, are not a JSON object (a byte-order mark
// included) or whose "entries" is not a list of objects are left out. A missing folder gives
// nothing; any other failure to list the folder throws std::runtime_error with the folder and why.
std::vector<TemplateItem> load_templates(const std::filesystem::path& folder);

// What an export on the clipboard is stored as.
struct template_export {
    common::json document;
    std::string name;       // trimmed, "template" when absent, falsy or blank
    std::string file_name;  // the name with every character outside letters, numbers, "_-. " as "_", + ".json"
    std::size_t entries = 0;
};
// Empty when the text is not a JSON object with a non-empty list as "entries".
std::optional<template_export> read_export(const std::string& clipboard_text);
std::string template_file_name(const std::string& name);

// Card texts.
std::string template_meta_line(const TemplateItem& item);   // [المنشئ: c · ]N عنصر · K كيلوبايت
std::string template_kinds_line(const TemplateItem& item);  // Wall ×2، Floor ×1
// The card's emptiness test of creator, description and top.
bool shown_on_card(const common::json& value);

}  // namespace launcher
