/*
 * Reads JSON files into a read_result and writes JSON or plain text by swapping a finished
 * temporary file for the target. Reads and writes of one file share a mutex from lock_for, which
 * guards against threads of this process and not against other processes. Both writers follow
 * links with write_target, take that lock and then call write_locked, which expects it held and
 * must not take it again, as std::mutex is not recursive. Expected read failures come back as
 * outcomes, while failed writes throw write_error.
 */
#include "common/json_store.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/paths.hpp"
#include "common/text.hpp"
#include "common/unicode.hpp"
#include "platform/error_text.hpp"
#include "platform/files.hpp"

namespace common {
namespace fs = std::filesystem;

namespace {

// One in-process lock per file, so two writers of one file never interleave.
std::mutex& lock_for(const fs::path& path) {
    // Entries are never erased, so the returned reference stays valid after table_mutex is
    // released and other threads add files.
    static std::mutex table_mutex;
    static std::map<std::string, std::unique_ptr<std::mutex>> table;
    std::error_code ec;
    // Resolves links and accepts a file that does not exist yet, so a read through a link and a
    // write to its target get the same mutex.
    fs::path key = fs::weakly_canonical(path, ec);
    if (ec) key = fs::absolute(path, ec);
    std::lock_guard guard(table_mutex);
    auto& slot = table[path_to_utf8(key.lexically_normal())];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

// `depth` is the level of the value itself, and the caller has already written the padding before
// it. With "\n" as eol, {"a":[1]} becomes "{", then "a": [ after 4 spaces, 1 after 8, "]" after 4,
// and "}" at the margin.
void append_indented(std::string& out, const json& v, int depth, const std::string& eol) {
    using value_t = json::value_t;
    const std::string pad(static_cast<std::size_t>(depth + 1) * 4, ' ');
    const std::string close_pad(static_cast<std::size_t>(depth) * 4, ' ');
    switch (v.type()) {
        case value_t::array: {
            // Without this case an empty array would come out as two brackets with a blank line
            // between them.
            if (v.empty()) {
                out += "[]";
                return;
            }
            out += "[" + eol;
            bool first = true;
            for (const auto& item : v) {
                if (!first) out += "," + eol;
                first = false;
                out += pad;
                append_indented(out, item, depth + 1, eol);
            }
            out += eol + close_pad + "]";
            return;
        }
        case value_t::object: {
            if (v.empty()) {
                out += "{}";
                return;
            }
            out += "{" + eol;
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (!first) out += "," + eol;
                first = false;
                out += pad + json_string_literal(key) + ": ";
                append_indented(out, item, depth + 1, eol);
            }
            out += eol + close_pad + "}";
            return;
        }
        default:
            // Scalars take the one-line form. compact_json throws std::domain_error for NaN or
            // infinity, which format_json rules out beforehand.
            out += compact_json(v);
    }
}

}  // namespace

// Integers, strings, booleans and null are finite by nature, so floats alone are tested; iterating
// an object visits its values.
bool holds_non_finite(const json& value) {
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& item : value) {
            if (holds_non_finite(item)) return true;
        }
    }
    return false;
}

// With levels = 2, "[[1],[2]]" reaches depth 2 twice and gives false, while "[[[" gives true at
// its third bracket without reading further.
bool nested_deeper_than(std::string_view text, std::size_t levels) {
    std::size_t depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so in "a\"[" the escaped quote does not
            // end the string and the bracket is not counted.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > levels) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth > 0 test keeps a stray closing bracket from wrapping the unsigned count,
            // since the text need not be JSON.
            --depth;
        }
    }
    return false;
}

