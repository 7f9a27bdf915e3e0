#include "SceneTestSupport.h"

#include "DodedaZid/Edit/SourceTimeline.h"

#include <cmath>

using namespace DodedaZid;
using namespace DodedaZid::SourceTimeline;
using SceneTests::compact;
using SceneTests::failure;

namespace {

using Status = std::map<std::int64_t, VoiceEntry>;

VoiceEntry ready(const std::string& clip) {
    return VoiceEntry{"ready", *SceneTests::parse(clip).objectValue()};
}

Timeline build(const std::vector<Row>& rows, const Status& status = {}, double duration = 10, double gap = 0.2,
               double speed = 1, const std::vector<std::int64_t>& removed = {}) {
    return sourceNarrationTimeline(rows, status, duration, gap, speed, removed);
}

std::vector<Row> manyRows(int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(Row{i, "word", static_cast<double>(i)});
    return rows;
}

} // namespace

TEST(SourceTimeline, EstimatesSilentPlaceholdersFromTheWords) {
    EXPECT_DOUBLE_EQ(estimateNarrationSeconds("one two three", 1), 1.2);
    EXPECT_DOUBLE_EQ(estimateNarrationSeconds("one", 1), 0.6);
    EXPECT_DOUBLE_EQ(estimateNarrationSeconds("one two three four", 0.8), 2.0);
    EXPECT_EQ(failure([] { estimateNarrationSeconds("x", 1.21); }), "Voice speed must be between 0.7 and 1.2.");
    EXPECT_EQ(failure([] { estimateNarrationSeconds("x", NAN); }), "Voice speed must be between 0.7 and 1.2.");

    const Timeline timeline = build({{1, "one two three", 0}, {2, "one", 5}});
    EXPECT_EQ(timeline.clips[0].samples, 57600);
    EXPECT_EQ(timeline.clips[1].samples, 28800);
    EXPECT_EQ(timeline.estimatedCount, 2);
    EXPECT_EQ(timeline.clips[0].recordingState, "missing");
}

TEST(SourceTimeline, NoRowsGiveTheWholeSourceAsSilence) {
    const Timeline timeline = build({}, {}, 2.5);
    EXPECT_TRUE(timeline.clips.empty());
    EXPECT_TRUE(timeline.gaps.empty());
    EXPECT_EQ(timeline.totalSamples, 120000);
    EXPECT_EQ(timeline.overrunSamples, 0);
    EXPECT_EQ(compact(timeline.json()),
              R"({"version":1,"mode":"source-narration-preview","sampleRate":48000,"sourceDurationSeconds":2.5,"sourceSamples":120000,"gapSamples":9600,"totalSamples":120000,"durationSeconds":2.5,"overrunSamples":0,"recordedCount":0,"estimatedCount":0,"shiftedCount":0,"removedCount":0,"estimateMethod":"Unrecorded clips: 150 words/minute × voice speed 1; minimum 0.6 s. Estimates are silent placeholders, not recordings.","clips":[],"gaps":[]})");
    EXPECT_EQ(sourceTimingReport(timeline),
              "SOURCE-ALIGNED REVIEW TIMING \u2022 48000 samples/second. Video plays unchanged.\n"
              "Speech starts at its source anchor unless moved later to avoid overlap, with 0.200 s minimum gap.\n"
              "Unrecorded clips: 150 words/minute \u00d7 voice speed 1; minimum 0.6 s. Estimates are silent placeholders, "
              "not recordings.\n"
              "<silence start=\"00:00.000\" length=\"00:02.500\" />");
    EXPECT_EQ(sourceTimingReport(build({}, {}, 0.00001)).find("<silence"), std::string::npos);
}

