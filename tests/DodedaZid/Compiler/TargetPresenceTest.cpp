#include "DodedaZid/Compiler/TargetPresence.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "tests/Support/TemporaryFolder.h"

#include "tests/DodedaZid/Compiler/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace DodedaZid;
using CompilerTests::actionEventId;
using CompilerTests::readFile;
using CompilerTests::writeFile;
namespace fs = std::filesystem;
using Kind = TargetPresenceFile::Outcome::Kind;

namespace {

const std::string folderPath = "scenes/intro/takes/take-1/";

// Answers with fixed readings and counts its calls.
class FakePresenceReader : public TakePresenceReader {
public:
    std::optional<std::vector<TargetPresenceFile::Reading>> answer;
    int calls = 0;
    std::string lastMovie;

    JSONObject generator() const override {
        return *JSONParser::parse(R"({"tool":"fake","version":1})").objectValue();
    }
    std::optional<std::vector<TargetPresenceFile::Reading>> read(const std::string& movie,
                                                                 const std::vector<TargetPresenceFile::Target>&) override {
        ++calls;
        lastMovie = movie;
        return answer;
    }
};

std::string clickEntry(const std::string& id, const std::string& rect, const std::string& role = "AXButton") {
    return R"({"actionID":")" + id + R"(","tool":"click","segmentStartNanoseconds":1000000000,)" +
           R"("segmentEndNanoseconds":2000000000,"target":{"rect":)" + rect + R"(,"role":")" + role + R"("}})";
}

struct PresenceTake {
    WendlorinTests::TemporaryFolder folder;
    ProjectFiles files{folder.path().string()};
    Take take{"intro", "take-1", folderPath + "recording.mov", "2025-01-01T00:00:00.000Z"};

    PresenceTake() {
        writeFile(folder / (folderPath + "tutorial.mov"), "movie bytes");
        writeFile(folder / (folderPath + "activity.json"),
                  R"({"entries":[)" + clickEntry("save", R"({"x":10,"y":20,"width":30,"height":40})") + "," +
                      clickEntry("save", R"({"x":10,"y":20,"width":30,"height":40})") + "," +
                      clickEntry("field", R"({"x":0,"y":0,"width":30,"height":40})", "AXTextField") + "," +
                      clickEntry("thin", R"({"x":0,"y":0,"width":0,"height":40})") + "," +
                      clickEntry("no-event", R"({"x":0,"y":0,"width":5,"height":5})") + "," +
                      clickEntry("open", R"({"x":100,"y":100,"width":20,"height":20})") + "]}");
        take.events = {CaptureEvent(actionEventId("save"), 1.5, "action", "Save", true),
                       CaptureEvent(actionEventId("field"), 2.0, "action", "Field", true),
                       CaptureEvent(actionEventId("thin"), 2.5, "action", "Thin", true),
                       CaptureEvent(actionEventId("open"), 3.0, "action", "Open", true)};
    }
    fs::path presence() const { return folder / (folderPath + "target-presence.json"); }
};

} // namespace

TEST(TargetPresenceFile, EnsureWritesTheFileThenFindsItCurrent) {
    PresenceTake fixture;
    FakePresenceReader reader;
    reader.answer = std::vector<TargetPresenceFile::Reading>{{"judged", 1.23456, -0.0005}, {"small", std::nullopt, 4.0}};

    const auto written = TargetPresenceFile::ensure(fixture.files, fixture.take, reader);
    EXPECT_EQ(written, TargetPresenceFile::Outcome::written(2));
    EXPECT_EQ(reader.lastMovie, fs::canonical(fixture.folder / (folderPath + "tutorial.mov")).string());
    const auto document = JSONParser::parse(readFile(fixture.presence()));
    EXPECT_EQ(JSONWriter::stringify(document),
              R"({"version":1,"kind":"target-presence","clock":"take-events",)"
              R"("movie":{"name":"tutorial.mov","size":11},"generator":{"tool":"fake","version":1},"targets":[)"
              R"({"eventId":")" + actionEventId("save") + R"(","rect":[10,20,30,40],"eventSeconds":1.5,"status":"judged",)"
              R"("appearsSeconds":1.235,"goneSeconds":-0.001},)"
              R"({"eventId":")" + actionEventId("open") + R"(","rect":[100,100,20,20],"eventSeconds":3,"status":"small",)"
              R"("appearsSeconds":null,"goneSeconds":4}]})");
    EXPECT_EQ(*written.json()["status"]->stringValue(), "written");

    EXPECT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader).kind, Kind::current);
    EXPECT_EQ(reader.calls, 1);
}

