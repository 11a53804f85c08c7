#include "window/engine_output.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <QRegularExpression>

#include "common/json_store.hpp"
#include "platform/engine_spawn.hpp"

namespace launcher {

std::vector<QString> line_splitter::feed(std::string_view bytes) {
    std::vector<QString> lines;
    const auto deliver = [&] {
        pending_.push_back('\n');
        lines.push_back(QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size())));
        pending_.clear();
    };
    for (const char c : bytes) {
        if (carriage_return_) {
            carriage_return_ = false;
            deliver();
            if (c == '\n') continue;  // the carriage return's own line feed
        }
        if (c == '\r') {
            carriage_return_ = true;
        } else if (c == '\n') {
            deliver();
        } else {
            pending_.push_back(c);
        }
    }
    return lines;
}

std::optional<QString> line_splitter::finish() {
    if (carriage_return_) {
        carriage_return_ = false;
        pending_.push_back('\n');
    }
    if (pending_.empty()) return std::nullopt;
    QString last = QString::fromUtf8(pending_.data(), static_cast<qsizetype>(pending_.size()));
    pending_.clear();
    return last;
}

std::optional<engine_line> classify_engine_line(const QString& line) {
    static const QString prefix = QStringLiteral("STATUS_JSON:");
    const QString stripped = line.trimmed();
    if (!stripped.startsWith(prefix)) return engine_line{false, line, {}};
    const QByteArray rest = stripped.mid(prefix.size()).toUtf8();
    if (common::nested_deeper_than(std::string_view(rest.constData(), static_cast<std::size_t>(rest.size())))) {
        return std::nullopt;
    }
    try {
        return engine_line{true, {}, common::json::parse(rest.constData(), rest.constData() + rest.size())};
    } catch (const common::json::exception&) {
        return std::nullopt;
    }
}

bool read_engine_output(platform::piped_child& child, const std::function<bool(engine_line)>& hand_on) {
    line_splitter splitter;
    const auto hand_on_line = [&](const QString& line) {
        auto kind = classify_engine_line(line);
        return !kind || hand_on(std::move(*kind));
    };
    char buffer[4096];
    for (;;) {
        const long n = child.read(buffer, sizeof buffer);
        if (n < 0) return false;
        if (n == 0) break;
        for (const auto& line : splitter.feed(std::string_view(buffer, static_cast<std::size_t>(n)))) {
            if (!hand_on_line(line)) return false;
        }
    }
    if (const auto last = splitter.finish()) {
        if (!hand_on_line(*last)) return false;
    }
    return true;
}

std::vector<QString> take_alerting_records(std::string& partial, std::string_view bytes) {
    static const QRegularExpression record_start(QStringLiteral(R"(^\d{2}:\d{2}:\d{2}\s*-\s*\w+\s*-)"));
    static const QRegularExpression alerting(
        QStringLiteral(R"(^\d{2}:\d{2}:\d{2}\s*-\s*(?:ERROR|WARNING|CRITICAL)\s*-\s*\w+\s*-\s*(.+)$)"),
        QRegularExpression::UseUnicodePropertiesOption);
    partial.append(bytes);
    const std::size_t complete = partial.rfind('\n');
    if (complete == std::string::npos) return {};
    const QString text = QString::fromUtf8(partial.data(), static_cast<qsizetype>(complete));
    partial.erase(0, complete + 1);

    std::vector<QString> records;
    bool in_alerting = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (record_start.match(line.trimmed()).hasMatch()) {
            in_alerting = alerting.match(line.trimmed()).hasMatch();
            if (in_alerting) records.push_back(line + QLatin1Char('\n'));
        } else if (in_alerting) {
            records.back() += line + QLatin1Char('\n');
        }
    }
    return records;
}

namespace {

// Enough of a record's text (its time of day and message) that a new log never holds the same
// bytes at the same place.
constexpr std::uintmax_t seen_bytes = 256;

void keep_last(std::string& seen, std::string_view bytes) {
    seen.append(bytes);
    if (seen.size() > seen_bytes) seen.erase(0, seen.size() - seen_bytes);
}

}  // namespace

log_mark log_end(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::uintmax_t from = size - std::min(size, seen_bytes);
    in.seekg(static_cast<std::streamoff>(from));
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    if (!in) return {};  // changed under the read: read as new next time
    return {size, std::move(tail)};
}

std::optional<log_gain> read_log_gain(const std::filesystem::path& file, log_mark& mark) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;  // an error here reads as missing too
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const auto read_from = [&](std::uintmax_t at) -> std::optional<std::string> {
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        if (!in) return std::nullopt;
        std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
        if (in.bad()) return std::nullopt;
        return bytes;
    };
    log_gain gain;
    const std::uintmax_t seen = mark.seen.size();
    if (size >= mark.offset && mark.offset >= seen) {
        auto bytes = read_from(mark.offset - seen);
        if (!bytes) return std::nullopt;
        if (bytes->size() >= seen && bytes->compare(0, static_cast<std::size_t>(seen), mark.seen) == 0) {
            gain.bytes = bytes->substr(static_cast<std::size_t>(seen));
        } else {
            gain.new_log = true;
        }
    } else {
        gain.new_log = true;
    }
    if (gain.new_log) {
        auto bytes = read_from(0);
        if (!bytes) return std::nullopt;
        gain.bytes = std::move(*bytes);
        mark = {};
    }
    mark.offset += gain.bytes.size();
    keep_last(mark.seen, gain.bytes);
    return gain;
}

}  // namespace launcher
