#include "Recorder/RecordingCore/BramelProcesses.h"
#include "Recorder/RecordingCore/RecorderFolders.h"

#include "ChildProcess.h"
#include "PlatformKit/Files/FileIO.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace RecordingCore;
using RecordingCoreTests::ChildProcess;
using RecordingCoreTests::ScopedEnvironment;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A shell started with "--demo" among its arguments, with a child of its own that is
// not; reports the child's process id.
struct DemoShell {
    ChildProcess shell{[](int report) {
        ::dup2(report, STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", "sleep 60 & echo $!; wait", "sh", "--demo", "x\xffy", static_cast<char*>(nullptr));
        return 97;
    }};
    pid_t child = static_cast<pid_t>(std::stol(shell.readLine().value()));

    DemoShell() {
        // Until it has started sleep, the shell's child still shows the shell's arguments.
        while (BramelProcesses::arguments(child).value_or(std::vector<std::string>{}) !=
               std::vector<std::string>{"sleep", "60"})
            ::usleep(1000);
    }
    ~DemoShell() { ::kill(child, SIGKILL); }
};

} // namespace

TEST(RecorderFolders, DemoFolderMovesTheRecorderFolderOnlyWhenAbsolute) {
    TemporaryFolder home;
    ScopedEnvironment environment;
    environment.set("HOME", home.path().string()).set("WENDLORIN_DEMO_FOLDER", std::nullopt);
    const auto mac = home.path() / ".wendlorin";
    EXPECT_EQ(RecorderFolders::mac(), mac);
    EXPECT_EQ(RecorderFolders::own(), mac);
    EXPECT_EQ(RecorderFolders::copyName(), "the Wendlorin agents use");

    for (const std::string relative : {"demo", ""}) {
        environment.set("WENDLORIN_DEMO_FOLDER", relative);
        EXPECT_EQ(RecorderFolders::own(), mac);
        EXPECT_EQ(RecorderFolders::copyName(), "the Wendlorin agents use");
        EXPECT_EQ(RecorderFolders::own({{"WENDLORIN_DEMO_FOLDER", relative}}), mac);
    }
    environment.set("WENDLORIN_DEMO_FOLDER", "/srv/demo");
    EXPECT_EQ(RecorderFolders::own(), fs::path("/srv/demo/Recorder"));
    EXPECT_EQ(RecorderFolders::copyName(), "the demo copy of Wendlorin");
    EXPECT_EQ(RecorderFolders::own({{"WENDLORIN_DEMO_FOLDER", "/elsewhere"}}), fs::path("/elsewhere/Recorder"));
    EXPECT_EQ(RecorderFolders::own({}), mac);
    EXPECT_EQ(DemoCopyNote::defaultURL(), mac / "demo-copy.json");
    EXPECT_FALSE(fs::exists(mac));
}

TEST(DemoCopyNote, WrittenPrivatelyAndRemovedOnlyByItsOwnProcess) {
    TemporaryFolder folder;
    const auto path = folder / "home" / ".wendlorin" / "demo-copy.json";
    const DemoCopyNote note{4242, "/Users/me/Demo Folder", {"codex", "claude"}};
    note.write(path);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);
    EXPECT_EQ(PlatformKit::readFile(path),
              "{\n  \"agents\" : [\n    \"codex\",\n    \"claude\"\n  ],\n  \"folder\" : \"/Users/me/Demo Folder\",\n"
              "  \"processID\" : 4242\n}");
    EXPECT_EQ(DemoCopyNote::read(path), note);

    DemoCopyNote::remove(4243, path);
    EXPECT_TRUE(fs::exists(path));
    DemoCopyNote::remove(4242, path);
    EXPECT_FALSE(fs::exists(path));
    DemoCopyNote::remove(4242, path);
    PlatformKit::writeFileAtomically(path, "{not json");
    DemoCopyNote::remove(4242, path);
    EXPECT_TRUE(fs::exists(path));

    for (const char* text : {R"({"processID":1,"folder":"/d"})", R"({"processID":1.5,"folder":"/d","agents":[]})",
                             R"({"processID":1,"folder":"/d","agents":[3]})", "[]"}) {
        PlatformKit::writeFileAtomically(path, text);
        EXPECT_EQ(DemoCopyNote::read(path), std::nullopt) << text;
    }
}

