// The pointer track exporter on a take folder's journal and export map.
#include "PlatformKit/System/SystemError.h"
#include "PointerTestSupport.h"
#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/MenuPicture.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CursorTrackExporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using PointerTests::TemporaryFolder;
using testing::StrEq;
using testing::ThrowsMessage;

const CaptureTransform transform = CaptureTransform::checked(0, 0, 160, 120, 320, 240);

// Scene 1 shows recording time 0 to 1 s at 0; scene 2 shows 5 s to 7 s at 1 s.
const std::string twoScenes =
    R"([{"scene":"1","file":"scene-0001.mov","recordingStartNs":"0","exportStartNs":"0","durationNs":"1000000000"},)"
    R"({"scene":"+2","file":"scene-0002.mov","recordingStartNs":"5000000000","exportStartNs":"1000000000","durationNs":"2000000000"}])";

JournalEvent journal(std::string kind, std::optional<std::int64_t> video, std::optional<std::int64_t> scene,
                     std::optional<CursorPoint> point = std::nullopt) {
    JournalEvent event(std::move(kind), 123);
    event.videoNanoseconds = video;
    event.scene = scene;
    event.videoPoint = point;
    event.point = CursorPoint{-1, -1};
    return event;
}

std::string lines(const std::vector<JournalEvent>& events) {
    std::string text;
    for (const auto& event : events)
        text += encodeCompact(event.json()) + "\n";
    return text;
}

struct Take {
    TemporaryFolder folder;
    Take(const std::string& map, const std::string& journal) {
        PointerTests::writeText(folder.path() / "export-map.json", map);
        PointerTests::writeText(folder.path() / "events.jsonl", journal);
    }
    std::filesystem::path track() const { return folder.path() / "cursor-track.json"; }
    CursorTrackDocument exported(std::optional<std::pair<std::int64_t, std::int64_t>> master = std::nullopt,
                                 const CaptureTransform& capture = transform) const {
        EXPECT_EQ(CursorTrackExporter::exportTrack(folder.path(), capture, master), "cursor-track.json");
        return CursorTrackDocument::decode(PointerTests::readText(track()));
    }
};

std::vector<std::pair<std::int64_t, std::string>> timeline(const CursorTrackDocument& document) {
    std::vector<std::pair<std::int64_t, std::string>> result;
    for (const auto& event : document.events)
        result.emplace_back(event.timeNanoseconds,
                            event.kind + (event.actionID ? ":" + *event.actionID : ""));
    return result;
}

