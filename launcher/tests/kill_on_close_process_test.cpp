// Real processes: this test program, started again as a stand-in launcher, makes the group
// and starts an engine in it the way the engine supervision does; killing the stand-in must
// end the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <QCoreApplication>
#include <QProcess>

#include "platform/backend.hpp"
#include "platform/clock.hpp"
#include "platform/engine_spawn.hpp"
#include "utilities/kill_on_close.hpp"

namespace {

constexpr const char* stand_in_variable = "QV_STAND_IN_LAUNCHER";

// Reads the process state from Linux's /proc; a missing entry means that the process is gone.
bool ended(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    // The command name stands in parentheses and may itself contain one, so the search runs from
    // the end. The state letter is two places further: in "1234 (sleep) Z" the parenthesis is at
    // 11 and the letter at 13.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';  // a zombie has ended
}

TEST(KillOnCloseStandIn, StartsAnEngineAndWaits) {
    if (!qEnvironmentVariableIsSet(stand_in_variable)) GTEST_SKIP() << "runs only as the stand-in launcher";
    platform::install(platform::make_default_backend());
    const auto job = launcher::create_kill_on_close_job();
    // The engine's own spawn: a member of the group from its first instruction.
    const auto engine = platform::spawn_piped(job.value_or(0), "sleep", {"300"}, {});
    ASSERT_TRUE(engine.child) << engine.error;
    launcher::assign_process_to_job(job, engine.child->pid());
    std::cout << "ENGINE " << engine.child->pid() << ' ' << (engine.child->joined() && launcher::kill_on_close_status().ok() ? 1 : 0)
              << std::endl;
    char buffer[64];
    while (engine.child->read(buffer, sizeof buffer) > 0) {
    }
}

TEST(KillOnClose, TheEngineEndsWhenTheLauncherIsKilled) {
    if (qEnvironmentVariableIsSet(stand_in_variable)) GTEST_SKIP();
    platform::install(platform::make_default_backend());
    QProcess stand_in;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(stand_in_variable, "1");
    stand_in.setProcessEnvironment(environment);
    stand_in.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KillOnCloseStandIn.*"});
    ASSERT_TRUE(stand_in.waitForStarted());

    qint64 engine = 0;
    int grouped = 0;
    const double deadline = platform::monotonic() + 20.0;
    while (engine == 0 && platform::monotonic() < deadline && stand_in.state() == QProcess::Running) {
        stand_in.waitForReadyRead(100);
        while (stand_in.canReadLine()) {
            const QByteArray line = stand_in.readLine().trimmed();
            // Other output, such as the test framework's own lines, is passed over.
            if (line.startsWith("ENGINE ")) {
                const auto parts = line.split(' ');
                engine = parts.value(1).toLongLong();
                grouped = parts.value(2).toInt();
            }
        }
    }
    ASSERT_GT(engine, 0) << stand_in.readAllStandardError().toStdString();
    EXPECT_EQ(grouped, 1);
    // The engine must be alive before the kill, or its end afterwards would prove nothing.
    ASSERT_FALSE(ended(engine));

    stand_in.kill();
    stand_in.waitForFinished();
    const double end_by = platform::monotonic() + 5.0;
    while (!ended(engine) && platform::monotonic() < end_by) platform::sleep(0.01);
    EXPECT_TRUE(ended(engine));
    // If the check failed, the 300-second sleep is ended here rather than left running.
    if (!ended(engine)) QProcess::execute("kill", {"-9", QString::number(engine)});
}

}  // namespace
