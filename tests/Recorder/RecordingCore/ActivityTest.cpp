#include "Recorder/RecordingCore/ActivityExporter.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace RecordingCore;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

template <class Operation>
std::string failureOf(Operation operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error.description();
    }
    return "no failure";
}

RecordedAction action(const std::string& id, std::optional<std::int64_t> scene) {
    return RecordedAction(id, "click", scene,
                          ActionAssessment(InputDisposition::sentNeedsInspection, CaptureDisposition::recorded),
                          std::nullopt);
}

JournalEvent event(const std::string& kind, const std::string& actionID, std::int64_t scene, std::int64_t video,
                   std::optional<std::string> details = std::nullopt) {
    JournalEvent e(kind, video + 1'000'000);
    e.actionID = actionID;
    e.scene = scene;
    e.videoNanoseconds = video;
    e.details = std::move(details);
    return e;
}

std::string exportMapText(const std::vector<CursorExportSpan>& spans) {
    JSONValue::Array array;
    for (const auto& s : spans)
        array.push_back(JSONValue::object({{"scene", std::to_string(s.scene)},
                                           {"file", "scene-" + std::to_string(s.scene) + ".mov"},
                                           {"recordingStartNs", std::to_string(s.recordingStart)},
                                           {"exportStartNs", std::to_string(s.exportStart)},
                                           {"durationNs", std::to_string(s.duration)}}));
    return encodeCompact(JSONValue(std::move(array)));
}

// A take folder with a journal and an export map, as the recorder leaves them at export.
struct TakeFolder {
    TemporaryFolder folder;
    void journal(const std::vector<JournalEvent>& events) {
        std::string text;
        for (const auto& e : events)
            text += encodeCompact(e.json()) + "\n";
        PlatformKit::writeFileAtomically(folder / "events.jsonl", text, 0600);
    }
    void map(const std::vector<CursorExportSpan>& spans) {
        PlatformKit::writeFileAtomically(folder / "export-map.json", exportMapText(spans), 0600);
    }
    const fs::path& path() const { return folder.path(); }
};

} // namespace

TEST(ActionActivity, TextLimitsCountUTF8Bytes) {
    const std::string tooLong = "Activity text must be nonempty and at most 4096 UTF-8 bytes.";
    EXPECT_NO_THROW(ActionActivity(std::string(4096, 'a')));
    EXPECT_EQ(failureOf([] { ActionActivity(std::string(4097, 'a')); }), tooLong);
    std::string threeByte;
    for (int i = 0; i < 1366; ++i)
        threeByte += "\u20AC";
    EXPECT_EQ(failureOf([&] { ActionActivity{threeByte}; }), tooLong);
    EXPECT_EQ(failureOf([] { ActionActivity(" \t\n\r "); }), tooLong);
    EXPECT_EQ(ActionActivity(" a ").description(), " a ");
    EXPECT_EQ(failureOf([] { ActionActivity("d", std::string(""), std::nullopt, std::nullopt); }), tooLong);
    EXPECT_NO_THROW(ActionActivity("d", std::nullopt, std::string(256, 's')));
    EXPECT_EQ(failureOf([] { ActionActivity("d", std::nullopt, std::string(257, 's')); }),
              "Activity text must be nonempty and at most 256 UTF-8 bytes.");
    for (std::int64_t step : {0, -3, 10001})
        EXPECT_EQ(failureOf([&] { ActionActivity("d", std::nullopt, std::nullopt, step); }),
                  "scene_step must be 1 to 10000.");
    EXPECT_NO_THROW(ActionActivity("d", std::nullopt, std::nullopt, 1));
    EXPECT_NO_THROW(ActionActivity("d", std::nullopt, std::nullopt, 10000));
    EXPECT_EQ(failureOf([] { ActionActivity("", std::nullopt, std::nullopt, 0); }), tooLong);

    EXPECT_EQ(encodeCompact(ActionActivity("Only this.").json()), R"({"description":"Only this."})");
    EXPECT_EQ(ActionActivity::fromJSON(parseRecordText(R"({"description":""})", "a"), "a").description(), "");
}