TEST(CursorTrackExporter, MapsKeptEventsOntoTheMovieInTimeOrder) {
    JournalEvent late = journal("pointer.down", 5000000000, 2, CursorPoint{10, 20});
    late.button = 0;
    late.actionID = "click";
    JournalEvent early = journal("pointer.move", 200, 1, CursorPoint{1, 2});
    early.actionID = "first";
    JournalEvent same = journal("key.down", 200, 1);
    same.actionID = "second";
    JournalEvent menu = journal("cursor.menu", 300, 1);
    MenuPicture picture;
    picture.path = {"File", "Open"};
    picture.menus = {{{{"Open", std::nullopt, true, false}}, 0}};
    menu.details = picture.encoded();
    JournalEvent keyDetails = journal("key.down", 400, 1);
    keyDetails.details = "not carried";
    JournalEvent shaped = journal("cursor.shape", 6999999999, 2);
    shaped.cursorShape = CursorShape::ibeam;
    shaped.shapeSource = "accessibility-role";
    shaped.modifiers = 256;
    const std::string text =
        lines({late, early}) + "\n" +
        lines({same, menu, keyDetails, shaped, journal("pointer.move", 7000000000, 2),
               journal("pointer.move", 4999999999, 2), journal("pointer.move", 100, 3),
               journal("pointer.move", 100, std::nullopt), journal("pointer.move", std::nullopt, 1),
               journal("pointer", 100, 1), journal("input.key", 100, 1), journal("text.caret", 100, 1),
               journal("pointer.scroll-placed", 500, 1), journal("key.text-only", 600, 1)});
    const Take take(twoScenes, text);
    const CursorTrackDocument document = take.exported();

    EXPECT_EQ(timeline(document), (std::vector<std::pair<std::int64_t, std::string>>{
                                      {200, "pointer.move:first"},
                                      {200, "key.down:second"},
                                      {300, "cursor.menu"},
                                      {400, "key.down"},
                                      {500, "pointer.scroll-placed"},
                                      {600, "key.text-only"},
                                      {1000000000, "pointer.down:click"},
                                      {2999999999, "cursor.shape"},
                                  }));
    EXPECT_EQ(document.events[2].text, picture.encoded());
    EXPECT_EQ(document.events[3].text, std::nullopt);
    EXPECT_EQ(document.events[0].point, (CursorPoint{1, 2}));
    EXPECT_EQ(document.events[6].scene, 2);
    EXPECT_EQ(document.events[6].button, 0);
    EXPECT_EQ(document.events[7].shape, CursorShape::ibeam);
    EXPECT_EQ(document.events[7].shapeSource, "accessibility-role");
    EXPECT_EQ(document.events[7].modifiers, 256u);
    EXPECT_EQ(document.durationNanoseconds, 3000000000);
    EXPECT_EQ(document.video, "tutorial.mov");
    EXPECT_EQ(document.cursorSize, 56);

    struct stat status {};
    ASSERT_EQ(::stat(take.track().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The file is exactly the document's compact form, without a final line feed.
    EXPECT_EQ(PointerTests::readText(take.track()), document.encoded());
}

TEST(CursorTrackExporter, PictureAndPointerSizesFollowTheMasterAndTheCapture) {
    const Take take(twoScenes, "");
    struct Case {
        const char* name;
        std::optional<std::pair<std::int64_t, std::int64_t>> master;
        CaptureTransform capture;
        std::int64_t width, height;
        double cursorSize;
    };
    const std::vector<Case> cases = {
        {"master within a pixel", std::pair<std::int64_t, std::int64_t>{1920, 1080},
         CaptureTransform::checked(0, 0, 960, 540, 1921, 1079), 1920, 1080, 1079 * 28 / 540.0},
        {"master two pixels off", std::pair<std::int64_t, std::int64_t>{1920, 1080},
         CaptureTransform::checked(0, 0, 960, 900, 1918, 1800), 1918, 1800, 56},
        {"no master", std::nullopt, CaptureTransform::checked(0, 0, 1000, 1000, 640, 100), 640, 100, 4},
        {"a huge pointer", std::nullopt, CaptureTransform::checked(0, 0, 1000, 1000, 640, 16384), 640, 16384,
         458.752},
        {"lowered to the largest", std::nullopt, CaptureTransform::checked(0, 0, 1000, 500, 640, 10000), 640,
         10000, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = take.exported(c.master, c.capture);
        EXPECT_EQ(document.pixelWidth, c.width);
        EXPECT_EQ(document.pixelHeight, c.height);
        EXPECT_DOUBLE_EQ(document.cursorSize, c.cursorSize);
    }
}

TEST(CursorTrackExporter, RefusesMapsAndJournalsItCannotUseAndWritesNothing) {
    const std::string event = lines({journal("pointer.move", 10, 1, CursorPoint{1, 1})});
    struct Case {
        const char* name;
        std::string map;
        std::string journal;
        std::string message;
    };
    const std::string malformed = "Malformed video export map.";
    const std::string entry =
        R"("file":"a.mov","recordingStartNs":"0","exportStartNs":"0","durationNs":"1000")";
    const std::vector<Case> cases = {
        {"a scene with a blank", R"([{"scene":" 1",)" + entry + "}]", event, malformed},
        {"a scene with a fraction", R"([{"scene":"1.0",)" + entry + "}]", event, malformed},
        {"no durationNs", R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"0"}])", event, malformed},
        {"a span not starting at 0",
         R"([{"scene":"1","recordingStartNs":"0","exportStartNs":"5","durationNs":"10"}])", event,
         "Invalid export timeline map."},
        {"no scene joined", "[]", event,
         "Unsupported or excessive cursor track dimensions, duration or event count."},
        {"a last line without a line feed", twoScenes, event + event.substr(0, event.size() - 1),
         "Incomplete cursor journal line. Original video is retained."},
        {"an endless line", twoScenes, std::string(1048577, 'x'), "Oversized cursor journal line."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Take take(c.map, c.journal);
        EXPECT_THAT([&] { CursorTrackExporter::exportTrack(take.folder.path(), transform, std::nullopt); },
                    ThrowsMessage<RecordingError>(StrEq(c.message)));
        EXPECT_FALSE(std::filesystem::exists(take.track()));
    }
    // A scene given as a number and a line that is no journal event fail the reading.
    for (const auto& [map, journalText] :
         std::vector<std::pair<std::string, std::string>>{{R"([{"scene":1,)" + entry + "}]", event},
                                                          {twoScenes, "{\"kind\":3}\n"},
                                                          {twoScenes, "not json\n"}}) {
        const Take take(map, journalText);
        EXPECT_THROW(CursorTrackExporter::exportTrack(take.folder.path(), transform, std::nullopt),
                     RecordingError);
        EXPECT_FALSE(std::filesystem::exists(take.track()));
    }
    const TemporaryFolder empty;
    EXPECT_ANY_THROW(CursorTrackExporter::exportTrack(empty.path(), transform, std::nullopt));
}

TEST(CursorTrackExporter, ReadsTheMapAndTheJournalOnlyFromRegularFiles) {
    const std::string event = lines({journal("pointer.move", 10, 1, CursorPoint{1, 1})});
    for (const char* name : {"export-map.json", "events.jsonl"}) {
        for (const char* kind : {"a link to /dev/zero", "a FIFO"}) {
            SCOPED_TRACE(std::string(name) + " as " + kind);
            const Take take(twoScenes, event);
            const auto file = take.folder.path() / name;
            std::filesystem::remove(file);
            if (std::string(kind) == "a FIFO")
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            else
                std::filesystem::create_symlink("/dev/zero", file);
            EXPECT_THAT([&] { CursorTrackExporter::exportTrack(take.folder.path(), transform, std::nullopt); },
                        ThrowsMessage<PlatformKit::SystemError>(
                            StrEq("Could not read " + file.string() + ": Invalid argument")));
            EXPECT_FALSE(std::filesystem::exists(take.track()));
        }
    }
}

TEST(CursorTrackExporter, AnEarlierTrackIsReplacedWhole) {
    const Take take(twoScenes, lines({journal("pointer.move", 10, 1, CursorPoint{1, 1})}));
    PointerTests::writeText(take.track(), std::string(5000, 'x'));
    EXPECT_EQ(take.exported().events.size(), 1u);
}

} // namespace