namespace {

read_result unreadable(const fs::path& path, unreadable_cause cause, const std::string& reason,
                       const std::string& system_reason = {}) {
    read_result result;
    result.outcome = read_outcome::unreadable;
    result.cause = cause;
    result.system_reason = system_reason;
    result.error = path_to_utf8(path) + ": " + reason + (system_reason.empty() ? "" : ": " + system_reason);
    return result;
}

read_result malformed(const fs::path& path, malformed_cause cause, const std::string& reason) {
    read_result result;
    result.outcome = read_outcome::malformed;
    result.malformation = cause;
    result.error = path_to_utf8(path) + ": " + reason;
    return result;
}

// The line and character (from 1) of the byte at `offset` of the text.
void place_of(std::string_view text, std::size_t offset, read_result& result) {
    offset = std::min(offset, text.size());
    result.line = 1;
    result.column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++result.line;
            result.column = 1;
        } else if ((byte & 0xC0) != 0x80) {
            ++result.column;
        }
    }
}

std::string_view trim_json_white_space(std::string_view text) {
    constexpr std::string_view json_space = " \t\n\r";
    const auto begin = text.find_first_not_of(json_space);
    if (begin == std::string_view::npos) return {};
    return text.substr(begin, text.find_last_not_of(json_space) - begin + 1);
}

}  // namespace

read_result read_json(const fs::path& path, white_space trimmed) {
    // Held until the function returns, so a writer in this process cannot replace the file while
    // it is open here.
    std::lock_guard guard(lock_for(path));
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // Tested before ec, because a missing file can set an error code as well and would then be
    // reported as not_examinable. The status follows links, so a link to nothing counts as
    // missing.
    if (status.type() == fs::file_type::not_found) return {};
    if (ec) {
        return unreadable(path, unreadable_cause::not_examinable, "the path cannot be examined", platform::error_text(ec));
    }
    if (fs::is_directory(status)) return unreadable(path, unreadable_cause::folder, "this is a folder, not a file");

    // Cleared so that a code left by an earlier call is not taken for the reason of this failure;
    // if it stays 0, no system reason is given.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int code = errno;
        return unreadable(path, unreadable_cause::open_failed, "the file cannot be opened for reading",
                          code != 0 ? platform::error_text(std::error_code(code, std::generic_category())) : std::string());
    }
    std::string text;
    // Read in pieces of 65536 bytes. The last, short read sets the stream's fail state yet still
    // delivers bytes, so the loop goes by gcount().
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk), in.gcount() > 0) text.append(chunk, static_cast<std::size_t>(in.gcount()));
    // The fail bit is set at every normal end of file, so bad() alone marks a real read error.
    if (in.bad()) return unreadable(path, unreadable_cause::read_failed, "reading the file failed");

    // Must come before the trimming, as trim_unicode_white_space requires valid UTF-8.
    if (const auto at = first_invalid_utf8(text)) {
        read_result result = unreadable(path, unreadable_cause::not_utf8,
                                        "the bytes are not valid UTF-8 (first bad byte at offset " + std::to_string(*at) + ")");
        result.bad_byte = *at;
        return result;
    }
    // A view into `text`, not a copy; the distance between the two data pointers later turns
    // parser offsets into file offsets.
    const std::string_view body =
        trimmed == white_space::unicode ? trim_unicode_white_space(text) : trim_json_white_space(text);
    if (body.empty()) {
        read_result result;
        result.outcome = read_outcome::blank;
        return result;
    }
    // The mark is not white space, so it survives either trimming, and the parser would skip it
    // silently and accept the file.
    if (body.starts_with("\xEF\xBB\xBF")) {
        return malformed(path, malformed_cause::byte_order_mark, "the file starts with a UTF-8 byte-order mark, which JSON does not allow");
    }
    // Runs before the parse, so a text that is both too deep and broken is reported as too_deep.
    if (nested_deeper_than(body)) {
        return malformed(path, malformed_cause::too_deep, "arrays and objects are nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels");
    }
    try {
        read_result result;
        result.document = json::parse(body);
        result.outcome = read_outcome::document;
        return result;
    } catch (const json::parse_error& e) {
        // The parser counts from the trimmed text; the place is given in the file as it is.
        const std::size_t before = static_cast<std::size_t>(body.data() - text.data());
        // The parser counts bytes from 1 and counts the end of the text as one more. "[1,2" has 4
        // bytes and fails at byte 5, so it is cut_short; "{} x" fails at byte 4 of 4, so it is
        // not_json.
        const bool short_text = e.byte > body.size();
        read_result result = malformed(path, short_text ? malformed_cause::cut_short : malformed_cause::not_json, e.what());
        // Turns the count from 1 into an offset from 0; the test for 0 keeps the subtraction from
        // wrapping.
        place_of(text, before + (e.byte > 0 ? e.byte - 1 : 0), result);
        return result;
    } catch (const json::exception& e) {
        // Errors other than syntax, such as a number too large for a double, carry no position, so
        // line and column stay 0.
        return malformed(path, malformed_cause::not_json, e.what());
    }
}