TEST(ActivityRecords, SecondsFollowNanosecondsAndEntriesWriteTheirTenKeys) {
    EXPECT_EQ(ActivityMoment("key.down", 1'500'000'000).seconds, 1.5);
    EXPECT_EQ(encodeCompact(ActivityMoment("key.down", 0).json()), R"({"kind":"key.down","seconds":0,"timeNanoseconds":0})");

    ActivityEntry entry;
    entry.actionID = "A";
    entry.tool = "click";
    entry.scene = 1;
    const JSONValue json = entry.json();
    EXPECT_EQ(json.objectValue()->count(), 10u);
    EXPECT_EQ(encodeCompact(*json["observations"]), "[]");
    EXPECT_EQ(encodeCompact(*json["inputMoments"]), "[]");

    const ActivityAppEvent app("saved", JSONObject{{"id", 3}}, 2'000'000'000,
                               CDPAppEventFields{"ok", "save", std::nullopt, std::nullopt});
    EXPECT_EQ(ActivityAppEvent::fromJSON(app.json(), "app"), app);
    const ActivityPageChange page("https://a.example/", "https://b.example/", false, 5);
    EXPECT_EQ(ActivityPageChange::fromJSON(page.json(), "page"), page);
}

TEST(ActivityExporter, JournalReadingEdges) {
    TakeFolder take;
    take.journal({});
    EXPECT_TRUE(ActivityExporter::journal(take.path()).empty());
    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", "\n\n\n");
    EXPECT_TRUE(ActivityExporter::journal(take.path()).empty());

    const std::string complete = encodeCompact(JournalEvent("key.down", 1).json());
    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", complete + "\n" + complete);
    EXPECT_EQ(failureOf([&] { ActivityExporter::journal(take.path()); }),
              "Incomplete activity journal; original footage retained.");

    // A line of exactly 64 KiB with its line feed, and one that never ends.
    JournalEvent big("app.note", 1);
    big.details = "";
    big.details = std::string(65'536 - encodeCompact(big.json()).size(), 'd');
    const std::string bigLine = encodeCompact(big.json());
    ASSERT_EQ(bigLine.size(), 65'536u);
    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", complete + "\n" + bigLine + "\n");
    EXPECT_EQ(ActivityExporter::journal(take.path()).size(), 2u);
    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", std::string(70'000, 'x'));
    EXPECT_EQ(failureOf([&] { ActivityExporter::journal(take.path()); }), "Oversized activity journal line.");

    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", "{\"kind\":\"key.down\"}\n");
    EXPECT_THROW(ActivityExporter::journal(take.path()), RecordingError);
    fs::remove(take.folder / "events.jsonl");
    EXPECT_THROW(ActivityExporter::journal(take.path()), PlatformKit::SystemError);
}

TEST(ActivityExporter, ExportMapReadingEdges) {
    TakeFolder take;
    PlatformKit::writeFileAtomically(take.folder / "export-map.json", "[]");
    EXPECT_EQ(ActivityExporter::exportMap(take.path()).durationNanoseconds(), 0);

    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"([{"scene":"1.0","recordingStartNs":"0","exportStartNs":"0","durationNs":"4"}])", "Malformed activity export map."},
        {R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0"}])", "Malformed activity export map."},
        {R"([{"scene":" 1","recordingStartNs":"0","exportStartNs":"0","durationNs":"4"}])", "Malformed activity export map."},
        {R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"9223372036854775808"}])",
         "Malformed activity export map."},
        {R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"4"},)"
         R"({"scene":"2","recordingStartNs":"0","exportStartNs":"5","durationNs":"4"}])",
         "Invalid export timeline map."},
        {R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"0"}])", "Invalid export timeline map."},
        {R"([{"scene":"1","recordingStartNs":"-1","exportStartNs":"0","durationNs":"4"}])", "Invalid export timeline map."},
        {R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0","durationNs":"4"},)"
         R"({"scene":"+1","recordingStartNs":"0","exportStartNs":"4","durationNs":"4"}])",
         "Invalid export timeline map."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PlatformKit::writeFileAtomically(take.folder / "export-map.json", c.text);
        EXPECT_EQ(failureOf([&] { ActivityExporter::exportMap(take.path()); }), c.message);
    }
    PlatformKit::writeFileAtomically(take.folder / "export-map.json", R"([{"scene":1}])");
    EXPECT_THROW(ActivityExporter::exportMap(take.path()), RecordingError);
}

