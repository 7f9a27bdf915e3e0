#include "Recorder/RecordingKit/ProcessStart.h"
#include "tests/Support/ChildProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

using PlatformKit::RunningApplication;
using namespace RecordingKit;

namespace {

RunningApplication app(pid_t pid, std::string name, std::string bundleID) {
    return RunningApplication{std::int32_t(pid), std::move(name), std::move(bundleID), false};
}

TEST(ProcessStartDateTest, ReadingsOfALivingProcessAgreeAndAnEndedProcessHasNone) {
    WendlorinTests::ChildProcess child({"/bin/sleep", "30"});
    const auto first = ProcessStart::date(child.pid());
    ASSERT_TRUE(first);
    EXPECT_EQ(ProcessStart::date(child.pid()), first);
    ::kill(child.pid(), SIGKILL);
    child.finish();
    EXPECT_FALSE(ProcessStart::date(child.pid()));
    EXPECT_FALSE(ProcessStart::date(0));
}

TEST(RunningAppsTest, FindsByProcessIdApplicationIdThenName) {
    WendlorinTests::ChildProcess editor({"/bin/sleep", "30"});
    WendlorinTests::ChildProcess viewer({"/bin/sleep", "30"});
    const std::vector running{
        app(editor.pid(), "Editor", "org.example.Editor"),
        // Its name is the other's application id: the id pass comes first.
        app(viewer.pid(), "org.example.editor", "org.example.Viewer"),
    };
    const auto id = std::to_string(editor.pid());
    struct Case {
        std::string query;
        std::optional<pid_t> found;
    } cases[] = {
        {"PID:" + id, editor.pid()},
        {"  pid:+" + id + "\n", editor.pid()},
        {"Pid:" + std::to_string(viewer.pid()), viewer.pid()},
        {"PID:999999999", std::nullopt},
        {"ORG.EXAMPLE.EDITOR", editor.pid()},
        {"org.example.viewer", viewer.pid()},
        {"editor", editor.pid()},
        {" Editor ", editor.pid()},
        {"PID:", std::nullopt},
        {"PID: " + id, std::nullopt},
        {"Nothing", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = RunningApps::find(c.query, running);
        EXPECT_EQ(found ? std::optional<pid_t>(found->processID) : std::nullopt, c.found) << c.query;
    }

    // An ended application is never found, not even by its process id.
    ::kill(viewer.pid(), SIGKILL);
    viewer.finish();
    EXPECT_FALSE(RunningApps::find("PID:" + std::to_string(viewer.pid()), running));
    EXPECT_FALSE(RunningApps::find("org.example.Viewer", running));
}

TEST(RunningAppsTest, TheRecordedAppWinsANameItSharesWithTheProgram) {
    WendlorinTests::ChildProcess recorded({"/bin/sleep", "30"});
    // This test process stands for the recorder itself: it is one of the program's own.
    const std::vector running{app(::getpid(), "Tool", "org.example.Tool"), app(recorded.pid(), "Tool", "org.example.Tool")};
    const auto found = RunningApps::find("Tool", running);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->processID, recorded.pid());
    const auto byID = RunningApps::find("org.example.tool", running);
    ASSERT_TRUE(byID);
    EXPECT_EQ(byID->processID, recorded.pid());
}

} // namespace