TEST(SourceTimeline, PlacesLinesInAnchorOrderWithTheGap) {
    const Status status = {
        {1, ready(R"({"path":"voice/1.wav","samples":96000,"sampleRate":48000,"sha":"s1","key":"k1"})")},
        {2, ready(R"({"path":"voice/2.wav","samples":48000})")},
        {3, VoiceEntry{"stale", std::nullopt}},
        {4, VoiceEntry{"import-needed", std::nullopt}},
    };
    // Row 2 is anchored inside row 1, so it moves to row 1's end plus the gap; row 4 runs
    // past the end of the source.
    const Timeline timeline = build(
        {{2, "Second <b> & 'quoted'", 1.0}, {1, "First", 0.5}, {3, "Third line here", 4.0}, {4, "Fourth", 9.5}},
        status, 10, 0.2, 1, {4, 99});
    ASSERT_EQ(timeline.clips.size(), 4u);
    struct Expected {
        std::int64_t id, listIndex, start, end, shift;
        bool placementEstimated;
        std::string state;
    };
    const std::vector<Expected> expected = {
        {1, 1, 24000, 120000, 0, false, "recorded"},
        {2, 0, 129600, 177600, 81600, false, "recorded"},
        {3, 2, 192000, 249600, 0, true, "stale"},
        {4, 3, 456000, 484800, 0, true, "missing"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Clip& clip = timeline.clips[i];
        EXPECT_EQ(clip.id, expected[i].id);
        EXPECT_EQ(clip.listIndex, expected[i].listIndex);
        EXPECT_EQ(clip.startSample, expected[i].start);
        EXPECT_EQ(clip.endSample, expected[i].end);
        EXPECT_EQ(clip.shiftSamples, expected[i].shift);
        EXPECT_EQ(clip.placementEstimated, expected[i].placementEstimated);
        EXPECT_EQ(clip.recordingState, expected[i].state);
    }
    EXPECT_EQ(timeline.recordedCount, 2);
    EXPECT_EQ(timeline.estimatedCount, 2);
    EXPECT_EQ(timeline.shiftedCount, 1);
    EXPECT_EQ(timeline.removedCount, 1);
    EXPECT_TRUE(timeline.clips[3].removed);
    EXPECT_EQ(timeline.clips[3].beyondSourceSamples, 4800);
    EXPECT_EQ(timeline.overrunSamples, 4800);
    EXPECT_EQ(timeline.totalSamples, 484800);
    EXPECT_EQ(timeline.gaps, (std::vector<Gap>{{0, 24000}, {120000, 129600}, {177600, 192000}, {249600, 456000}}));

    EXPECT_EQ(compact(timeline.clips[0].json()),
              R"({"id":1,"segmentId":1,"listIndex":1,"text":"First","sourceStartSeconds":0.5,"sourceStartSample":24000,"startSample":24000,"endSample":120000,"startSeconds":0.5,"endSeconds":2.5,"samples":96000,"durationSeconds":2,"shiftSamples":0,"shiftSeconds":0,"beyondSourceSamples":0,"estimated":false,"placementEstimated":false,"recordingState":"recorded","path":"voice/1.wav","key":"k1","sha":"s1"})");
    EXPECT_EQ(compact(timeline.clips[3].json()),
              R"({"removed":true,"id":4,"segmentId":4,"listIndex":3,"text":"Fourth","sourceStartSeconds":9.5,"sourceStartSample":456000,"startSample":456000,"endSample":484800,"startSeconds":9.5,"endSeconds":10.1,"samples":28800,"durationSeconds":0.6,"shiftSamples":0,"shiftSeconds":0,"beyondSourceSamples":4800,"estimated":true,"placementEstimated":true,"recordingState":"missing","path":null,"key":null,"sha":null})");
    const std::string second = compact(timeline.clips[1].json());
    EXPECT_EQ(second.substr(second.find("\"shiftSamples\"")),
              R"("shiftSamples":81600,"shiftSeconds":1.7,"beyondSourceSamples":0,"estimated":false,"placementEstimated":false,"recordingState":"recorded","path":"voice/2.wav","key":null,"sha":null})");
    EXPECT_EQ(compact(timeline.gaps[1].json()),
              R"({"startSample":120000,"endSample":129600,"startSeconds":2.5,"endSeconds":2.7,"seconds":0.2})");

    EXPECT_EQ(sourceTimingReport(timeline),
              "SOURCE-ALIGNED REVIEW TIMING \u2022 48000 samples/second. Video plays unchanged.\n"
              "Speech starts at its source anchor unless moved later to avoid overlap, with 0.200 s minimum gap.\n"
              "Unrecorded clips: 150 words/minute \u00d7 voice speed 1; minimum 0.6 s. Estimates are silent placeholders, "
              "not recordings.\n"
              "<silence start=\"00:00.000\" length=\"00:00.500\" />\n"
              "<say id=\"1\" source-start=\"00:00.500\" start=\"00:00.500\" end=\"00:02.500\" samples=\"96000\" "
              "estimated=\"false\" recording=\"recorded\">First</say>\n"
              "<silence start=\"00:02.500\" length=\"00:00.200\" />\n"
              "<say id=\"2\" source-start=\"00:01.000\" start=\"00:02.700\" end=\"00:03.700\" samples=\"48000\" "
              "estimated=\"false\" recording=\"recorded\">Second &lt;b&gt; &amp; &apos;quoted&apos;</say>\n"
              "<silence start=\"00:03.700\" length=\"00:00.300\" />\n"
              "<say id=\"3\" source-start=\"00:04.000\" start=\"00:04.000\" end=\"00:05.200\" samples=\"57600\" "
              "estimated=\"true\" recording=\"stale\">Third line here</say>\n"
              "<silence start=\"00:05.200\" length=\"00:04.300\" />\n"
              "<say id=\"4\" source-start=\"00:09.500\" start=\"00:09.500\" end=\"00:10.100\" samples=\"28800\" "
              "estimated=\"true\" recording=\"missing\">Fourth</say>\n"
              "Narration overrun beyond source: 00:00.100. Shorten or reposition narration; do not extend or edit the "
              "source video.");
}

TEST(SourceTimeline, PlacementDependsOnAnEstimateThroughAChainOfPushes) {
    const Status status = {
        {2, ready(R"({"path":"a.wav","samples":48000})")},
        {3, ready(R"({"path":"b.wav","samples":48000})")},
        {4, ready(R"({"path":"c.wav","samples":48000})")},
    };
    // 1 is estimated; 2 is pushed by it and 3 by 2; 4 starts at its own anchor.
    const Timeline timeline = build({{1, "one", 0}, {2, "two", 0.1}, {3, "three", 1.0}, {4, "four", 9}}, status, 20, 0);
    std::vector<bool> placements;
    for (const auto& clip : timeline.clips)
        placements.push_back(clip.placementEstimated);
    EXPECT_EQ(placements, (std::vector<bool>{true, true, true, false}));
    // With a gap of 0 a clip that starts exactly at the previous end adds no gap.
    EXPECT_EQ(timeline.gaps, (std::vector<Gap>{{124800, 432000}}));
    EXPECT_EQ(timeline.shiftedCount, 2);

    // Equal anchors keep the order in which the rows came.
    const Timeline tied = build({{7, "a", 2}, {3, "b", 2}});
    EXPECT_EQ(tied.clips[0].id, 7);
    EXPECT_EQ(tied.clips[1].id, 3);
}

TEST(SourceTimeline, RefusesBadInputWithItsMessage) {
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { build(manyRows(1001)); }, "The source timeline supports up to 1,000 narration clips."},
        {[] { build({}, {}, -0.0001); }, "Source duration must be between 0 and 86400."},
        {[] { build({}, {}, 86400.5); }, "Source duration must be between 0 and 86400."},
        {[] { build({}, {}, NAN); }, "Source duration must be between 0 and 86400."},
        {[] { build({}, {}, 1, 10.0001); }, "Narration gap must be between 0 and 10."},
        {[] { build({}, {}, 1, 0.2, 1.21); }, "Voice speed must be between 0.7 and 1.2."},
        {[] { build({}, {}, 1, 0.2, 1, {1, 1}); }, "Removed narration IDs must be unique positive integers."},
        {[] { build({}, {}, 1, 0.2, 1, {0}); }, "Removed narration IDs must be unique positive integers."},
        {[] { build({{1, "a", 0}, {1, "b", 0}}); }, "Timeline narration needs unique positive item IDs."},
        {[] { build({{0, "a", 0}}); }, "Timeline narration needs unique positive item IDs."},
        {[] { build({{1, "a", 86400.1}}); }, "Narration source anchor must be between 0 and 86400."},
        {[] { build({{1, "a", -1}}); }, "Narration source anchor must be between 0 and 86400."},
        {[] { build({{1, " \u00a0\n", 0}}); }, "Timeline narration must contain text."},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(message);
        EXPECT_EQ(failure(call), message);
    }
    EXPECT_EQ(build(manyRows(1000), {}, 2000).clips.size(), 1000u);
    EXPECT_NO_THROW(build({{1, "a", 86400}}, {}, 0, 10, 0.7));
    EXPECT_NO_THROW(build({}, {}, 1, 0, 1.2, {5}));
}

