#include "StudioMedia/Picture/PictureSpans.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace StudioMedia;
using Span = ActivityTimeline::Span;
using AppEvent = ActivityTimeline::AppEvent;

const PictureAnalysisParameters defaults;

std::string bboxLine(int n, const std::string& time, const std::string& box = "") {
    return "[Parsed_bbox_3 @ 0x55d0c0a3c5c0] n:" + std::to_string(n) + " pts:" + std::to_string(n * 512) +
           " pts_time:" + time + box + "\n";
}

std::string spanError(const std::function<void()>& run) {
    try {
        run();
    } catch (const PictureSpanError& error) {
        return error.message();
    }
    return "(none)";
}

TEST(PictureSpans, ReadsTheBBoxLog) {
    const std::string log = "[Parsed_scale_0 @ 0x1] w:720 h:405\n" + bboxLine(0, "0.0333333") +
                            bboxLine(1, "0.0666667", " x1:10 x2:19 y1:5 y2:9 w:10 h:5") +
                            bboxLine(2, "0.1", " x1:0 x2:1 y1:0 y2:13 w:2 h:14") +
                            bboxLine(3, "0.133333", " x1:0 x2:2 y1:0 y2:13 w:3 h:14") +
                            bboxLine(4, "0.166667", " x1:0 x2:1 y1:0 y2:14 w:2 h:15") + bboxLine(1, "0.0666667", " w:10 h:5");
    const auto frames = PictureSpans::parseBBoxLog(log, defaults);
    EXPECT_EQ(frames, (std::vector<FrameChange>{
                          {0.0333333, false}, {0.0666667, true}, {0.1, false}, {0.133333, true}, {0.166667, true}}));
}

