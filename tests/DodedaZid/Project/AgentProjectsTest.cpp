#include "DodedaZid/Project/AgentProjects.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace DodedaZid;
using testing::ElementsAre;
using WendlorinTests::modeOf;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

using Time = AgentProjects::Time;

Time at(const char* text) {
    return *PlatformKit::parseISO8601(text);
}

std::string noteText(int pid, const char* time, const std::string& extra = "") {
    return "{\"version\":1,\"processID\":" + std::to_string(pid) + ",\"project\":\"/t/" +
           std::to_string(pid) + "\",\"tool\":\"studio_status\",\"time\":\"" + time + "\"" + extra + "}";
}

// The id of a process that has ended.
std::int32_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(AgentProjects, WriterKeepsOnePrivateNotePerProcess) {
    TemporaryFolder temporary;
    const auto folder = temporary / "support/agent-projects";
    AgentProjects::Writer writer(folder, 4242, [](std::int32_t) { return true; });
    EXPECT_EQ(modeOf(folder), 0700u);
    writer.note("/tutorials/a", "studio_status", at("2025-01-01T10:00:00Z"));
    writer.note("/tutorials/b", "studio_call", at("2025-01-01T10:00:01Z"));
    writer.flush();
    EXPECT_EQ(readText(folder / "4242.json"),
              "{\"processID\":4242,\"project\":\"/tutorials/b\",\"time\":"
              "\"2025-01-01T10:00:01Z\",\"tool\":\"studio_call\",\"version\":1}");
    EXPECT_EQ(modeOf(folder / "4242.json"), 0600u);
    EXPECT_THAT(
        AgentProjects::notes(folder),
        ElementsAre(AgentProjects::Note{1, 4242, "/tutorials/b", "studio_call", at("2025-01-01T10:00:01Z")}));
    writer.finish();
    EXPECT_FALSE(std::filesystem::exists(folder / "4242.json"));
    // A note queued after finishing makes the file again.
    writer.note("/tutorials/c", "studio_status", at("2025-01-01T10:00:02Z"));
    writer.flush();
    EXPECT_TRUE(std::filesystem::exists(folder / "4242.json"));
}

TEST(AgentProjects, WriterRefusesAFolderThatIsNotPrivatelyItsOwn) {
    TemporaryFolder temporary;
    std::filesystem::create_directories(temporary / "real");
    std::filesystem::create_symlink(temporary / "real", temporary / "link");
    writeText(temporary / "plain", "x");
    const auto running = [](std::int32_t) { return true; };
    for (const std::string name : {"link", "plain"}) {
        SCOPED_TRACE(name);
        try {
            AgentProjects::Writer writer(temporary / name, 1, running);
            ADD_FAILURE() << "made a writer";
        } catch (const PlatformKit::SystemError& error) {
            EXPECT_TRUE(error.error() == EACCES || error.error() == ENOTDIR) << error.message();
        }
    }
    std::filesystem::create_directories(temporary / "wide");
    ::chmod((temporary / "wide").c_str(), 0777);
    AgentProjects::Writer writer(temporary / "wide", 1, running);
    EXPECT_EQ(modeOf(temporary / "wide"), 0700u);
}

TEST(AgentProjects, CleanUpRemovesTheNotesOfEndedProcesses) {
    TemporaryFolder temporary;
    const auto folder = temporary / "notes";
    std::filesystem::create_directories(folder);
    const std::int32_t ended = endedProcess();
    const std::int32_t alive = ::getpid();
    writeText(folder / (std::to_string(ended) + ".json"), noteText(ended, "2025-01-01T10:00:00Z"));
    writeText(folder / (std::to_string(alive) + ".json"), noteText(alive, "2025-01-01T10:00:00Z"));
    // A note of the ended process kept under another name stays; the file named after it goes.
    writeText(folder / "renamed.json", noteText(ended, "2025-01-01T10:00:00Z"));
    {
        AgentProjects::Writer writer(folder, 77, AgentProjects::isRunning);
        writer.flush();
    }
    std::set<std::string> names;
    for (const auto& name : WendlorinTests::namesIn(folder))
        names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{std::to_string(alive) + ".json", "renamed.json"}));
    EXPECT_FALSE(AgentProjects::isRunning(0));
    EXPECT_FALSE(AgentProjects::isRunning(-5));
    EXPECT_TRUE(AgentProjects::isRunning(alive));
    EXPECT_FALSE(AgentProjects::isRunning(ended));
}

TEST(AgentProjects, CurrentIsTheNewestRecentNoteOfARunningProcess) {
    TemporaryFolder temporary;
    const auto folder = temporary.path();
    writeText(folder / "11.json", noteText(11, "2025-01-01T10:00:00Z"));
    writeText(folder / "12.json", noteText(12, "2025-01-01T10:01:00Z"));
    writeText(folder / "v2.json", noteText(13, "2025-01-01T10:02:00Z", ",\"version\":2"));
    writeText(folder / "half.json", "{\"version\":1,\"processID\":1.5,\"project\":\"p\",\"tool\":\"t\","
                                    "\"time\":\"2025-01-01T10:02:00Z\"}");
    writeText(folder / "notool.json", "{\"version\":1,\"processID\":14,\"project\":\"p\","
                                      "\"time\":\"2025-01-01T10:02:00Z\"}");
    writeText(folder / "big.json", noteText(0, "2025-01-01T10:02:00Z").replace(25, 1, "4294967296"));
    writeText(folder / "15.txt", noteText(15, "2025-01-01T10:03:00Z"));
    std::vector<std::int32_t> read;
    for (const auto& note : AgentProjects::notes(folder))
        read.push_back(note.processID);
    EXPECT_THAT(read, ElementsAre(12, 11));

    const auto all = [](std::int32_t) { return true; };
    const auto not12 = [](std::int32_t pid) { return pid != 12; };
    const Time now = at("2025-01-01T10:03:00Z");
    EXPECT_EQ(AgentProjects::current(folder, now, 120, all)->processID, 12);
    EXPECT_EQ(AgentProjects::current(folder, now, 180, not12)->processID, 11);
    EXPECT_EQ(AgentProjects::current(folder, now, 120, not12), std::nullopt);
    EXPECT_EQ(AgentProjects::current(folder, now, 119, all), std::nullopt);
    EXPECT_EQ(AgentProjects::current(folder, at("2025-01-01T09:00:00Z"), 0, all)->processID, 12);
    EXPECT_EQ(AgentProjects::current(temporary / "missing", now, 120, all), std::nullopt);
}

} // namespace
