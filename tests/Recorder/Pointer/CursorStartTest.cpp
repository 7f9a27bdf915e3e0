// Where a take's pointer starts: an explicit window point, or where the previous take of
// the same window stopped, found among real take folders.
#include "Recorder/RecordingCore/CursorStart.h"
#include "PointerTestSupport.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace RecordingCore;
using PointerTests::TemporaryFolder;
using testing::StrEq;
using testing::ThrowsMessage;

const std::string advice =
    " Pass explicit cursor_start {x,y} in window points, or omit cursor_start for the default start.";

TEST(CursorStart, AnExplicitStartMustLieInsideTheWindow) {
    for (const auto& [x, y] :
         std::vector<std::pair<double, double>>{{NAN, 0}, {0, INFINITY}, {-1, 0}, {0, -0.5}})
        EXPECT_THAT([&] { CursorStart::explicitPoint(x, y); },
                    ThrowsMessage<RecordingError>(
                        StrEq("cursor_start {x,y} must be finite, non-negative window points.")));
    EXPECT_NO_THROW(CursorStart::explicitPoint(-0.0, 0));

    const CoordinateRect window{100, 50, 1280, 800};
    const CursorStart start = CursorStart::explicitPoint(1279.5, 10).resolved(window);
    EXPECT_EQ(start.global, (CursorPoint{1379.5, 60}));
    EXPECT_EQ(start.shape, CursorShape::arrow);
    EXPECT_THAT([&] { CursorStart::explicitPoint(1280, 10).resolved(window); },
                ThrowsMessage<RecordingError>(
                    StrEq("cursor_start (1280, 10) lies outside the 1280 \u00D7 800 selected "
                          "window. Use window points (0,0 = window top-left).")));
    EXPECT_THAT(
        [&] { CursorStart::explicitPoint(5000.25, 3.14159).resolved(window); },
        ThrowsMessage<RecordingError>(StrEq("cursor_start (5000.25, 3.14) lies outside the 1280 \u00D7 800 "
                                            "selected window. Use window points (0,0 = window top-left).")));
}

TEST(CursorStart, APreviousWindowMustHaveTheSameSizeWithinHalfAPoint) {
    CursorStart previous;
    previous.source = CursorStart::Source::previous;
    previous.window = {10, 10};
    previous.previousWindow = CoordinateRect{0, 0, 1440.5, 900};
    EXPECT_NO_THROW(previous.resolved({0, 0, 1440, 900}));
    previous.previousWindow = CoordinateRect{0, 0, 1440, 900};
    const std::string refused =
        "cursor_start: the previous take used a 1440 \u00D7 900 window; the selected window is "
        "1280 \u00D7 800. Restore the size or pass explicit cursor_start {x,y}.";
    EXPECT_THAT([&] { previous.resolved({0, 0, 1280, 800}); }, ThrowsMessage<RecordingError>(StrEq(refused)));
    EXPECT_THROW(previous.resolved({0, 0, 1440.51, 900}), RecordingError);
    previous.take = "7B2C";
    EXPECT_THAT(
        [&] {
            previous.resolved({0, 0, 1439.25, 900});
        },
        ThrowsMessage<RecordingError>(StrEq("cursor_start: 7B2C used a 1440 \u00D7 900 window; the selected "
                                            "window is 1439.25 \u00D7 900. Restore the size or pass explicit "
                                            "cursor_start {x,y}.")));
    // A point carried over from the previous take may lie left of or above the window.
    previous.window = {-20, -5};
    EXPECT_EQ(previous.resolved({100, 100, 1440, 900}).global, (CursorPoint{80, 95}));

    const CursorStart read = CursorStart::fromJSON(previous.json(), "cursorStart");
    EXPECT_EQ(read, previous);
    EXPECT_EQ(previous.json().description(),
              R"({"source":"previous","window":{"x":-20,"y":-5},"shape":"arrow","take":"7B2C",)"
              R"("previousWindow":{"x":0,"y":0,"width":1440,"height":900}})");
}

// A take folder of the recording root with the manifest keys the search reads.
struct Take {
    explicit Take(std::string folder) : folder(std::move(folder)) {}

    std::string folder;
    std::string createdAt = "2026-03-01T10:00:00Z";
    std::string phase = "finished";
    bool exported = true;
    bool geometry = true;
    std::optional<std::int32_t> processID = 41;
    std::optional<std::uint32_t> windowID = 7;
    std::optional<std::string> cdpTarget;
    std::vector<std::string> activeIDs = {"c1", "c2"};
    std::optional<std::string> blockedReason;
    std::vector<std::string> handoffBlocked;