TEST(ActivityExporter, EntriesFollowTheExportedMovie) {
    // Scene 2 was exported first (at 0), scene 1 after it (at 500).
    const CursorExportMap map({{2, 1000, 0, 500}, {1, 0, 500, 300}});
    auto a = action("A", 1), b = action("B", 1), c = action("C", 2);
    a.observations = std::vector<std::string>{"Menu open"};
    a.physical = PhysicalInputUse{"A drag the app refuses otherwise."};
    const std::vector<RecordedAction> actions = {a, b, c, action("D", std::nullopt), action("E", 7)};
    const std::vector<JournalEvent> events = {
        event("pointer.move", "C", 2, 1000),
        event("pointer.down", "C", 2, 1499),
        event("pointer.up", "C", 2, 1500),   // cut: the span ends at 1500
        event("key.down", "C", 2, 999),      // cut: before the span
        event("key.down", "C", 1, 1200),     // another scene
        event("ui.settled", "C", 2, 1400, R"({"timedOut":true,"waitedMs":5})"),
        event("ui.settled", "C", 2, 1400, R"({"timedOut":false})"),
        event("pointer.drag", "A", 1, 100),
        event("ui.settled", "A", 1, 50, R"({"timedOut":"yes"})"),
        event("app", "A", 1, 60),
        event("app.saved", "A", 1, 70, R"([1,2])"),
    };
    const auto document = ActivityExporter::document(actions, events, map);
    EXPECT_EQ(document.durationNanoseconds, 800);
    ASSERT_EQ(document.entries.size(), 3u);
    const auto& first = document.entries[0];
    EXPECT_EQ(first.actionID, "C");
    EXPECT_EQ(first.segmentStartNanoseconds, 0);
    EXPECT_EQ(first.segmentEndNanoseconds, 500);
    EXPECT_EQ(first.inputStartNanoseconds, 0);
    EXPECT_EQ(first.inputEndNanoseconds, 499);
    ASSERT_EQ(first.inputMoments.size(), 1u);
    EXPECT_EQ(first.inputMoments[0].kind, "pointer.down");
    EXPECT_EQ(first.settledNanoseconds, 400);
    EXPECT_EQ(first.settleTimedOut, true);

    EXPECT_EQ(document.entries[1].actionID, "A");
    EXPECT_EQ(document.entries[2].actionID, "B");
    const auto& second = document.entries[1];
    EXPECT_EQ(second.segmentStartNanoseconds, 500);
    EXPECT_EQ(second.segmentEndNanoseconds, 800);
    EXPECT_EQ(second.inputStartNanoseconds, 600);
    EXPECT_EQ(second.inputEndNanoseconds, 600);
    EXPECT_TRUE(second.inputMoments.empty());
    EXPECT_EQ(second.settleTimedOut, false);
    ASSERT_TRUE(second.appEvents);
    ASSERT_EQ(second.appEvents->size(), 1u);
    EXPECT_EQ((*second.appEvents)[0].type, "saved");
    EXPECT_EQ((*second.appEvents)[0].detail, JSONValue(JSONObject()));
    EXPECT_EQ(second.observations, std::vector<std::string>{"Menu open"});
    EXPECT_EQ(second.physical, a.physical);
    EXPECT_EQ(document.entries[2].segmentStartNanoseconds, 500);
    EXPECT_FALSE(document.entries[2].settledNanoseconds);
    EXPECT_EQ(document.entries[2].json()["appEvents"], nullptr);
    EXPECT_EQ(document.entries[2].json()["caret"], nullptr);
    EXPECT_EQ(document.entries[2].json()["pageChanges"], nullptr);

    EXPECT_TRUE(ActivityExporter::document(actions, events, CursorExportMap({})).entries.empty());
}