std::string format_json(const json& document, const std::string& line_ending) {
    // Checked up front so that callers get write_error and not the std::domain_error of
    // compact_json.
    if (holds_non_finite(document)) throw write_error("NaN and infinity cannot be written as JSON");
    std::string out;
    append_indented(out, document, 0, line_ending);
    return out;
}

namespace {

// Where a write lands: a symbolic link is followed to the file it names, so the link stays.
fs::path write_target(const fs::path& path) {
    fs::path at = path;
    // The limit ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A path where nothing stands yet is no link either, so a new file, or the absent target
        // of a link, is returned as the place to write.
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) throw write_error(path_to_utf8(path) + ": the symbolic link cannot be read: " + platform::error_text(ec));
        // A relative link counts from the folder that holds it, not from the working directory:
        // "sub/link" naming "../f" gives "sub/../f".
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    throw write_error(path_to_utf8(path) + ": too many symbolic links");
}

// ".<name>.<writer's process id>.<count>.tmp"; the id tells a live writer's file from a leftover.
std::string temp_prefix(const fs::path& target) { return "." + path_to_utf8(target.filename()) + "."; }

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// `target` points into the name that was parsed, so it is valid only as long as that string is.
struct temporary_name {
    std::string_view target;  // the file name it was to replace
    std::uint64_t writer = 0;
};

// ".<target>.<pid>.<count>.tmp", read from the end, so a target may hold dots and digits.
std::optional<temporary_name> read_temporary_name(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(".tmp")) return std::nullopt;
    // ".a.json.1234.0.tmp" leaves "a.json.1234.0", which splits into count 0, writer 1234 and
    // target "a.json". For a bare ".tmp" the length wraps to npos, "tmp" remains, and the missing
    // dot rejects it.
    std::string_view rest = name.substr(1, name.size() - 5);
    const auto count_dot = rest.rfind('.');
    if (count_dot == std::string_view::npos || !all_digits(rest.substr(count_dot + 1))) return std::nullopt;
    rest = rest.substr(0, count_dot);
    const auto pid_dot = rest.rfind('.');
    if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
    const std::string_view pid = rest.substr(pid_dot + 1);
    // Ten digits hold every 32-bit process id and keep std::stoull from overflowing.
    if (!all_digits(pid) || pid.size() > 10) return std::nullopt;
    return temporary_name{rest.substr(0, pid_dot), std::stoull(std::string(pid))};
}

// Removes the temporary files in the folder whose writer is gone: of `target` alone when one
// is named. This process's files are writes in progress unless `own_writes_done`.
void remove_left_over(const fs::path& folder, const std::optional<std::string>& target, bool own_writes_done) {
    const std::uint32_t self = platform::current_process_id();
    std::error_code ec;
    // A folder that is missing or cannot be listed ends the loop through ec without throwing, so
    // clean-up never stops a write.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        const auto temporary = read_temporary_name(name);
        if (!temporary || (target && temporary->target != *target)) continue;
        const std::uint64_t writer = temporary->writer;
        // A number above UINT32_MAX, say 9999999999, can be no process id and counts as gone;
        // testing it first keeps the cast from cutting it down to the id of some other process.
        const bool left_over = writer == self ? own_writes_done
                                              : writer > UINT32_MAX ||
                                                    !platform::process_running(static_cast<std::uint32_t>(writer));
        if (left_over) {
            std::error_code ignore;
            fs::remove(it->path(), ignore);
        }
    }
}