    std::string sessionID() const { return "session-" + folder.substr(5, 4); }

    void write(const std::filesystem::path& root) const {
        JSONObject manifest;
        manifest.set("sessionID", sessionID());
        manifest.set("createdAt", createdAt);
        manifest.set("phase", phase);
        manifest.set("unrelated", JSONValue::object({{"anything", 1}}));
        if (exported)
            manifest.set("exportedFile", "tutorial.mov");
        if (processID)
            manifest.set("processID", *processID);
        if (windowID)
            manifest.set("windowID", *windowID);
        if (cdpTarget)
            manifest.set("cdp", JSONValue::object({{"targetID", *cdpTarget}}));
        if (geometry) {
            ResolvedCaptureGeometry captured;
            captured.window = {300, 200, 1440, 900};
            captured.rectangle = {0, 0, 1440, 900};
            captured.encodedWidth = 2880;
            captured.encodedHeight = 1800;
            captured.pointPixelScale = 2;
            manifest.set("captureGeometry", captured.json());
        }
        JSONValue::Array entries;
        for (const char* id : {"c1", "c2"}) {
            JSONObject entry;
            entry.set("id", id);
            entry.set("cursor", CursorPoint{310.5, id == std::string("c2") ? 260.0 : 210.0}.json());
            entry.set("shape", id == std::string("c2") ? "ibeam" : "arrow");
            if (blockedReason && id == std::string("c2"))
                entry.set("blockedReason", *blockedReason);
            entries.push_back(JSONValue(std::move(entry)));
        }
        manifest.set("checkpoints",
                     JSONValue::object(
                         {{"entries", JSONValue(std::move(entries))},
                          {"activeIDs", JSONValue(JSONValue::Array(activeIDs.begin(), activeIDs.end()))}}));
        if (!handoffBlocked.empty())
            manifest.set("handoffBlockedCheckpointIDs",
                         JSONValue(JSONValue::Array(handoffBlocked.begin(), handoffBlocked.end())));
        std::filesystem::create_directories(root / folder);
        PointerTests::writeText(root / folder / "manifest.json",
                                encodePretty(JSONValue(std::move(manifest))));
    }
};

const std::string takeA = "take-0b9d8f7e-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
const std::string takeB = "take-1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e6a";
const std::string takeC = "take-2d3e4f5a-6b7c-4d8e-9fa0-1b2c3d4e5f7b";

TEST(PreviousTakeCursor, ContinuesFromTheLatestFinishedTakeOfTheSameWindow) {
    const TemporaryFolder root;
    Take older{takeA};
    older.createdAt = "2026-03-01T09:00:00Z";
    Take latest{takeB};
    latest.createdAt = "2026-03-01T11:00:00Z";
    Take otherProcess{takeC};
    otherProcess.createdAt = "2026-03-02T11:00:00Z";
    otherProcess.processID = 42;
    for (const Take& take : {older, latest, otherProcess})
        take.write(root.path());
    std::filesystem::create_directories(root.path() / "take-not-a-take");
    std::filesystem::create_directories(root.path() / "elsewhere");

    const CursorStart start = PreviousTakeCursor::resolve(root.path(), 41, 7, std::nullopt, std::nullopt);
    EXPECT_EQ(start.source, CursorStart::Source::previous);
    EXPECT_EQ(start.take, latest.sessionID());
    EXPECT_EQ(start.checkpoint, "c2");
    EXPECT_EQ(start.shape, CursorShape::ibeam);
    EXPECT_EQ(start.window, (CursorPoint{10.5, 60}));
    EXPECT_EQ(start.previousWindow, (CoordinateRect{300, 200, 1440, 900}));
    EXPECT_EQ(start.global, std::nullopt);
}

TEST(PreviousTakeCursor, EqualTimesKeepTheTakeMetFirstAndBrowserTakesMatchByTarget) {
    const TemporaryFolder root;
    Take browser{takeA};
    browser.windowID.reset();
    browser.processID.reset();
    browser.cdpTarget = "page-1";
    browser.write(root.path());
    EXPECT_EQ(PreviousTakeCursor::resolve(root.path(), 41, 7, "page-1", std::nullopt).take,
              browser.sessionID());
    EXPECT_THROW(PreviousTakeCursor::resolve(root.path(), 41, 7, std::nullopt, std::nullopt), RecordingError);
    EXPECT_THROW(PreviousTakeCursor::resolve(root.path(), 41, 7, "page-2", std::nullopt), RecordingError);

    Take noProcess{takeB};
    noProcess.processID.reset();
    noProcess.write(root.path());
    EXPECT_THAT(
        [&] { PreviousTakeCursor::resolve(root.path(), 41, 7, std::nullopt, std::nullopt); },
        ThrowsMessage<RecordingError>(StrEq("cursor_start=previous found no finished, exported take for this "
                                            "window in the recording root." +
                                            advice)));
}

