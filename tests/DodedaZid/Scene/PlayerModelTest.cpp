#include "SceneTestSupport.h"

#include "DodedaZid/Edit/PlayerModel.h"

#include <cmath>

using namespace DodedaZid;
using namespace DodedaZid::PlayerModel;
using SceneTests::compact;
using SceneTests::failure;

namespace {

Shot laid(ShotKind type, std::int64_t start, std::int64_t frames, std::string sourceId, double from, double to) {
    Shot shot(type, frames, "recorded-action", "scene", std::move(sourceId));
    shot.startSeconds = from;
    shot.endSeconds = to;
    shot.atSeconds = from;
    shot.outputStartFrame = start;
    shot.outputEndFrame = start + frames;
    return shot;
}

} // namespace

TEST(PlayerModel, PlaybackClipsFollowTheBeats) {
    Beat placed("intro/n1", "n1", "intro", "Hello", 96000, false, JSONValue("voice/n1.wav"), JSONValue(nullptr),
                JSONValue("key-1"));
    placed.audioStartSample = 48000;
    const Beat unplaced("intro/n2", "n2", "intro", "Later", 24000, true);
    const auto clips = playbackClips({placed, unplaced});
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0].startSeconds, 1);
    EXPECT_EQ(clips[0].endSeconds, 3);
    EXPECT_EQ(clips[0].durationSeconds, 2);
    EXPECT_EQ(clips[1].startSeconds, 0);
    EXPECT_EQ(clips[1].endSeconds, 0.5);
    EXPECT_EQ(compact(clips[0].json()),
              R"({"id":"intro/n1","sceneId":"intro","itemId":"n1","text":"Hello","path":"voice/n1.wav","sha":null,"key":"key-1","samples":96000,"durationSeconds":2,"startSeconds":1,"endSeconds":3,"estimated":false,"removed":false,"previewMuted":false})");
    EXPECT_EQ(compact(clips[1].json()),
              R"({"id":"intro/n2","sceneId":"intro","itemId":"n2","text":"Later","samples":24000,"durationSeconds":0.5,"startSeconds":0,"endSeconds":0.5,"estimated":true,"removed":false,"previewMuted":false})");
}

TEST(PlayerModel, VisibleThumbnailSlotsReachOneBeyondTheViewport) {
    const auto frames = visibleFrames(20, 1000, 250, 300, 100);
    std::vector<std::int64_t> indexes;
    for (const auto& frame : frames)
        indexes.push_back(frame.index);
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(frames[0], (VisibleFrame{1, 100, 100, 3}));

    const auto narrowLast = visibleFrames(10, 950, 900, 100, 100);
    ASSERT_FALSE(narrowLast.empty());
    EXPECT_EQ(narrowLast.back(), (VisibleFrame{9, 900, 50, 10 - 0.000001}));
    EXPECT_EQ(visibleFrames(10, 950, 0, 2000, 100).size(), 10u);
    for (auto [duration, width, size] : std::vector<std::tuple<double, double, double>>{{0, 100, 10}, {10, 0, 10}, {10, 100, 0}, {NAN, 100, 10}}) {
        SCOPED_TRACE(duration);
        EXPECT_TRUE(visibleFrames(duration, width, 0, 100, size).empty());
    }
    EXPECT_TRUE(visibleFrames(10, 100, 5000, 100, 10).empty());
    EXPECT_TRUE(visibleFrames(10, 100, NAN, 100, 10).empty());
    EXPECT_TRUE(visibleFrames(10, 100, 0, INFINITY, 10).empty());
}

TEST(PlayerModel, FrameEvidenceComparesWithOneIntervalEarlier) {
    const std::vector<Shot> shots = {laid(ShotKind::play, 0, 60, "take-a", 10, 12), laid(ShotKind::play, 60, 30, "take-b", 0, 1),
                                     laid(ShotKind::hold, 90, 30, "take-b", 5, 5)};
    const OutputTimeline timeline{shots, FrameRate::parse("30"), 4};
    const std::map<std::string, double, std::less<>> origins = {{"take-a", 100}};

    struct Case {
        double time;
        std::string source;
        double media;
        double reference;
        bool hold;
    };
    const std::vector<Case> cases = {
        {0, "take-a", 110, 110, false},
        {1.5, "take-a", 111.5, 111, false},
        {2.25, "take-b", 0.25, 0.25, false},  // the earlier point lies in another shot
        {3.5, "take-b", 5, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const FrameEvidence evidence = frameEvidence(timeline, c.time, 0.5, origins);
        EXPECT_EQ(evidence.sourceId, c.source);
        EXPECT_DOUBLE_EQ(evidence.mediaSeconds, c.media);
        EXPECT_DOUBLE_EQ(evidence.referenceMediaSeconds, c.reference);
        EXPECT_EQ(evidence.hold, c.hold);
    }
    EXPECT_EQ(previewAt(timeline, 3.5).type, ShotKind::hold);
    EXPECT_EQ(failure([] { frameEvidence(OutputTimeline{{}, FrameRate::parse("30"), 0}, 0, 1, {}); }),
              "No output picture is available.");
    EXPECT_EQ(failure([] { previewAt(OutputTimeline{{}, FrameRate::parse("30"), 0}, 0); }), "No output picture is available.");
}

TEST(PlayerModel, SelectionInsideTheRecording) {
    const SourceRange range{10, 20};
    EXPECT_EQ(sourceSelection(range, 4, 1), (Selection{11, 14}));
    EXPECT_EQ(sourceSelection(range, 0, 10), (Selection{10, 20}));
    for (auto [a, b] : std::vector<std::pair<double, double>>{{1, 1}, {0, 10.5}, {-1, 2}, {NAN, 2}, {0, INFINITY}}) {
        SCOPED_TRACE(b);
        EXPECT_EQ(failure([&] { sourceSelection(range, a, b); }), "Choose a non-empty range inside this original recording.");
    }
}

TEST(PlayerModel, DraggingAnIntervalSnapsToFrames) {
    EXPECT_EQ(dragInterval(2, 5, "start", 5, 10, 30), (Interval{5 - 1.0 / 30, 5}));
    EXPECT_EQ(dragInterval(2, 5, "start", -3, 10, 30), (Interval{0, 5}));
    EXPECT_EQ(dragInterval(2, 5, "end", 99, 10, 30), (Interval{2, 10}));
    EXPECT_EQ(dragInterval(2, 5, "end", 0, 10, 30), (Interval{2, 2 + 1.0 / 30}));
    EXPECT_EQ(dragInterval(2, 5, "move", 9, 10, 30), (Interval{7, 10}));
    EXPECT_EQ(dragInterval(2, 5, "move", -9, 10, 30), (Interval{0, 3}));
    EXPECT_EQ(dragInterval(2, 5, "move", 1.016, 10, 30).start, 1.0);
    EXPECT_EQ(dragInterval(2, 5, "move", 1.017, 10, 30).start, 31.0 / 30);
    EXPECT_EQ(failure([] { dragInterval(2, 5, "Start", 1, 10, 30); }), "Unknown interval edge.");
    for (auto [start, end, duration, fps] :
         std::vector<std::tuple<double, double, double, double>>{{2, 2, 10, 30}, {2, 5, 0, 30}, {2, 5, 10, 0}, {2, NAN, 10, 30}}) {
        SCOPED_TRACE(end);
        EXPECT_EQ(failure([&] { dragInterval(start, end, "end", 1, duration, fps); }), "Invalid source interval.");
    }
}
