#include "DodedaZid/Project/TeamWork.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::IsEmpty;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

using Time = TeamWork::Time;

Time at(const char* text) {
    return *PlatformKit::parseISO8601(text);
}

// Sets an environment variable for the test and puts the old value back.
struct Environment {
    std::string name;
    std::optional<std::string> old;
    Environment(std::string variable, const std::optional<std::string>& value) : name(std::move(variable)) {
        if (const char* current = std::getenv(name.c_str()))
            old = current;
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ~Environment() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

struct SharedFolder {
    TemporaryFolder temporary;
    std::filesystem::path root = temporary / "Tutorials";
    SharedFolder() {
        std::filesystem::create_directories(root / "course/intro");
        writeText(TeamFolder::settingsFile(root), "{}");
    }
    void note(const std::string& member, const std::string& person, const char* updated,
              std::vector<TeamWork::Tutorial> tutorials) {
        TeamWork::write({1, member, person, "laptop", at(updated), std::move(tutorials)}, root);
    }
};

TEST(TeamWork, NotesAreWrittenSortedAndReadBack) {
    SharedFolder shared;
    const TeamWork::Note note{1,
                              "m-1",
                              "Ana Lima",
                              "Ana's/Mac",
                              at("2025-01-02T03:04:05Z"),
                              {{"course/intro", TeamWork::Activity::recording, at("2025-01-02T03:04:00Z")}}};
    TeamWork::write(note, shared.root);
    const std::string text = readText(shared.root / ".bramel-team/working/m-1.json");
    EXPECT_NE(text.find("\"computer\" : \"Ana's/Mac\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"computer\""), text.find("\"member\""));
    EXPECT_NE(text.find("\"updated\" : \"2025-01-02T03:04:05Z\""), std::string::npos);
    EXPECT_THAT(TeamWork::notes(shared.root), ElementsAre(note));

    // Unreadable, invalid and foreign notes are skipped whole.
    const auto working = TeamFolder::workingFolder(shared.root);
    writeText(working / "v2.json", "{\"version\":2,\"member\":\"x\",\"person\":\"\",\"computer\":\"\","
                                   "\"updated\":\"2025-01-02T03:04:05Z\",\"tutorials\":[]}");
    writeText(working / "odd.json", "{\"version\":1,\"member\":\"x\",\"person\":\"\",\"computer\":\"\","
                                    "\"updated\":\"2025-01-02T03:04:05Z\",\"tutorials\":[{\"folder\":\"a\","
                                    "\"activity\":\"idle\",\"lastActive\":\"2025-01-02T03:04:05Z\"}]}");
    writeText(working / "broken.json", "{");
    writeText(working / "note.txt", text);
    EXPECT_THAT(TeamWork::notes(shared.root), ElementsAre(note));

    TeamWork::remove("m-1", shared.root);
    TeamWork::remove("m-1", shared.root);
    EXPECT_FALSE(std::filesystem::exists(working / "m-1.json"));
    // An id that cannot name a file is refused, not written elsewhere.
    EXPECT_THROW(TeamWork::write({1, "../m", "P", "c", at("2025-01-02T03:04:05Z"), {}}, shared.root),
                 PlatformKit::SystemError);
}

TEST(TeamWork, OthersCountFreshNotesAndEntries) {
    SharedFolder shared;
    const Time now = at("2025-05-01T12:00:00Z");
    using TeamWork::Activity;
    shared.note("a", "Ana", "2025-05-01T11:50:00Z",
                {{"course/intro", Activity::working, at("2025-05-01T11:45:00Z")},
                 {"course/other", Activity::working, at("2025-05-01T11:44:59Z")}});
    shared.note("b", "Ben", "2025-05-01T11:49:59Z", {{"course/intro", Activity::recording, now}});
    shared.note("c", "Cy", "2025-05-01T12:05:00Z",
                {{"course/intro", Activity::recording, at("2025-05-01T12:03:00Z")}});
    shared.note("me", "Me", "2025-05-01T11:59:00Z", {{"course/intro", Activity::working, now}});

    const auto merged = TeamWork::others(shared.root, std::string("me"), now);
    ASSERT_EQ(merged.size(), 1u);
    const auto& intro = merged.at("course/intro");
    // 600 s old counts, 601 s does not; 900 s counts, 901 s does not; the future counts.
    ASSERT_EQ(intro.size(), 2u);
    EXPECT_EQ(intro[0].person, "Cy");
    EXPECT_EQ(intro[1].person, "Ana");

    const auto status =
        TeamWork::statusJSON((shared.root / "course/./intro").string(), shared.root, "me", now);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status,
              JSONValue::object({{"othersWorking",
                                  JSONValue::array({JSONValue::object({{"person", "Cy"},
                                                                       {"computer", "laptop"},
                                                                       {"activity", "recording"},
                                                                       {"lastActive", "2025-05-01T12:03:00Z"},
                                                                       {"minutesAgo", 0}}),
                                                    JSONValue::object({{"person", "Ana"},
                                                                       {"computer", "laptop"},
                                                                       {"activity", "working"},
                                                                       {"lastActive", "2025-05-01T11:45:00Z"},
                                                                       {"minutesAgo", 15}})})}}));
    EXPECT_EQ(TeamWork::statusJSON((shared.root / "course/nobody").string(), shared.root, "me", now),
              JSONValue::object({{"othersWorking", JSONValue::Array{}}}));
    std::filesystem::remove(TeamFolder::settingsFile(shared.root));
    EXPECT_EQ(TeamWork::statusJSON((shared.root / "course/intro").string(), shared.root, "me", now),
              std::nullopt);
    EXPECT_THAT(TeamWork::others((shared.root / "course/intro").string(), shared.root, "me", now),
                testing::SizeIs(2));
}

TEST(TeamWork, MinutesAgoAndFirstNames) {
    SharedFolder shared;
    const Time now = at("2025-05-01T12:00:00Z");
    shared.note("a", "  Ana  Lima", "2025-05-01T12:00:00Z",
                {{"course/intro", TeamWork::Activity::working, at("2025-05-01T11:58:01Z")}});
    shared.note("b", "   ", "2025-05-01T12:00:00Z",
                {{"course/intro", TeamWork::Activity::working, at("2025-05-01T11:59:01Z")}});
    const auto status = *TeamWork::statusJSON((shared.root / "course/intro").string(), shared.root, {}, now);
    const auto& list = *(*status["othersWorking"]).arrayValue();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(*list[0]["minutesAgo"], JSONValue(0));
    EXPECT_EQ(*list[1]["minutesAgo"], JSONValue(1));
    const auto others = TeamWork::others((shared.root / "course/intro").string(), shared.root, {}, now);
    EXPECT_EQ(others[0].firstName(), "A teammate");
    EXPECT_EQ(others[1].firstName(), "Ana");
}

TEST(TeamFolder, RelativeFolderStaysBelowTheRoot) {
    SharedFolder shared;
    std::filesystem::create_directories(shared.temporary / "Tutorials-old/x");
    std::filesystem::create_directories(shared.root / ".hidden/t");
    std::filesystem::create_symlink(shared.root / "course", shared.temporary / "alias");
    const auto& root = shared.root;
    EXPECT_EQ(TeamFolder::relativeFolder((root / "course/intro").string(), root), "course/intro");
    EXPECT_EQ(TeamFolder::relativeFolder((shared.temporary / "alias/intro").string(), root), "course/intro");
    EXPECT_EQ(TeamFolder::relativeFolder((root / "course/x/../intro").string(), root), "course/intro");
    EXPECT_EQ(TeamFolder::relativeFolder(root.string(), root), std::nullopt);
    EXPECT_EQ(TeamFolder::relativeFolder((shared.temporary / "Tutorials-old/x").string(), root),
              std::nullopt);
    EXPECT_EQ(TeamFolder::relativeFolder((root / ".hidden/t").string(), root), std::nullopt);
    EXPECT_EQ(TeamFolder::relativeFolder("/elsewhere", root), std::nullopt);
    EXPECT_THAT(TeamWork::others((root / ".hidden/t").string(), root, {}, at("2025-05-01T12:00:00Z")),
                IsEmpty());
}

TEST(TeamFolder, MemberIdAndTutorialsFolderFromTheSettings) {
    TemporaryFolder temporary;
    Environment config("XDG_CONFIG_HOME", temporary.path().string());
    Environment home("HOME", (temporary / "home").string());
    Environment demo("WENDLORIN_DEMO_FOLDER", std::nullopt);
    auto settings = *PlatformKit::Defaults::named("team-test");

    settings.set("teamMemberID", "");
    EXPECT_EQ(TeamFolder::memberID(settings), std::nullopt);
    const std::string made = TeamFolder::ensureMemberID(settings);
    EXPECT_EQ(made.size(), 36u);
    EXPECT_EQ(made, PlatformKit::UUID::parse(made)->lowercaseText());
    EXPECT_EQ(TeamFolder::ensureMemberID(settings), made);
    // An id that could not name a note file counts as missing.
    for (const auto& unusable :
         std::vector<std::string>{"../escape", "a/b", ".hidden", std::string("a\0b", 3)}) {
        settings.set("teamMemberID", JSONValue(unusable));
        EXPECT_EQ(TeamFolder::memberID(settings), std::nullopt);
    }

    EXPECT_EQ(TeamFolder::tutorialsFolder(settings), temporary / "home/Documents/Wendlorin");
    settings.set("tutorialsFolder", "~/Shared");
    EXPECT_EQ(TeamFolder::tutorialsFolder(settings), temporary / "home/Documents/Wendlorin");
    {
        Environment demoFolder("WENDLORIN_DEMO_FOLDER", "/demo");
        EXPECT_EQ(TeamFolder::tutorialsFolder(settings), "/demo/Wendlorin");
    }
    settings.set("tutorialsFolder", "/team/Tutorials");
    EXPECT_EQ(TeamFolder::tutorialsFolder(settings), "/team/Tutorials");

    std::filesystem::create_directories(temporary / "root/.bramel-team/settings.json");
    EXPECT_TRUE(TeamFolder::isShared(temporary / "root"));
    EXPECT_FALSE(TeamFolder::isShared(temporary / "home"));
}

} // namespace