TEST(TargetPresenceFile, FailuresAreRememberedAndStaleFilesMeasuredAgain) {
    PresenceTake fixture;
    FakePresenceReader reader;
    reader.answer = std::vector<TargetPresenceFile::Reading>{{"judged", 1.0, 2.0}};
    const auto failed = TargetPresenceFile::ensure(fixture.files, fixture.take, reader);
    EXPECT_EQ(failed, TargetPresenceFile::Outcome::failed("The take's movie could not be read (" + folderPath +
                                                          "tutorial.mov)."));
    EXPECT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader), failed);
    EXPECT_EQ(reader.calls, 1);

    // A stored rectangle off by two millionths is stale, and the whole file is measured again.
    reader.answer = std::vector<TargetPresenceFile::Reading>{{"judged", 1.0, 2.0}, {"judged", 3.0, 4.0}};
    writeFile(fixture.folder / (folderPath + "tutorial.mov"), "other movie bytes");
    EXPECT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader).kind, Kind::written);
    std::string text = readFile(fixture.presence());
    text.replace(text.find("100,"), 4, "100.000002,");
    writeFile(fixture.presence(), text);
    const auto targets = TargetPresenceFile::targets(*JSONParser::parse(readFile(
                                                         fixture.folder / (folderPath + "activity.json"))).objectValue(),
                                                     fixture.take.events);
    ASSERT_EQ(targets.size(), 2u);
    const auto found = TargetPresenceFile::readings(fixture.files, fixture.take, targets);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->contains(actionEventId("save")));
    EXPECT_FALSE(found->contains(actionEventId("open")));
    EXPECT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader).kind, Kind::written);
    EXPECT_EQ(reader.calls, 3);

    // No movie at all: nothing, and nothing remembered.
    fs::remove(fixture.folder / (folderPath + "tutorial.mov"));
    EXPECT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader).kind, Kind::nothing);
}

TEST(TargetPresenceFile, LoadKeepsJudgedReadingsAndStayingClicks) {
    PresenceTake fixture;
    FakePresenceReader reader;
    reader.answer = std::vector<TargetPresenceFile::Reading>{{"judged", 1.0, 2.0}, {"small", 3.0, 4.0}};
    ASSERT_EQ(TargetPresenceFile::ensure(fixture.files, fixture.take, reader).kind, Kind::written);

    const auto action = [](const std::string& id, std::string tool, FrameRect target) {
        TakeFraming::Action a;
        a.eventId = actionEventId(id);
        a.tool = std::move(tool);
        a.target = target;
        return a;
    };
    // The save click is followed by typing into a field holding its centre: its control stays.
    std::vector<TakeFraming::Action> actions = {action("save", "click", {10, 20, 30, 40}),
                                                action("pause", "wait", {0, 0, 1, 1}),
                                                action("typing", "type", {0, 0, 100, 100}),
                                                action("open", "click", {100, 100, 20, 20})};
    auto presence = TargetPresenceFile::load(fixture.files, fixture.take, actions);
    ASSERT_EQ(presence.size(), 1u);
    EXPECT_EQ(presence.at(actionEventId("save")), (TargetPresence{1.0, std::nullopt}));

    // Followed by a click on a control that overlaps it little, the control goes.
    actions[2] = action("other", "click", {30, 20, 30, 40});
    presence = TargetPresenceFile::load(fixture.files, fixture.take, actions);
    EXPECT_EQ(presence.at(actionEventId("save")), (TargetPresence{1.0, 2.0}));
    EXPECT_EQ(TargetPresenceFile::staying(actions), std::set<std::string>{});
}
