#include "Recorder/RecordingCore/EventAttribution.h"
#include "Recorder/RecordingCore/PageNotices.h"
#include "Recorder/RecordingCore/WindowTrack.h"

#include "tests/Recorder/Action/ActionTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace RecordingCore;
using namespace ActionTests;
namespace fs = std::filesystem;

namespace {

// 1000 × 500 points filmed as 2000 × 1000 pixels.
const CaptureTransform transform = CaptureTransform::checked(0, 0, 1000, 500, 2000, 1000);
// Scene 2 fills the first five seconds of the exported movie; scene 1's recording from
// 1 s to 3 s follows from 5 s on.
const std::vector<CursorExportSpan> spans = {{2, 0, 0, 5'000'000'000}, {1, 1'000'000'000, 5'000'000'000, 2'000'000'000}};

std::string sample(std::optional<std::string> front, const std::vector<ScreenWindowState::Window>& windows) {
    return encodeCompact(ScreenWindowState{42, std::move(front), windows}.json());
}

const ScreenWindowState::Window editor{42, "Editor", 7, {10, 20, 300, 200}};
const ScreenWindowState::Window above{43, std::nullopt, 8, {0, -300, 100, 100}};

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(WindowTrackExporter, BuildsStatesOnTheExportedClock) {
    const std::vector<JournalEvent> events = {
        event("screen.windows", 1, 1'500'000'000, sample("Editor", {editor, above})),
        event("screen.windows", 1, 3'000'000'000, sample("Editor", {editor})),  // exactly the end
        event("screen.windows", 1, 999'999'999, sample("Editor", {editor})),    // before the span
        event("screen.windows", 3, 1'500'000'000, sample("Editor", {editor})),  // a scene without span
        event("screen.windows", 1, 1'200'000'000, "not json"),
        event("screen.windows", 1, 1'200'000'000, R"({"frontApplication":"x"})"),
        event("pointer.move", 1, 1'200'000'000, sample("Editor", {editor})),
        event("screen.windows", 1, 1'100'000'000, sample(std::nullopt, {above})),
        event("screen.windows", 1, 1'100'000'000, sample("Second", {})),
    };
    const auto document = WindowTrackExporter::document(events, CursorExportMap(spans), transform);
    ASSERT_EQ(document.states.size(), 3u);
    EXPECT_EQ(document.states[0].timeNanoseconds, 5'100'000'000);
    EXPECT_EQ(document.states[0].frontApplication, std::nullopt);
    EXPECT_FALSE(document.states[0].json().objectValue()->has("frontApplication"));
    EXPECT_TRUE(document.states[0].windows.empty());
    EXPECT_EQ(document.states[1].frontApplication, "Second");
    EXPECT_EQ(document.states[2].timeNanoseconds, 5'500'000'000);
    EXPECT_EQ(document.states[2].seconds, 5.5);
    EXPECT_EQ(document.states[2].windows,
              (std::vector<WindowTrackDocument::Window>{{"Editor", 7, {20, 40, 600, 400}}}));
    EXPECT_EQ(WindowTrackDocument::fromJSON(document.json(), "track"), document);
}

TEST(WindowTrackExporter, WritesAPrivateSortedFileOnlyWhenThereAreStates) {
    Take take;
    take.map(spans);
    take.journal({event("pointer.move", 1, 1'500'000'000, "{}")});
    PlatformKit::writeFileAtomically(take.folder() / "windows.json", "old", 0644);
    EXPECT_EQ(WindowTrackExporter::exportTrack(take.folder(), transform), std::nullopt);
    EXPECT_EQ(PlatformKit::readFile(take.folder() / "windows.json"), "old");
    EXPECT_EQ(modeOf(take.folder() / "windows.json"), 0644u);

    take.journal({event("screen.windows", 1, 1'500'000'000, sample("Editor", {editor, above}))});
    EXPECT_EQ(WindowTrackExporter::exportTrack(take.folder(), transform), "windows.json");
    const std::string first = PlatformKit::readFile(take.folder() / "windows.json");
    EXPECT_EQ(modeOf(take.folder() / "windows.json"), 0600u);
    EXPECT_EQ(first, "{\n"
                     "  \"schemaVersion\" : 1,\n"
                     "  \"states\" : [\n"
                     "    {\n"
                     "      \"frontApplication\" : \"Editor\",\n"
                     "      \"seconds\" : 5.5,\n"
                     "      \"timeNanoseconds\" : 5500000000,\n"
                     "      \"windows\" : [\n"
                     "        {\n"
                     "          \"application\" : \"Editor\",\n"
                     "          \"frame\" : {\n"
                     "            \"height\" : 400,\n"
                     "            \"width\" : 600,\n"
                     "            \"x\" : 20,\n"
                     "            \"y\" : 40\n"
                     "          },\n"
                     "          \"windowID\" : 7\n"
                     "        }\n"
                     "      ]\n"
                     "    }\n"
                     "  ],\n"
                     "  \"timebase\" : \"exported_video\",\n"
                     "  \"video\" : \"tutorial.mov\"\n"
                     "}");
    EXPECT_EQ(WindowTrackExporter::exportTrack(take.folder(), transform), "windows.json");
    EXPECT_EQ(PlatformKit::readFile(take.folder() / "windows.json"), first);

    // A link in the file's place is replaced, never written through.
    PlatformKit::writeFileAtomically(take.root / "elsewhere", "keep", 0644);
    fs::remove(take.folder() / "windows.json");
    fs::create_symlink(take.root / "elsewhere", take.folder() / "windows.json");
    EXPECT_EQ(WindowTrackExporter::exportTrack(take.folder(), transform), "windows.json");
    EXPECT_FALSE(fs::is_symlink(take.folder() / "windows.json"));
    EXPECT_EQ(PlatformKit::readFile(take.root / "elsewhere"), "keep");
    EXPECT_EQ(PlatformKit::readFile(take.folder() / "windows.json"), first);

    // Exports running at once each leave the whole file.
    std::vector<std::thread> exports;
    for (int i = 0; i < 4; ++i)
        exports.emplace_back([&] { WindowTrackExporter::exportTrack(take.folder(), transform); });
    for (auto& thread : exports)
        thread.join();
    EXPECT_EQ(PlatformKit::readFile(take.folder() / "windows.json"), first);

    Take broken;
    broken.journal({event("screen.windows", 1, 1'500'000'000, sample("Editor", {editor}))});
    EXPECT_THROW(WindowTrackExporter::exportTrack(broken.folder(), transform), std::exception);
}

TEST(PageNotices, ExportsAppearancesOnTheExportedClock) {
    const auto scan = [](std::vector<PageNotice> notices) { return *PageNotices::details(notices); };
    const PageNotice saved{"Saved", {10, 10, 100, 20}};
    const PageNotice moved{"Saved", {10, 50, 100, 20}};
    const PageNotice error{"Error: try again", {0, 0, 50, 20}};
    // Recording starts at 1 s and shows from 5 s of the exported movie.
    Take take;
    take.map(spans);
    take.journal({
        event("page.notices", 1, 1'234'400'000, scan({saved})),
        event("page.notices", 1, 2'000'500'000, scan({})),
        event("page.notices", 1, 1'100'000'000, scan({error, error})),
        event("page.notices", 1, 2'500'000'000, scan({moved, error})),
        event("page.notices", 1, 2'700'000'000, scan({moved})),
        event("page.notices", 3, 2'900'000'000, scan({})),                  // no span for scene 3
        event("page.notices", 1, 3'000'000'000, scan({})),                  // the span's end
        event("page.notices", 1, 2'800'000'000, std::string(16385, ' ')),   // oversized details
    });
    PlatformKit::writeFileAtomically(take.folder() / "notices.json", "old", 0644);
    EXPECT_EQ(PageNotices::exportNotices(take.folder()), "notices.json");
    EXPECT_EQ(modeOf(take.folder() / "notices.json"), 0600u);
    const std::string text = PlatformKit::readFile(take.folder() / "notices.json");
    const auto document = PageNoticeDocument::fromJSON(parseRecordText(text, "notices"), "notices");
    const std::vector<PageNoticeDocument::Notice> expected = {
        {"Error: try again", {0, 0, 50, 20}, 5.1, 5.234},
        {"Saved", {10, 10, 100, 20}, 5.234, 6.001},
        {"Error: try again", {0, 0, 50, 20}, 6.5, 6.7},
        {"Saved", {10, 50, 100, 20}, 6.5, std::nullopt},
    };
    EXPECT_EQ(document.notices, expected);
    EXPECT_NE(text.find("\"goneSeconds\" : null"), std::string::npos);
    EXPECT_LT(text.find("\"kind\""), text.find("\"notices\""));
    EXPECT_LT(text.find("\"appearsSeconds\""), text.find("\"goneSeconds\""));
    EXPECT_EQ(PageNotices::exportNotices(take.folder()), "notices.json");
    EXPECT_EQ(PlatformKit::readFile(take.folder() / "notices.json"), text);

    Take quiet;
    quiet.map(spans);
    quiet.journal({event("screen.windows", 1, 1'500'000'000, "{}")});
    PlatformKit::writeFileAtomically(quiet.folder() / "notices.json", "old", 0644);
    EXPECT_EQ(PageNotices::exportNotices(quiet.folder()), std::nullopt);
    EXPECT_EQ(PlatformKit::readFile(quiet.folder() / "notices.json"), "old");
}

TEST(PageNotices, MillisecondsRoundHalfAwayFromZero) {
    const CursorExportMap map({{1, 0, 0, 10'000'000'000}});
    const auto list = *PageNotices::details({{"Saved", {0, 0, 30, 15}}});
    const auto document = PageNotices::document(
        {event("page.notices", 1, 1'234'400'000, list), event("page.notices", 1, 3'000'500'000, "[]")}, map);
    ASSERT_EQ(document.notices.size(), 1u);
    EXPECT_EQ(document.notices[0].appearsSeconds, 1.234);
    EXPECT_EQ(document.notices[0].goneSeconds, 3.001);
    EXPECT_EQ(PageNotices::details({}), "[]");
    EXPECT_EQ(list, R"([{"rect":{"height":15,"width":30,"x":0,"y":0},"text":"Saved"}])");
    EXPECT_EQ(PageNotices::notices(list), (std::vector<PageNotice>{{"Saved", {0, 0, 30, 15}}}));
    // Details are read up to 16384 bytes.
    const std::string padded = list + std::string(16384 - list.size(), ' ');
    EXPECT_EQ(PageNotices::notices(padded)->size(), 1u);
    EXPECT_EQ(PageNotices::notices(padded + " "), std::nullopt);
    for (const std::optional<std::string>& bad : {std::optional<std::string>(), std::optional<std::string>("{}"),
                                                  std::optional<std::string>(R"([{"text":"x"}])"),
                                                  std::optional<std::string>("[1]")})
        EXPECT_EQ(PageNotices::notices(bad), std::nullopt);
}

TEST(EventAttributionIndex, OwnsTimesBySpan) {
    EventAttributionIndex index;
    EXPECT_EQ(index.owner(0), nullptr);
    index.begin(100, 1, "A");
    index.end(200);
    EXPECT_EQ(*index.owner(100), (EventOwner{1, "A"}));
    EXPECT_EQ(*index.owner(199), (EventOwner{1, "A"}));
    EXPECT_EQ(index.owner(99), nullptr);
    EXPECT_EQ(index.owner(200), nullptr);

    const std::string boundary = "Invalid action attribution boundary.";
    EXPECT_EQ(failureOf([&] { index.begin(199, 2, "B"); }), boundary);
    EXPECT_EQ(failureOf([&] { index.begin(300, 0, "B"); }), boundary);
    EXPECT_EQ(failureOf([&] { index.begin(300, 2, ""); }), boundary);
    EXPECT_EQ(index.spans().size(), 1u);
    index.begin(200, 2, "B");
    EXPECT_EQ(failureOf([&] { index.begin(300, 3, "C"); }), boundary);
    EXPECT_EQ(index.owner(200)->actionID, "B");
    EXPECT_EQ(index.owner(9'000'000'000'000)->actionID, "B");

    const std::string end = "No active attribution span or invalid end timestamp.";
    EXPECT_EQ(failureOf([&] { index.end(150); }), end);
    index.end(200);
    EXPECT_EQ(failureOf([&] { index.end(250); }), end);
    EXPECT_EQ(index.owner(200), nullptr); // an empty span owns no time

    EventAttributionIndex fresh;
    EXPECT_EQ(failureOf([&] { fresh.begin(-1, 1, "A"); }), boundary);
    EXPECT_EQ(failureOf([&] { fresh.end(0); }), end);
}
