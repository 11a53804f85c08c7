/*
 * Builds the shared table of files to read and the outcome expected for each, along with the
 * helpers that create and clear them. A case's lay_out writes bytes, makes a folder, removes
 * permissions or does nothing at the given path. Callers run lay_out, read the file, then call
 * clear_case, which has to come before the next case because some cases lock the file or its
 * folder. Cases that depend on permissions are marked, and permission_bits_bind tells whether they
 * can work in this process.
 */
#include "common/testing/read_cases.hpp"

#include <fstream>
#include <random>
#include <system_error>

namespace common::testing {
namespace fs = std::filesystem;

namespace {

std::function<void(const fs::path&)> bytes(std::string text) {
    // The lambda owns the text, so a case can be laid out repeatedly.
    return [text = std::move(text)](const fs::path& path) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before a caller changes its permissions.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
}

void nothing(const fs::path&) {}

void folder(const fs::path& path) { fs::create_directories(path); }

void no_read_permission(const fs::path& path) {
    // The file is written first; once its permissions are gone it could not be opened for writing.
    bytes("{}")(path);
    fs::permissions(path, fs::perms::none, fs::perm_options::replace);
}

// The file is there, but its folder may not be searched.
void folder_without_access(const fs::path& path) {
    bytes("{}")(path);
    // This locks the whole parent folder, so a case needs a folder that nothing else is using.
    fs::permissions(path.parent_path(), fs::perms::none, fs::perm_options::replace);
}

read_case row(std::string name, std::function<void(const fs::path&)> lay_out, read_outcome json_space,
              read_outcome unicode_space, unreadable_cause cause = unreadable_cause::none, json document = nullptr) {
    read_case c;
    c.name = std::move(name);
    c.lay_out = std::move(lay_out);
    c.with_json_white_space = json_space;
    c.with_unicode_white_space = unicode_space;
    c.cause = cause;
    // A row without a document holds JSON null here, from the nullptr default.
    c.document = std::move(document);
    return c;
}

std::vector<read_case> make_cases() {
    using o = read_outcome;
    using u = unreadable_cause;
    std::vector<read_case> cases{
        row("missing", nothing, o::missing, o::missing),
        row("not examinable", folder_without_access, o::unreadable, o::unreadable, u::not_examinable),
        row("empty", bytes(""), o::blank, o::blank),
        row("JSON white space", bytes(" \r\n\t \n"), o::blank, o::blank),
        row("form feed and vertical tab", bytes("\f\v"), o::malformed, o::blank),
        row("no-break space", bytes("\xC2\xA0"), o::malformed, o::blank),
        row("U+3000, U+2028, U+0085", bytes("\xE3\x80\x80\xE2\x80\xA8\xC2\x85"), o::malformed, o::blank),
        row("no-break space before {}", bytes("\xC2\xA0{}"), o::malformed, o::document, u::none, json::object()),
        row("{} then a form feed", bytes("{}\f"), o::malformed, o::document, u::none, json::object()),
        row("byte-order mark", bytes("\xEF\xBB\xBF{}"), o::malformed, o::malformed),
        row("not UTF-8", bytes("{\"a\": \"\xFF\"}"), o::unreadable, o::unreadable, u::not_utf8),
        row("encoded surrogate", bytes("[\"\xED\xA0\x80\"]"), o::unreadable, o::unreadable, u::not_utf8),
        row("cut-off sequence", bytes("[\"\xC3\"]"), o::unreadable, o::unreadable, u::not_utf8),
        row("folder", folder, o::unreadable, o::unreadable, u::folder),
        row("unreadable", no_read_permission, o::unreadable, o::unreadable, u::open_failed),
        row("malformed", bytes("{\"a\": "), o::malformed, o::malformed),
        row("text after the value", bytes("{} []"), o::malformed, o::malformed),
        row("nested too deep", bytes(deeply_nested()), o::malformed, o::malformed),
        row("good", bytes(" {\"b\": 1, \"a\": [true, \"\xD9\x8A\"]}\r\n"), o::document, o::document, u::none,
            json{{"b", 1}, {"a", json::array({true, "\xD9\x8A"})}}),
    };
    // The rows are matched by name, so renaming either one means changing this line too; otherwise
    // the case would run, and fail, as root.
    for (auto& c : cases) c.needs_permission_bits = c.name == "not examinable" || c.name == "unreadable";
    return cases;
}

}  // namespace

std::string deeply_nested(std::size_t levels) {
    // With levels = 2 this gives {"a": [[]], "b": 0}. The outer object adds one level to the
    // count.
    return "{\"a\": " + std::string(levels, '[') + std::string(levels, ']') + ", \"b\": 0}";
}

const std::vector<read_case>& read_cases() {
    // Built on the first call and kept until the program ends, so references to the rows stay
    // valid.
    static const std::vector<read_case> cases = make_cases();
    return cases;
}

void clear_case(const fs::path& path) {
    std::error_code ec;
    // The parent comes first: while it may not be searched, nothing inside it can be reached.
    // Errors go to `ec`, so a path that was never created does not throw.
    if (path.has_parent_path()) fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

bool permission_bits_bind() {
    static const bool bind = [] {
        // The random part makes it unlikely that two test processes share one probe file.
        const fs::path probe = fs::temp_directory_path() / ("qv_permission_probe_" + std::to_string(std::random_device{}()));
        no_read_permission(probe);
        // The stream tests false when the open failed, which means that the permissions did stop
        // the read.
        const bool stopped = !std::ifstream(probe, std::ios::binary);
        clear_case(probe);
        return stopped;
    }();
    return bind;
}

}  // namespace common::testing