TEST(DemoCopyNote, ServedOnlyByARunningDemoCopy) {
    TemporaryFolder folder;
    const auto path = folder / "demo-copy.json";
    auto yes = [](std::int32_t) { return true; };
    DemoCopyNote{1, "/demo", {"codex"}}.write(path);
    EXPECT_EQ(DemoCopyNote::serving(path, yes), std::nullopt);
    DemoCopyNote{500, "demo", {"codex"}}.write(path);
    EXPECT_EQ(DemoCopyNote::serving(path, yes), std::nullopt);
    DemoCopyNote{500, "/demo", {"codex"}}.write(path);
    EXPECT_EQ(DemoCopyNote::serving(path, [](std::int32_t) { return false; }), std::nullopt);
    EXPECT_TRUE(fs::exists(path));

    DemoShell demo;
    const DemoCopyNote live{demo.shell.pid(), "/demo", {"claude"}};
    live.write(path);
    EXPECT_EQ(DemoCopyNote::serving(path), live);
    DemoCopyNote{demo.child, "/demo", {"claude"}}.write(path);
    EXPECT_EQ(DemoCopyNote::serving(path), std::nullopt);

    EXPECT_EQ(DemoCopyNote::folderForAgent("claude", live), "/demo");
    EXPECT_EQ(DemoCopyNote::folderForAgent("codex", live), std::nullopt);
    EXPECT_EQ(DemoCopyNote::folderForAgent(std::nullopt, live), std::nullopt);
    EXPECT_EQ(DemoCopyNote::folderForAgent("claude", std::nullopt), std::nullopt);
    EXPECT_EQ(DemoCopyNote::servableAgents(), (std::vector<std::string>{"codex", "claude"}));
}

TEST(BramelProcesses, DemoCopiesAreToldByTheirOwnOrAnAncestorsArguments) {
    DemoShell demo;
    const auto arguments = BramelProcesses::arguments(demo.shell.pid());
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"sh", "-c", "sleep 60 & echo $!; wait", "sh", "--demo", "x\uFFFDy"}));
    EXPECT_EQ(BramelProcesses::parent(demo.child), demo.shell.pid());

    EXPECT_TRUE(BramelProcesses::isDemoCopy(demo.shell.pid()));
    EXPECT_FALSE(BramelProcesses::isDemoCopy(demo.child));
    EXPECT_TRUE(BramelProcesses::belongsToDemoCopy(demo.child));
    EXPECT_FALSE(BramelProcesses::belongsToDemoCopy(::getpid()));

    EXPECT_TRUE(BramelProcesses::isOwn(::getpid(), std::nullopt));
    EXPECT_TRUE(BramelProcesses::isOwn(::getppid(), "org.example.other"));
    EXPECT_FALSE(BramelProcesses::isOwn(demo.child, "com.orvistrand.wendlorin"));
    EXPECT_FALSE(BramelProcesses::isOwn(demo.child, "org.example.editor"));

    ChildProcess plain([](int) {
        ::pause();
        return 0;
    });
    EXPECT_TRUE(BramelProcesses::isOwn(plain.pid(), "com.orvistrand.wendlorin.recorder"));
    EXPECT_FALSE(BramelProcesses::isOwn(plain.pid(), std::nullopt));

    demo.shell.kill();
    demo.shell.wait();
    EXPECT_EQ(BramelProcesses::arguments(demo.shell.pid()), std::nullopt);
    EXPECT_FALSE(BramelProcesses::isDemoCopy(demo.shell.pid()));
}