TEST(PictureSpans, RefusesBadLogs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {bboxLine(0, "0") + bboxLine(1, "0.5") + bboxLine(3, "1"), "Incomplete ffmpeg bbox log"},
        {bboxLine(1, "0.5"), "Incomplete ffmpeg bbox log"},
        {"[Parsed_scale_0 @ 0x1] n:0 pts:0 pts_time:0\n", "ffmpeg bbox produced no frames"},
        {"", "ffmpeg bbox produced no frames"},
        {bboxLine(0, "0") + bboxLine(0, "0.1"), "Conflicting ffmpeg bbox lines for frame 0"},
        {bboxLine(0, "0") + bboxLine(0, "0", " w:9 h:9"), "Conflicting ffmpeg bbox lines for frame 0"},
        {bboxLine(0, "NOPTS"), "ffmpeg bbox frame has no usable timestamp"},
        {bboxLine(0, "nan"), "ffmpeg bbox frame has no usable timestamp"},
        {bboxLine(0, "inf"), "ffmpeg bbox frame has no usable timestamp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spanError([&] { PictureSpans::parseBBoxLog(c.first, defaults); }), c.second) << c.first;
    // A frame number beyond 64 bits is passed over, not misread.
    EXPECT_EQ(PictureSpans::parseBBoxLog(bboxLine(0, "0") + "[Parsed_bbox_0 @ 0x1] n:99999999999999999999 pts:1 "
                                                            "pts_time:1\n",
                                         defaults)
                  .size(),
              1u);
}

TEST(PictureSpans, StaticSpans) {
    const std::vector<FrameChange> frames = {{0.0, false}, {1.0, true}, {1.2, true}, {2.0, false}};
    EXPECT_EQ(PictureSpans::staticSpans(frames, 3.0, defaults), (std::vector<TimeSpan>{{0.0, 1.0}, {1.2, 3.0}}));
    // A gap of exactly the minimum counts.
    EXPECT_EQ(PictureSpans::staticSpans({{0.0, false}, {0.3, true}}, 0.3, defaults),
              (std::vector<TimeSpan>{{0.0, 0.3}}));
    EXPECT_EQ(PictureSpans::staticSpans({{0.0, false}}, 0.2, defaults), std::vector<TimeSpan>{});
    EXPECT_EQ(PictureSpans::staticSpans({{0.0, false}}, 5.0, defaults), (std::vector<TimeSpan>{{0.0, 5.0}}));
    // Ends past the duration are cut; boundaries are rounded to six decimals.
    EXPECT_EQ(PictureSpans::staticSpans({{0.0, false}, {4.0000004, true}}, 3.0, defaults),
              (std::vector<TimeSpan>{{0.0, 3.0}}));
    EXPECT_EQ(PictureSpans::staticSpans({{0.0, false}, {1.0000004, true}}, 1.0000004, defaults),
              (std::vector<TimeSpan>{{0.0, 1.0}}));
    EXPECT_EQ(spanError([] { PictureSpans::staticSpans({{0.5, true}, {0.4, true}}, 1.0, defaults); }),
              "ffmpeg bbox timestamps are not increasing");
    EXPECT_EQ(spanError([] { PictureSpans::staticSpans({{-0.1, true}}, 1.0, defaults); }),
              "ffmpeg bbox timestamps are not increasing");
}

TEST(PictureSpans, Subtract) {
    const std::vector<TimeSpan> covered = {{11.5, 13.0}, {15.0, 20.0}};
    EXPECT_EQ(PictureSpans::subtract(10.4, 20.0, covered),
              (std::vector<std::pair<double, double>>{{10.4, 11.5}, {13.0, 15.0}}));
    EXPECT_EQ(PictureSpans::subtract(12.0, 25.0, covered),
              (std::vector<std::pair<double, double>>{{13.0, 15.0}, {20.0, 25.0}}));
    EXPECT_EQ(PictureSpans::subtract(1.0, 2.0, covered), (std::vector<std::pair<double, double>>{{1.0, 2.0}}));
    EXPECT_TRUE(PictureSpans::subtract(16.0, 18.0, covered).empty());
}

TEST(PictureSpans, PlaybackIntent) {
    EXPECT_TRUE(PictureSpans::isPlaybackIntent("Click Run", "WATCH the result"));
    EXPECT_TRUE(PictureSpans::isPlaybackIntent("Start the demo.", ""));
    EXPECT_TRUE(PictureSpans::isPlaybackIntent("Ätsch-Playback", ""));
    EXPECT_FALSE(PictureSpans::isPlaybackIntent("Open the playground", "see it"));
    EXPECT_FALSE(PictureSpans::isPlaybackIntent("replay", "watcher"));
    EXPECT_FALSE(PictureSpans::isPlaybackIntent(" ", "\n"));
}

Span action(const std::string& id, double start, double end, std::vector<double> inputs, std::string tool = "click",
            std::string description = "Click Save", std::string purpose = "") {
    return Span{id, "action-" + id, std::move(tool), start, end, std::move(inputs), std::move(purpose),
                std::move(description)};
}

AppEvent appEvent(const std::string& type, double seconds, const std::string& id = "e") {
    return AppEvent{type, static_cast<std::int64_t>(seconds * 1e9), seconds, id, "action-" + id};
}

TEST(PictureSpans, PostInputWaits) {
    const std::vector<TimeSpan> still = {{11.5, 13.0}, {15.0, 20.0}};
    EXPECT_EQ(PictureSpans::waits({action("a", 10.0, 20.0, {10.0})}, still, {}, 30.0, defaults),
              (std::vector<WaitSpan>{{13.0, 15.0, "action-a", "post-input-activity"}}));
    // Playback words and actions without inputs make no post-input wait.
    EXPECT_TRUE(PictureSpans::waits({action("a", 10.0, 20.0, {10.0}, "click", "Watch it")}, still, {}, 30.0, defaults).empty());
    EXPECT_TRUE(PictureSpans::waits({action("a", 10.0, 20.0, {})}, still, {}, 30.0, defaults).empty());
}

TEST(PictureSpans, AppEventWaits) {
    const std::vector<AppEvent> withTask = {appEvent("ai.task.done", 9.0), appEvent("ai.run.start", 5.0),
                                            appEvent("ai.run.done", 6.0)};
    EXPECT_EQ(PictureSpans::waits({}, {}, withTask, 30.0, defaults),
              (std::vector<WaitSpan>{{5.0, 9.0, "action-e", "app-event"}}));
    EXPECT_TRUE(PictureSpans::waits({}, {}, {appEvent("ai.run.start", 5.0), appEvent("ai.run.done", 6.0)}, 30.0, defaults)
                    .empty());
    // A start inside a run is passed over; a run without its end makes no wait; the end is cut at the duration.
    const std::vector<AppEvent> runs = {appEvent("ai.run.start", 1.0, "x"), appEvent("ai.run.start", 2.0, "y"),
                                        appEvent("ai.run.done", 4.0), appEvent("ai.run.start", 5.0, "z"),
                                        appEvent("ai.run.done", 9.0), appEvent("ai.run.start", 9.5)};
    EXPECT_EQ(PictureSpans::waits({}, {}, runs, 8.0, defaults),
              (std::vector<WaitSpan>{{1.0, 4.0, "action-x", "app-event"}, {5.0, 8.0, "action-z", "app-event"}}));
}

TEST(PictureSpans, WaitsMerge) {
    // Post-input (10, 12) and app event (11, 14) overlap: one wait with the app event's action.
    const auto merged = PictureSpans::waits({action("a", 10.0, 12.0, {9.6})}, {},
                                            {appEvent("ai.run.start", 11.0, "b"), appEvent("ai.run.done", 14.0, "b")},
                                            30.0, defaults);
    EXPECT_EQ(merged, (std::vector<WaitSpan>{{10.0, 14.0, "action-b", "app-event"}}));
    // Touching waits stay apart.
    const auto touching = PictureSpans::waits({action("a", 10.0, 12.0, {9.6})}, {},
                                              {appEvent("ai.run.start", 12.0, "b"), appEvent("ai.run.done", 14.0, "b")},
                                              30.0, defaults);
    EXPECT_EQ(touching, (std::vector<WaitSpan>{{10.0, 12.0, "action-a", "post-input-activity"},
                                               {12.0, 14.0, "action-b", "app-event"}}));
}

TEST(PictureSpans, ReadingSpans) {
    const std::string long600(600, 'r');
    const std::string accented = std::string(499, 'a') + "\xC3\xA9\xC3\xA9";
    const auto spans = PictureSpans::reading(
        {action("c", 20.0, 25.0, {}, "recording_hold", "Hold", accented), action("a", 5.0, 40.0, {}, "recording_hold", "Hold", long600),
         action("b", 1.0, 2.0, {}, "recording_hold", "Hold", ""), action("d", 3.0, 4.0, {}, "click", "x", "p"),
         action("e", 31.0, 32.0, {}, "recording_hold", "Hold", "late")},
        30.0);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (ReadingSpan{5.0, 30.0, "action-a", std::string(500, 'r')}));
    EXPECT_EQ(spans[1], (ReadingSpan{20.0, 25.0, "action-c", std::string(499, 'a') + "\xC3\xA9"}));
}

TEST(PictureSpans, StableSortKeepsTies) {
    const std::vector<std::pair<int, char>> items = {{2, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}};
    const auto sorted = PictureSpans::stableSorted(items, [](const auto& x, const auto& y) { return x.first < y.first; });
    EXPECT_EQ(sorted, (std::vector<std::pair<int, char>>{{1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}}));
}

TEST(PictureSpans, ParametersJSON) {
    EXPECT_EQ(PythonJSON::dumps(PictureAnalysisParameters{}.json(), 2),
              "{\n  \"scaleWidth\": 720,\n  \"minVal\": 24,\n  \"caretMaxWidth\": 2,\n  \"caretMaxHeight\": 14,\n"
              "  \"minStaticSeconds\": 0.3,\n  \"clickRingSeconds\": 0.4,\n  \"minWaitSeconds\": 1.5\n}");
    EXPECT_EQ(PictureSpans::rounded(0.1234565), 0.123456); // the float lies below the half
    EXPECT_EQ(PictureSpans::rounded(2.5e-7), 0.0);          // C prints 0.000000
}

} // namespace