TEST(SourceTimeline, AReadyVoiceNeedsUsableMeasuredTiming) {
    const std::vector<std::string> refused = {
        R"({})",
        R"({"path":"a.wav","samples":0})",
        R"({"path":"a.wav","samples":1.5})",
        R"({"path":"a.wav","samples":"100"})",
        R"({"path":"a.wav","samples":9007199254740992})",
        R"({"path":"","samples":100})",
        R"({"samples":100})",
        R"({"path":"a.wav","samples":100,"sampleRate":44100})",
        R"({"path":"a.wav","samples":100,"sampleRate":"48000"})",
    };
    for (const auto& clip : refused) {
        SCOPED_TRACE(clip);
        EXPECT_EQ(failure([&] { build({{12, "a", 0}}, {{12, ready(clip)}}); }), "Voice 12 has invalid measured audio timing.");
    }
    EXPECT_EQ(failure([&] { build({{12, "a", 0}}, {{12, VoiceEntry{"ready", std::nullopt}}}); }),
              "Voice 12 has invalid measured audio timing.");
    for (const std::string rate : {"", R"(,"sampleRate":null)", R"(,"sampleRate":0)", R"(,"sampleRate":48000)"}) {
        SCOPED_TRACE(rate);
        EXPECT_EQ(build({{12, "a", 0}}, {{12, ready(R"({"path":"a.wav","samples":100)" + rate + "}")}}).clips[0].samples, 100);
    }
}

