#include "tests/DodedaZid/Compiler/ShotFixtures.h"

#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Model/QualityContract.h"
#include "DodedaZid/Model/SceneEdit.h"

#include <cmath>
#include <limits>
#include <string>

using namespace DodedaZid;
using CompilerTests::failure;
using namespace ShotFixtures;

namespace {

SceneEdit plainEdit(double ramp = 0) {
    SceneEdit edit;
    edit.speedRampSeconds = ramp;
    return edit;
}

std::int64_t framesOf(const std::vector<Shot>& shots) {
    std::int64_t total = 0;
    for (const auto& shot : shots)
        if (!shot.isRemoved())
            total += shot.outputFrames;
    return total;
}

} // namespace

TEST(SilentTimeReduction, LongWaitsAreSpedUpWithinTheContract) {
    const QualityContract contract;
    struct Case {
        std::int64_t frames;
        std::int64_t after;
    };
    // max(75, ceil(L / 8)): 300 → 75 at speed 4, 75 stays, 1000 → 125.
    for (const Case& c : {Case{300, 75}, Case{75, 75}, Case{1000, 125}}) {
        const double seconds = static_cast<double>(c.frames) / 30;
        const auto result = Pacing::reduceUncovered(laid({playOf(0, seconds, c.frames, "wait")}), {}, thirty,
                                                    plainEdit(), contract, {AnalysisSpan{0, seconds, "wait"}}, false);
        EXPECT_EQ(framesOf(result.editor), c.after) << c.frames;
        if (c.frames == 300) {
            ASSERT_EQ(result.editor.size(), 1u);
            EXPECT_EQ(*result.editor[0].speed, 4);
            EXPECT_EQ(result.summary.spedSourceFrames, 300);
            EXPECT_EQ(result.summary.spedOutputFrames, 75);
            EXPECT_EQ(result.summary.savedFrames, 225);
            EXPECT_EQ(result.summary.passages, 1);
            EXPECT_FALSE(result.summary.applied);
        }
    }
    // With the default ramp the speed-up eases in and out and is named by its passage.
    SceneEdit easing;
    const auto eased = Pacing::reduceUncovered(laid({playOf(0, 11, 330, "w")}), {}, thirty, easing, contract,
                                               {AnalysisSpan{1, 11, "wait"}}, false);
    ASSERT_GT(eased.editor.size(), 3u);
    EXPECT_EQ(*eased.editor[0].id, "w");
    EXPECT_EQ(eased.editor[0].outputFrames, 30);
    EXPECT_EQ(*eased.editor[1].id, "w-r30");
    EXPECT_EQ(eased.editor[1].reason, "speed-ramp");
    EXPECT_EQ(*eased.editor[2].id, "w-r30-1");
    EXPECT_EQ(eased.editor[1].startSeconds, 1);
    EXPECT_EQ(eased.editor.back().endSeconds, 11);
    EXPECT_EQ(eased.editor[eased.editor.size() / 2].reason, "recorded-action");
    EXPECT_LT(framesOf(eased.editor), 30 + 300);
    EXPECT_GT(framesOf(eased.editor), 30 + 75);
}

TEST(SilentTimeReduction, StillRunsKeepTheirKeepLengthCountingHolds) {
    const QualityContract contract; // static keep 0.6 s = 18 frames, reading keep 1.5 s = 45 frames.
    // 3 hold frames and 60 static frames: 15 static frames stay, 45 are cut.
    const auto result = Pacing::reduceUncovered(laid({holdOf(0, 3), playOf(0, 2, 60, "still")}), {}, thirty,
                                                plainEdit(), contract, {AnalysisSpan{0, 2, "static"}}, false);
    ASSERT_EQ(result.editor.size(), 3u);
    EXPECT_EQ(result.editor[1].outputFrames, 15);
    EXPECT_EQ(*result.editor[1].id, "still");
    EXPECT_TRUE(*result.editor[2].removed);
    EXPECT_EQ(result.editor[2].reason, "static-trim");
    EXPECT_EQ(*result.editor[2].id, "still-r15");
    EXPECT_EQ(result.summary.trimmedFrames, 45);
    EXPECT_EQ(result.summary.passages, 1);

    // A reading frame, or a silent scene, keeps the reading length; many holds still keep one frame.
    const auto reading = Pacing::reduceUncovered(
        laid({playOf(0, 3, 90)}), {}, thirty, plainEdit(), contract,
        {AnalysisSpan{0, 2.9, "static"}, AnalysisSpan{2.9, 3, "reading"}}, false);
    EXPECT_EQ(framesOf(reading.editor), 45);
    EXPECT_EQ(*reading.editor[1].id, "undefined-r45");
    const auto silent = Pacing::reduceUncovered(laid({playOf(0, 3, 90)}), {}, thirty, plainEdit(), contract,
                                                {AnalysisSpan{0, 3, "static"}}, true);
    EXPECT_EQ(framesOf(silent.editor), 45);
    const auto held = Pacing::reduceUncovered(laid({playOf(0, 1, 30), holdOf(1, 30)}), {}, thirty, plainEdit(),
                                              contract, {AnalysisSpan{0, 1, "static"}}, false);
    EXPECT_EQ(framesOf(held.editor), 31);
    EXPECT_EQ(held.editor.back().type, ShotKind::hold);
    EXPECT_EQ(held.editor.back().outputFrames, 30);

    // Without usable spans nothing changes.
    const auto none = Pacing::reduceUncovered(laid({playOf(0, 3, 90), holdOf(3, 90)}), {}, thirty, plainEdit(),
                                              contract, {AnalysisSpan{0, 0.01, "static"}}, false);
    EXPECT_EQ(none.summary.passages, 0);
    EXPECT_EQ(framesOf(none.editor), 180);
}

