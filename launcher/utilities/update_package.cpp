#include "utilities/update_package.hpp"

#include <fstream>
#include <memory>

#include <zip.h>

#include <QString>

#include "common/paths.hpp"

namespace launcher {

namespace {

struct archive_closer {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using archive_handle = std::unique_ptr<zip_t, archive_closer>;

struct member_closer {
    void operator()(zip_file_t* member) const { zip_fclose(member); }
};

archive_handle open_archive(const std::filesystem::path& path) {
    int code = 0;
    zip_t* archive = zip_open(common::path_to_utf8(path).c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw update_package_error(text);
    }
    return archive_handle(archive);
}

std::vector<std::string> names_of(zip_t* archive) {
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (name == nullptr) throw update_package_error(zip_strerror(archive));
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

std::optional<std::size_t> find_installer_member(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString lower = QString::fromStdString(names[i]).toLower();
        if (lower.endsWith(QStringLiteral(".exe")) && lower.contains(QStringLiteral("setup"))) return i;
    }
    return std::nullopt;
}

std::string installer_file_name(const std::string& member) {
    const std::size_t cut = member.find_last_of("/\\");
    std::string base = cut == std::string::npos ? member : member.substr(cut + 1);
    bool refused = base.empty() || base == "." || base == "..";
    for (const unsigned char c : base) refused = refused || c < 0x20 || c == 0x7f || c == ':';
    if (refused) throw update_package_error("refused installer name: " + member);
    return base;
}

std::vector<std::string> archive_member_names(const std::filesystem::path& archive) {
    return names_of(open_archive(archive).get());
}

std::optional<std::filesystem::path> extract_installer(const std::filesystem::path& archive,
                                                       const std::filesystem::path& folder) {
    const archive_handle zip = open_archive(archive);
    const auto names = names_of(zip.get());
    const auto index = find_installer_member(names);
    if (!index) return std::nullopt;
    const std::string name = installer_file_name(names[*index]);
    const std::filesystem::path target = folder / common::path_from_utf8(name);

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip.get(), *index, 0, &stat) != 0) throw update_package_error(zip_strerror(zip.get()));
    std::unique_ptr<zip_file_t, member_closer> member(zip_fopen_index(zip.get(), *index, 0));
    if (!member) throw update_package_error(zip_strerror(zip.get()));
    // The installer is read whole, then written.
    std::string bytes;
    if (stat.valid & ZIP_STAT_SIZE) bytes.reserve(static_cast<std::size_t>(stat.size));
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
        if (n < 0) throw update_package_error(zip_file_strerror(member.get()));
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    member.reset();
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw update_package_error("cannot write " + common::path_to_utf8(target));
    return target;
}

}  // namespace launcher