TEST(ActivityExporter, BoundedListsPerEntry) {
    const CursorExportMap map({{1, 0, 0, 1'000'000}});
    std::vector<JournalEvent> events;
    for (int i = 0; i < 130; ++i)
        events.push_back(event("app.tick", "A", 1, 1000 - i, R"({"n":)" + std::to_string(i) + "}"));
    for (int i = 0; i < 601; ++i)
        events.push_back(event("text.caret", "A", 1, 2000 + i, R"({"x":)" + std::to_string(i) + R"(,"y":0,"width":1,"height":10})"));
    events.push_back(event("text.caret", "A", 1, 1999, R"({"x":0,"y":0,"width":0,"height":10})"));
    events.push_back(event("cdp.page-loaded", "A", 1, 3000, R"({"to":"b"})"));
    for (int i = 1; i < 17; ++i)
        events.push_back(event("cdp.page-loaded", "A", 1, 3000 + i, R"({"from":"a","to":"b/)" + std::to_string(i) + "\"}"));

    const auto document = ActivityExporter::document({action("A", 1)}, events, map);
    const auto& entry = document.entries.at(0);
    ASSERT_EQ(entry.appEvents->size(), 128u);
    EXPECT_EQ(entry.appEvents->front().timeNanoseconds, 1000 - 129);
    EXPECT_EQ(entry.appEvents->back().timeNanoseconds, 1000 - 2);
    ASSERT_EQ(entry.caret->size(), 600u);
    EXPECT_EQ(entry.caret->front().timeNanoseconds, 2000);
    EXPECT_EQ(entry.caret->back().timeNanoseconds, 2600);
    ASSERT_EQ(entry.pageChanges->size(), 15u);
    EXPECT_EQ(entry.pageChanges->front().to, "b/1");
    EXPECT_TRUE(entry.pageChanges->front().loaded);
}

TEST(ActivityExporter, ExportWritesARepeatablePrivateFile) {
    TakeFolder take;
    auto a = action("A", 2);
    a.activity = ActionActivity("Opens https://example.com/a", "To show the page.");
    take.journal({event("pointer.down", "A", 2, 1000), event("text.caret", "A", 2, 1100, R"({"x":1.5,"y":2,"width":1,"height":12})"),
                  event("cdp.page-loaded", "A", 2, 1200, R"({"from":"https://a/","to":"https://b/","loaded":false})")});
    take.map({{2, 1000, 0, 500}});
    EXPECT_EQ(ActivityExporter::exportActivity(take.path(), {a}), "activity.json");
    const auto path = take.folder / "activity.json";
    const std::string first = PlatformKit::readFile(path);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(first.substr(0, 34), "{\n  \"durationNanoseconds\" : 500,\n ");
    EXPECT_NE(first.find("\"description\" : \"Opens https:\\/\\/example.com\\/a\""), std::string::npos);
    EXPECT_NE(first.back(), '\n');
    ActivityExporter::exportActivity(take.path(), {a});
    EXPECT_EQ(PlatformKit::readFile(path), first);

    const auto document = ActivityDocument::fromJSON(parseRecordText(first, "activity.json"), "activity.json");
    ASSERT_EQ(document.entries.size(), 1u);
    EXPECT_EQ(document.entries[0].caret->at(0).rect, (CoordinateRect{1.5, 2, 1, 12}));
    EXPECT_EQ(document.entries[0].pageChanges->at(0).loaded, false);

    // A failed read leaves the earlier activity.json as it was.
    PlatformKit::writeFileAtomically(take.folder / "events.jsonl", "{\"kind\":\"key.down\",\"sourceNanoseconds\":1}");
    EXPECT_THROW(ActivityExporter::exportActivity(take.path(), {a}), RecordingError);
    EXPECT_EQ(PlatformKit::readFile(path), first);
}