TEST(SourceTimeline, AudioWindowOfARecordedClip) {
    Clip clip;
    clip.startSample = 96000;  // 2 s
    clip.samples = 48000;      // 1 s
    clip.endSample = 144000;
    clip.path = "voice/a.wav";
    const auto before = audioWindow(clip, 1, 10, 2);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(*before, (AudioWindow{10.5, 0, 1}));
    EXPECT_EQ(audioWindow(clip, 2.25, 10, 1), (AudioWindow{10, 0.25, 0.75}));
    EXPECT_EQ(audioWindow(clip, 3, 10, 1), std::nullopt);
    EXPECT_EQ(failure([&] { audioWindow(clip, 0, 0, 1.25); }), "Invalid preview rate.");
    Clip estimated = clip;
    estimated.estimated = true;
    EXPECT_EQ(audioWindow(estimated, 0, 0, 1.5), std::nullopt);
    Clip removed = clip;
    removed.removed = true;
    EXPECT_EQ(audioWindow(removed, 0, 0, 1), std::nullopt);
    Clip silent = clip;
    silent.path = JSONValue(nullptr);
    EXPECT_EQ(audioWindow(silent, 0, 0, 1), std::nullopt);
}

TEST(SourceTimeline, PlayerArithmetic) {
    EXPECT_DOUBLE_EQ(videoTimeForSource(99, 2, 10), 2 + 10 - 0.000001);
    EXPECT_DOUBLE_EQ(videoTimeForSource(NAN, 2, 10), 2);
    EXPECT_DOUBLE_EQ(videoTimeForSource(-1, -3, 10), 0);
    EXPECT_DOUBLE_EQ(videoTimeForSource(5, 0, 0), 0);
    EXPECT_DOUBLE_EQ(timeAtTimelinePoint(-50, 0, 0, 100, 10), 0);
    EXPECT_DOUBLE_EQ(timeAtTimelinePoint(500, 0, 0, 100, 10), 10);
    EXPECT_DOUBLE_EQ(timeAtTimelinePoint(60, 10, 20, 100, 10), 7);
    EXPECT_DOUBLE_EQ(timeAtTimelinePoint(0.5, 0, 0, 0, 10), 5);
    EXPECT_EQ(xmlEscape("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
}