TEST(SilentTimeReduction, CoveredWindowsAreLeftAloneAndMoveUp) {
    const QualityContract contract;
    SceneEdit edit = plainEdit();
    edit.speechLeadSeconds = 0;
    edit.setSpeechGapSeconds(0);
    // A voice over frames 60 to 90 (samples 96000 to 144000) of 90 static frames.
    const Pacing::Covered voice{96000, 48000};
    const auto result = Pacing::reduceUncovered(laid({playOf(0, 3, 90, "p")}), {voice, {0, 0}}, thirty, edit,
                                                contract, {AnalysisSpan{0, 3, "static"}}, false);
    // Frames 18 to 59 are cut (42 frames), so the voice starts 42 frames earlier.
    EXPECT_EQ(result.summary.trimmedFrames, 42);
    ASSERT_EQ(result.starts.size(), 2u);
    EXPECT_EQ(result.starts[0], 96000 - 42 * 1600);
    EXPECT_EQ(result.starts[1], 0);
    EXPECT_TRUE(Pacing::reduceUncovered({}, {}, thirty, edit, contract, {}, false).starts.empty());

    // The speech lead widens the protected range: one sample of overlap protects a frame.
    edit.speechLeadSeconds = 1600.0 / 48000 + 1.0 / 48000;
    const auto led = Pacing::reduceUncovered(laid({playOf(0, 3, 90, "p")}), {voice}, thirty, edit, contract,
                                             {AnalysisSpan{0, 3, "static"}}, false);
    EXPECT_EQ(led.summary.trimmedFrames, 40);
}

TEST(SilentTimeReduction, WaitRunsEndAtAnotherSpanOrShot) {
    const QualityContract contract;
    const auto result = Pacing::reduceUncovered(
        laid({playOf(0, 10, 300, "a"), playOf(10, 20, 300, "b")}), {}, thirty, plainEdit(), contract,
        {AnalysisSpan{0, 5, "wait"}, AnalysisSpan{5, 20, "wait"}}, false);
    // Three runs: 150 frames → 75, 150 → 75, 300 → 75.
    EXPECT_EQ(result.summary.passages, 3);
    EXPECT_EQ(framesOf(result.editor), 225);
    EXPECT_EQ(*result.editor[1].id, "a-r150");
}

TEST(SilentTimeReduction, UnusableLimitsAreRefusedByName) {
    SceneEdit edit = plainEdit();
    const auto refused = [&](QualityContract contract, const SceneEdit& with) {
        return failure([&] {
            Pacing::reduceUncovered(laid({playOf(0, 1, 30)}), {}, thirty, with, contract, {AnalysisSpan{0, 1, "wait"}},
                                    false);
        });
    };
    QualityContract noSpeed;
    noSpeed.setMaxSpeed(0);
    EXPECT_EQ(refused(noSpeed, edit), "The silent-time reduction cannot use maxSpeed 0.");
    QualityContract endless;
    endless.setStaticKeepSeconds(std::numeric_limits<double>::infinity());
    EXPECT_EQ(refused(endless, edit), "The silent-time reduction cannot use staticKeepSeconds Infinity.");
    QualityContract huge;
    huge.setMaxWaitSeconds(1e300);
    EXPECT_EQ(refused(huge, edit), "The silent-time reduction cannot use maxWaitSeconds 1e+300.");
    SceneEdit badLead = edit;
    badLead.speechLeadSeconds = NAN;
    EXPECT_EQ(refused(QualityContract(), badLead), "The silent-time reduction cannot use speechLeadSeconds NaN.");

    // A scene over four hours is refused before its frames are walked.
    const double day = 24 * 3600;
    EXPECT_EQ(failure([&] {
                  Pacing::reduceUncovered(laid({playOf(0, day, static_cast<std::int64_t>(day * 120))}), {},
                                          FrameRate(120, 1), edit, QualityContract(), {AnalysisSpan{0, day, "wait"}},
                                          false);
              }),
              "Scene exceeds the four-hour / 5,000-shot limit.");
}
