#pragma once
// ZIP archives written in the test with libzip: members in the order given.
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace launcher_test {

using zip_members = std::vector<std::pair<std::string, std::string>>;  // name, bytes; a name ending in "/" is a folder

inline bool make_zip(const std::filesystem::path& path, const zip_members& members) {
    int code = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) return false;
    for (const auto& [name, bytes] : members) {
        if (!name.empty() && name.back() == '/') {
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // libzip reads the buffer when the archive is closed: the members outlive that.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

}  // namespace launcher_test
