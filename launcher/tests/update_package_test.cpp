// The update archive: the download to a file against a loopback server, and the installer
// taken out of a ZIP archive made in the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "loopback_http.hpp"
#include "utilities/update_download.hpp"
#include "utilities/update_package.hpp"
#include "zip_maker.hpp"

namespace {

namespace fs = std::filesystem;
using launcher_test::http_reply;
using launcher_test::loopback_http;
using launcher_test::ok_reply;

class UpdateArchive : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qv_update_archive_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

TEST_F(UpdateArchive, TheInstallerIsTheFirstExeMemberNamingSetup) {
    struct pick_case {
        std::vector<std::string> names;
        std::optional<std::size_t> index;
    };
    const std::vector<pick_case> cases{
        {{"readme.txt", "Tools/MySetup.EXE"}, 1},
        {{"setup/app.exe"}, 0},  // its folder names setup
        {{"readme-setup.txt", "app.exe"}, std::nullopt},
        {{"docs/", "a/setup1.exe", "b/setup2.exe"}, 1},
        {{"SETUP.EXE.txt", "setup.exe.bak"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.empty() ? std::string("(empty)") : c.names.back());
        EXPECT_EQ(launcher::find_installer_member(c.names), c.index);
    }
}

TEST_F(UpdateArchive, TheInstallerKeepsItsBaseNameAndNoNameLeavesTheFolder) {
    EXPECT_EQ(launcher::installer_file_name("Tools/MySetup.EXE"), "MySetup.EXE");
    EXPECT_EQ(launcher::installer_file_name("setup\\nested/app.exe"), "app.exe");
    EXPECT_EQ(launcher::installer_file_name("setup.exe"), "setup.exe");
    for (const std::string& refused : std::vector<std::string>{"setup/", "setup/..", "C:setup.exe", "a/set\nup.exe"}) {
        SCOPED_TRACE(refused);
        EXPECT_THROW(launcher::installer_file_name(refused), launcher::update_package_error);
    }
}

TEST_F(UpdateArchive, TheInstallerIsWrittenWholeUnderItsBaseName) {
    struct extract_case {
        launcher_test::zip_members members;
        std::string file;  // empty: none matches
        std::string bytes;
    };
    const std::string big(300000, 'x');
    const std::vector<extract_case> cases{
        {{{"readme-setup.txt", "no"}, {"Tools/MySetup.EXE", "MZ one"}}, "MySetup.EXE", "MZ one"},
        {{{"setup/", ""}, {"setup/app.exe", big}}, "app.exe", big},
        {{{"first/setup-a.exe", "A"}, {"setup-b.exe", "B"}}, "setup-a.exe", "A"},
        {{{"readme-setup.txt", "no"}, {"app.exe", "MZ"}}, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path archive = dir / ("case" + std::to_string(n++) + ".zip");
        ASSERT_TRUE(launcher_test::make_zip(archive, c.members));
        const auto written = launcher::extract_installer(archive, dir);
        if (c.file.empty()) {
            EXPECT_FALSE(written.has_value());
            continue;
        }
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, dir / c.file);
        EXPECT_EQ(read(*written), c.bytes);
    }
    // A file of that name is replaced.
    std::ofstream(dir / "MySetup.EXE") << "an older installer, much longer than the new one";
    ASSERT_TRUE(launcher_test::make_zip(dir / "again.zip", {{"Tools/MySetup.EXE", "new"}}));
    ASSERT_TRUE(launcher::extract_installer(dir / "again.zip", dir).has_value());
    EXPECT_EQ(read(dir / "MySetup.EXE"), "new");
}

TEST_F(UpdateArchive, ADamagedArchiveIsAnErrorThatSaysSo) {
    std::ofstream(dir / "broken.zip") << "this is no zip archive at all";
    try {
        launcher::extract_installer(dir / "broken.zip", dir);
        ADD_FAILURE() << "no error";
    } catch (const launcher::update_package_error& e) {
        EXPECT_NE(std::string(e.what()), "");
    }
    EXPECT_THROW(launcher::extract_installer(dir / "missing.zip", dir), launcher::update_package_error);
}

TEST_F(UpdateArchive, TheDownloadAsksForTheServersOwnBytesAndCountsThem) {
    const std::string body(600000, 'z');  // three reads and a bit
    loopback_http server(ok_reply(body));
    std::vector<int> seen;
    const auto got = launcher::download_update_archive(server.url(), dir / "update.zip",
                                                       [&](int pct) { seen.push_back(pct); });
    EXPECT_EQ(got.total, 600000);
    EXPECT_EQ(got.done, 600000);
    EXPECT_TRUE(got.complete());
    EXPECT_EQ(read(dir / "update.zip"), body);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);  // only changes are told
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("GET /update.zip HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("User-Agent: TORVANEKBOT/1.0.7\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("Accept-Encoding: identity\r\n"), std::string::npos);
    EXPECT_EQ(requests[0].find("Cache-Control"), std::string::npos);
}

TEST_F(UpdateArchive, WithoutALengthTheProgressStaysAtNoughtAndTheBodyIsWhole) {
    loopback_http server(ok_reply(std::string(700000, 'q'), false));
    std::vector<int> seen;
    const auto got = launcher::download_update_archive(server.url(), dir / "update.zip",
                                                       [&](int pct) { seen.push_back(pct); });
    EXPECT_EQ(got.total, 0);
    EXPECT_EQ(got.done, 700000);
    EXPECT_TRUE(got.complete());
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST_F(UpdateArchive, ABodyShorterThanItsLengthIsAnIncompleteOutcome) {
    http_reply reply = ok_reply("short");
    reply.head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1000";
    loopback_http server(reply);
    const auto got = launcher::download_update_archive(server.url(), dir / "update.zip", [](int) {});
    EXPECT_EQ(got.total, 1000);
    EXPECT_EQ(got.done, 5);
    EXPECT_FALSE(got.complete());
}

TEST_F(UpdateArchive, FailuresOfTheExchangeAreErrorsWithTheirText) {
    // An error status writes nothing; the old archive stays.
    std::ofstream(dir / "update.zip") << "old";
    http_reply missing;
    missing.head = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close";
    missing.body = "not found";
    {
        loopback_http server(missing);
        EXPECT_THROW(launcher::download_update_archive(server.url(), dir / "update.zip", [](int) {}),
                     launcher::update_download_error);
    }
    EXPECT_EQ(read(dir / "update.zip"), "old");
    // A stalled transfer ends at the inactivity time-out.
    http_reply stalled = ok_reply("partial");
    stalled.head = "HTTP/1.1 200 OK\r\nContent-Length: 100000";
    stalled.stall = true;
    {
        loopback_http server(stalled);
        EXPECT_THROW(launcher::download_update_archive(server.url(), dir / "update.zip", [](int) {}, 300),
                     launcher::update_download_error);
    }
    // A length that is no number.
    http_reply garbled = ok_reply("abc");
    garbled.head = "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\nConnection: close";
    {
        loopback_http server(garbled);
        EXPECT_THROW(launcher::download_update_archive(server.url(), dir / "update.zip", [](int) {}),
                     launcher::update_download_error);
    }
    EXPECT_THROW(launcher::download_update_archive("", dir / "update.zip", [](int) {}), launcher::update_download_error);
    // Nothing listens on the port of a server that is gone.
    std::string gone_url;
    {
        loopback_http server(ok_reply("x"));
        gone_url = server.url();
    }
    EXPECT_THROW(launcher::download_update_archive(gone_url, dir / "update.zip", [](int) {}),
                 launcher::update_download_error);
}

TEST_F(UpdateArchive, TheDeclaredLengthIsDecimalDigitsOnly) {
    EXPECT_EQ(launcher::declared_length(""), 0);
    EXPECT_EQ(launcher::declared_length(" 42 "), 42);
    EXPECT_THROW(launcher::declared_length("-1"), launcher::update_download_error);
    EXPECT_THROW(launcher::declared_length("99999999999999999999999"), launcher::update_download_error);
}

}  // namespace
