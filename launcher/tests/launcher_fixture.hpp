#pragma once
// A fresh installation folder in the temporary folder, laid out as the launcher expects, a
// fresh fake desktop, and the palette as it is before the theme step.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QString>

#include "constants/folder_layout.hpp"
#include "constants/palette.hpp"
#include "platform/fake.hpp"
#include "toolkit_windows.hpp"

namespace launcher_test {

namespace fs = std::filesystem;

class installation : public ::testing::Test {
protected:
    void SetUp() override {
        desk = &platform::fake::install();
        place_toolkit_windows(*desk);
        root = fs::temp_directory_path() / ("qv_launcher_" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "bot" / "json_files");
        fs::create_directories(root / "tmp");
        launcher::set_layout(launcher::make_folder_layout(root, root / "tmp"));
        launcher::testing::unsettle_theme();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    const launcher::folder_layout& paths() const { return launcher::layout(); }

    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // What the main engine's image folder of a size holds.
    enum class icons { missing, empty, other_files, png };
    void lay_icons(const std::string& key, icons what) const {
        const fs::path folder = paths().DUDEZ_DIR / "assets" / ("icons" + key);
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (what == icons::missing) return;
        fs::create_directories(folder);
        if (what == icons::other_files) {
            write(folder / "notes.txt", "not an image");
            fs::create_directories(folder / "old.png");  // a folder, not an image
        }
        if (what == icons::png) write(folder / "inventory.png", "\x89PNG");
    }

    platform::fake::desktop* desk = nullptr;
    fs::path root;
};

// Runs the toolkit's events until the condition holds, for what a thread or a queued post does
// in real time; false once the limit has passed.
inline bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A toast's text as its reader reads it: the no-break spaces that hold a bracketed group together
// read as spaces, and the break chances after a long path's separators are not there at all.
inline QString as_read(QString shown) { return shown.replace(QChar(0x00A0), QChar(' ')).remove(QChar(0x200B)); }

}  // namespace launcher_test