TEST(PreviousTakeCursor, ANamedTakeIsCheckedAndItsNotesAreReported) {
    const TemporaryFolder root;
    const std::string nameMessage = "cursor_start.take must be a take directory name such as take-<uuid>.";
    std::string upper = takeA;
    std::transform(upper.begin() + 5, upper.end(), upper.begin() + 5, ::toupper);
    for (const std::string& name :
         {std::string("take-abc"), std::string("TAKE-0b9d8f7e-1a2b-4c3d-8e9f-0a1b2c3d4e5f"), upper})
        EXPECT_THAT([&] { PreviousTakeCursor::resolve(root.path(), 1, 1, std::nullopt, name); },
                    ThrowsMessage<RecordingError>(StrEq(nameMessage)));
    EXPECT_THAT([&] { PreviousTakeCursor::resolve(root.path(), 1, 1, std::nullopt, takeA); },
                ThrowsMessage<RecordingError>(StrEq("cursor_start.take cannot be used. " + takeA +
                                                    " has no readable manifest." + advice)));

    struct Case {
        const char* name;
        std::function<void(Take&)> change;
        std::string message;
    };
    const std::string unfinished =
        "cursor_start.take cannot be used. " + takeA + " is not a finished, exported take." + advice;
    const std::vector<Case> cases = {
        {"finalizing", [](Take& t) { t.phase = "finalizing"; }, unfinished},
        {"not exported", [](Take& t) { t.exported = false; }, unfinished},
        {"without geometry", [](Take& t) { t.geometry = false; }, unfinished},
        {"an unknown phase", [](Take& t) { t.phase = "done"; },
         "cursor_start.take cannot be used. " + takeA + " has no readable manifest." + advice},
        {"a blocked last checkpoint", [](Take& t) { t.blockedReason = "held drag"; },
         "cursor_start: " + takeA +
             " ended on a non-restorable checkpoint (held drag or native-dialog route). "
             "Pass explicit cursor_start {x,y} in window points."},
        {"a last checkpoint left by a handoff", [](Take& t) { t.handoffBlocked = {"c2"}; },
         "cursor_start: " + takeA +
             " ended on a non-restorable checkpoint (held drag or native-dialog route). "
             "Pass explicit cursor_start {x,y} in window points."},
        {"an active id without entry",
         [](Take& t) {
             t.activeIDs = {"c1", "c9"};
         },
         "cursor_start: " + takeA +
             " has no active checkpoint. Pass explicit cursor_start {x,y} in window points."},
        {"no active ids", [](Take& t) { t.activeIDs.clear(); },
         "cursor_start: " + takeA +
             " has no active checkpoint. Pass explicit cursor_start {x,y} in window points."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Take take{takeA};
        // A named take need not belong to the window.
        take.windowID = 999;
        c.change(take);
        take.write(root.path());
        EXPECT_THAT([&] { PreviousTakeCursor::resolve(root.path(), 1, 1, std::nullopt, takeA); },
                    ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
}

TEST(PreviousTakeCursor, AManifestLargerThan64MiBCountsAsUnreadable) {
    const TemporaryFolder root;
    Take take{takeA};
    take.write(root.path());
    const auto file = root.path() / takeA / "manifest.json";
    const std::string text = PointerTests::readText(file);
    std::filesystem::resize_file(file, 67108864 + 1);
    {
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.write(std::string(67108864 + 1 - text.size(), ' ').data(),
                     static_cast<std::streamsize>(67108864 + 1 - text.size()));
    }
    EXPECT_THAT([&] { PreviousTakeCursor::resolve(root.path(), 41, 7, std::nullopt, takeA); },
                ThrowsMessage<RecordingError>(StrEq("cursor_start.take cannot be used. " + takeA +
                                                    " has no readable manifest." + advice)));
    std::filesystem::resize_file(file, 67108864);
    EXPECT_EQ(PreviousTakeCursor::resolve(root.path(), 41, 7, std::nullopt, takeA).take, take.sessionID());
}

} // namespace