// The caller holds the target's lock, so a file of this process for it is no write in progress.
void remove_leftovers(const fs::path& folder, const fs::path& target) {
    remove_left_over(folder, path_to_utf8(target.filename()), true);
}

// The system's reason for the last failed file call, when it left one.
std::string reason_of(int code) {
    return code != 0 ? ": " + platform::error_text(std::error_code(code, std::generic_category())) : std::string();
}

void write_locked(const fs::path& target, const std::string& text, bool owner_only) {
    // Writers of different files hold different locks and may run at once, so the count is atomic.
    static std::atomic<unsigned> counter{0};
    // A bare file name has an empty parent path, which could be neither listed nor flushed.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    remove_leftovers(folder, target);
    const fs::path temp = folder / path_from_utf8(temp_prefix(target) + std::to_string(platform::current_process_id()) + "." +
                                                   std::to_string(counter++) + ".tmp");
    // Does not return: it removes the temporary file and throws. The stream must be closed first,
    // since Windows does not delete a file that is held open this way.
    const auto fail = [&](const std::string& why) {
        std::error_code ignore;
        fs::remove(temp, ignore);
        throw write_error(path_to_utf8(target) + ": " + why);
    };
    {
        errno = 0;
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            const int code = errno;
            throw write_error(path_to_utf8(target) + ": cannot create the temporary file " + path_to_utf8(temp) +
                              reason_of(code));
        }
        // Before any byte is in it: the replacement keeps the access the file had, and a file
        // that holds secrets is owner-only whatever it had, or is not written at all.
        std::string refused;
        std::error_code ec;
        if (fs::is_regular_file(target, ec)) {
            if (const auto kept = platform::copy_access(target, temp)) {
                refused = "its access rights cannot be kept: " + platform::error_text(kept);
            }
        }
        if (refused.empty() && owner_only) {
            if (const auto denied = platform::restrict_to_owner(temp)) {
                refused = "the file cannot be made readable by its owner alone: " + platform::error_text(denied);
            }
        }
        if (refused.empty()) {
            errno = 0;
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Pushes buffered bytes out now, so that a full disk shows in the stream's state
            // before the check below.
            out.flush();
            if (!out) refused = "writing the temporary file failed" + reason_of(errno);
        }
        if (!refused.empty()) {
            out.close();
            fail(refused);
        }
    }
    // The stream was closed at the end of the block above. The bytes must be on disk before the
    // rename, or a power loss could leave the target's name on incomplete content.
    if (const auto unsynced = platform::flush_to_disk(temp)) {
        fail("flushing the temporary file failed: " + platform::error_text(unsynced));
    }
    if (const auto replaced = platform::replace_file(temp, target)) {
        fail("replacing the file failed: " + platform::error_text(replaced));
    }
    // The rename is a change to the folder, so the folder is flushed too. The temporary name is
    // gone by now, hence a plain throw and not fail().
    if (const auto unsynced = platform::flush_to_disk(folder)) {
        throw write_error(path_to_utf8(target) + ": flushing its folder after the rename failed: " + platform::error_text(unsynced));
    }
}

}  // namespace

void remove_leftover_temporaries(const fs::path& folder, bool own_writes_done) {
    remove_left_over(folder, std::nullopt, own_writes_done);
}

void write_text_atomically(const fs::path& path, const std::string& text, bool owner_only) {
    // Links are resolved before locking, so the lock belongs to the file that is really replaced.
    const fs::path target = write_target(path);
    std::lock_guard guard(lock_for(target));
    write_locked(target, text, owner_only);
}

void write_json(const fs::path& path, const json& document, const write_options& options) {
    // Formatting comes first, so a document that cannot be written throws before the lock is taken
    // or the disk is touched.
    const std::string text = format_json(document, options.line_ending);
    const fs::path target = write_target(path);
    std::lock_guard guard(lock_for(target));
    write_locked(target, text, options.owner_only);
}

}  // namespace common
