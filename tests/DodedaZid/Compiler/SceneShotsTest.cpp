#include "tests/DodedaZid/Compiler/ShotFixtures.h"

#include "DodedaZid/Compiler/DeepStack.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/SceneEdit.h"

#include <pthread.h>

#include <cmath>
#include <numeric>
#include <string>

using namespace DodedaZid;
using CompilerTests::failure;
using namespace ShotFixtures;

namespace {

std::int64_t framesOf(const std::vector<SceneCompiler::SpeedPiece>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), std::int64_t{0},
                           [](std::int64_t sum, const auto& piece) { return sum + piece.frames; });
}

} // namespace

TEST(SceneShots, SpeedPiecesRampInAndOutAndAddUpToTheSpan) {
    const auto pieces = SceneCompiler::speedPieces(2, 4, 0.3, thirty);
    ASSERT_EQ(pieces.size(), 15u);
    EXPECT_EQ(framesOf(pieces), 21);
    EXPECT_EQ(pieces[7].frames, 7);
    EXPECT_NEAR(pieces[7].seconds, 0.9333333, 0.000001);
    double seconds = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(pieces[i].frames, 1);
        EXPECT_EQ(pieces[i].seconds, pieces[14 - i].seconds);
        EXPECT_GE(pieces[i].seconds * 30, 0.999999999);
        EXPECT_LE(pieces[i].seconds * 30, 4 + 1e-9);
        if (i > 0) {
            EXPECT_GT(pieces[i].seconds, pieces[i - 1].seconds);
        }
    }
    for (const auto& piece : pieces)
        seconds += piece.seconds;
    EXPECT_NEAR(seconds, 2, 1e-12);

    // Below speed 1.5, without a ramp or without seconds: one plain piece.
    const std::vector<SceneCompiler::SpeedPiece> plain{{2, 43}};
    EXPECT_EQ(SceneCompiler::speedPieces(2, 1.4, 0.3, thirty), plain);
    EXPECT_EQ(SceneCompiler::speedPieces(2, 4, 0, thirty), (std::vector<SceneCompiler::SpeedPiece>{{2, 15}}));
    EXPECT_EQ(SceneCompiler::speedPieces(2, 4, 0.01, thirty), (std::vector<SceneCompiler::SpeedPiece>{{2, 15}}));
    // A span too short for any ramp keeps the plain answer.
    EXPECT_EQ(SceneCompiler::speedPieces(0.2, 4, 0.3, thirty).size(), 1u);
}

TEST(SceneShots, SpedFramesNeverPlayFasterThanAsked) {
    EXPECT_EQ(SceneCompiler::spedFrames(1.0, 2, thirty), 15);
    EXPECT_EQ(SceneCompiler::spedFrames(0.01, 4, thirty), 1);
    EXPECT_EQ(SceneCompiler::spedFrames(1.0, 2.9, thirty), 11);
}

TEST(SceneShots, PlayShotsKeepTheSpeedShownAfterRounding) {
    const Shot normal = SceneCompiler::play(0, 1, thirty, "s1", movie);
    EXPECT_EQ(normal.outputFrames, 30);
    EXPECT_FALSE(normal.speed);
    EXPECT_EQ(normal.reason, "recorded-action");
    const Shot sped = SceneCompiler::play(0, 1, thirty, "s1", movie, 2.9);
    EXPECT_EQ(sped.outputFrames, 11);
    EXPECT_NEAR(*sped.speed, 30.0 / 11, 1e-12);
    EXPECT_FALSE(SceneCompiler::play(0, 1, thirty, "s1", movie, 1.02).speed);
    EXPECT_EQ(SceneCompiler::play(0, 1, thirty, "s1", movie, 1.02).outputFrames, 30);
    EXPECT_EQ(SceneCompiler::play(0, 0.001, thirty, "s1", movie).outputFrames, 1);
    EXPECT_EQ(failure([] { SceneCompiler::play(0, INFINITY, thirty, "s1", movie); }),
              "A passage of the scene has no frame count.");
}

TEST(SceneShots, SpeedSpansSplitPlaysAtTheirEdges) {
    const std::vector<Shot> shots{playOf(0, 10, 300, "keep-me"), holdOf(3, 30)};
    EXPECT_EQ(SceneCompiler::speedSpans(shots, std::nullopt, thirty, "s1", movie, 0.3), shots);

    // Speed 0.5 leaves its range at normal speed but still splits the shot.
    std::vector<SpeedSpan> slow{SpeedSpan{2, 4, 0.5, {}}};
    auto split = SceneCompiler::speedSpans(shots, slow, thirty, "s1", movie, 0.3);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[0].endSeconds, 2);
    EXPECT_EQ(split[1].outputFrames, 60);
    EXPECT_FALSE(split[1].speed);
    EXPECT_EQ(split[2].startSeconds, 4);
    EXPECT_FALSE(split[0].id);
    EXPECT_EQ(split[3], shots[1]);

    // Overlapping spans: the earlier one wins the overlap; no ramp gives one sped shot each.
    std::vector<SpeedSpan> two{SpeedSpan{5, 7, 4, {}}, SpeedSpan{1, 6, 2, {}}};
    auto sped = SceneCompiler::speedSpans({playOf(0, 10, 300)}, two, thirty, "s1", movie, 0);
    ASSERT_EQ(sped.size(), 4u);
    EXPECT_EQ(sped[0].endSeconds, 1);
    EXPECT_EQ(sped[1].startSeconds, 1);
    EXPECT_EQ(sped[1].endSeconds, 6);
    EXPECT_EQ(sped[1].outputFrames, 75);
    EXPECT_EQ(*sped[1].speed, 2);
    EXPECT_EQ(sped[2].startSeconds, 6);
    EXPECT_EQ(sped[2].endSeconds, 7);
    EXPECT_EQ(sped[2].outputFrames, 8);
    EXPECT_EQ(sped[3].startSeconds, 7);

    // With a ramp, the pieces tile the span and only the middle one keeps its reason.
    auto ramped = SceneCompiler::speedSpans({playOf(0, 2, 60)}, std::vector<SpeedSpan>{SpeedSpan{0, 2, 4, {}}}, thirty,
                                            "s1", movie, 0.3);
    ASSERT_EQ(ramped.size(), 15u);
    EXPECT_EQ(ramped.front().startSeconds, 0);
    EXPECT_EQ(ramped.back().endSeconds, 2);
    std::int64_t frames = 0;
    for (std::size_t i = 0; i < ramped.size(); ++i) {
        frames += ramped[i].outputFrames;
        EXPECT_EQ(ramped[i].reason, i == 7 ? "recorded-action" : "speed-ramp");
        if (i > 0) {
            EXPECT_EQ(ramped[i].startSeconds, ramped[i - 1].endSeconds);
        }
    }
    EXPECT_EQ(frames, 21);
    EXPECT_NEAR(*ramped[7].speed, 4, 1e-9);
}

TEST(SceneShots, CutsSplitShotsAndNameThePieces) {
    std::vector<Shot> shots{playOf(0, 1, 30, "intro"), playOf(1, 4, 90, "clip")};
    SceneCompiler::lay(shots);
    const auto result = SceneCompiler::applyCuts(shots, {{2, 3}}, thirty, movie);
    ASSERT_EQ(result.editorShots.size(), 4u);
    EXPECT_EQ(*result.editorShots[1].id, "clip");
    EXPECT_EQ(*result.editorShots[2].id, "clip-at30");
    EXPECT_EQ(*result.editorShots[3].id, "clip-at60");
    EXPECT_TRUE(*result.editorShots[2].removed);
    EXPECT_FALSE(*result.editorShots[3].removed);
    EXPECT_EQ(*result.editorShots[2].baseStartFrame, 60);
    EXPECT_EQ(result.removedFrames, (std::vector<std::pair<std::int64_t, std::int64_t>>{{60, 90}}));
    ASSERT_EQ(result.shots.size(), 3u);
    EXPECT_EQ(*result.shots.back().outputEndFrame, 90);
    EXPECT_EQ(result.shots[2].startSeconds, 3);

    // Unnamed shots are named by their index; long ids are cut to 58 units before "-at".
    std::vector<Shot> unnamed{playOf(0, 1, 30), playOf(1, 2, 30), playOf(2, 3, 30), playOf(3, 6, 90)};
    SceneCompiler::lay(unnamed);
    const auto named = SceneCompiler::applyCuts(unnamed, {{4, 5}}, thirty, std::nullopt);
    EXPECT_EQ(*named.editorShots[3].id, "passage-3");
    EXPECT_EQ(*named.editorShots[4].id, "passage-3-at30");
    const std::string longId(70, 'x');
    const auto cutLong = SceneCompiler::applyCuts({playOf(0, 3, 90, longId)}, {{1, 2}}, thirty, std::nullopt);
    EXPECT_EQ(*cutLong.editorShots[1].id, std::string(58, 'x') + "-at30");

    // A hold at a cut's start goes whole; one at its end stays; another source is untouched.
    Shot other = playOf(2, 3, 30, "other");
    other.sourceId = "takes/t2/movie.mov";
    const auto holds = SceneCompiler::applyCuts({holdOf(2, 10), holdOf(3, 10), other}, {{2, 3}}, thirty, movie);
    EXPECT_TRUE(*holds.editorShots[0].removed);
    EXPECT_FALSE(*holds.editorShots[1].removed);
    EXPECT_FALSE(*holds.editorShots[2].removed);
    EXPECT_EQ(holds.shots.size(), 2u);
    EXPECT_TRUE(SceneCompiler::applyCuts({}, {{0, 1}}, thirty, std::nullopt).editorShots.empty());
}

TEST(SceneShots, CutIntervalsMergeWithinTheirSlack) {
    using Intervals = std::vector<SceneCompiler::CutInterval>;
    EXPECT_EQ(SceneCompiler::mergeCutIntervals({{2.000000005, 3}, {1, 2}}), (Intervals{{1, 3}}));
    EXPECT_EQ(SceneCompiler::mergeCutIntervals({{1, 2}, {2.1, 3}}), (Intervals{{1, 2}, {2.1, 3}}));
    EXPECT_EQ(SceneCompiler::mergeCutIntervals({{1, 5}, {2, 3}}), (Intervals{{1, 5}}));
    const std::vector<EditCut> cuts{EditCut{"a", 1, 2, "remove", {}}, EditCut{"b", 3, 4, "trim", {}},
                                    EditCut{"c", 5, 6, "freeze", {}}, EditCut{"d", 1.5, 2.5, "remove", {}}};
    EXPECT_EQ(SceneCompiler::cutsUnion(cuts), (Intervals{{1, 2.5}}));
    EXPECT_EQ(SceneCompiler::trimUnion(cuts), (Intervals{{3, 4}}));
}

TEST(SceneShots, LastPlayedSecondsSkipsCutFramesAndRemovedShots) {
    std::vector<Shot> shots{playOf(0, 2, 60), playOf(2, 3, 30)};
    shots[1].removed = true;
    EXPECT_NEAR(*SceneCompiler::lastPlayedSeconds(shots, {}, thirty, movie), 59.0 / 30, 1e-12);
    EXPECT_NEAR(*SceneCompiler::lastPlayedSeconds(shots, {{1.5, 2}}, thirty, movie), 44.0 / 30, 1e-12);
    EXPECT_FALSE(SceneCompiler::lastPlayedSeconds(shots, {{0, 2}}, thirty, movie));
    EXPECT_FALSE(SceneCompiler::lastPlayedSeconds(shots, {}, thirty, std::string("elsewhere")));
}

TEST(SceneShots, RingsAndBusyActionsUseTheirTolerances) {
    EXPECT_EQ(SceneCompiler::ringAt({10}, 9.9999999, thirty), 10);
    EXPECT_EQ(SceneCompiler::ringAt({10}, 10.433, thirty), 10);
    EXPECT_FALSE(SceneCompiler::ringAt({10}, 10.4 + 1.0 / 30, thirty));
    EXPECT_FALSE(SceneCompiler::ringAt({10}, 9.9999998, thirty));
    const std::vector<ActionSpan> spans{ActionSpan{"e1", 2, 3}};
    EXPECT_FALSE(SceneCompiler::busyAt(spans, 3));
    EXPECT_EQ(SceneCompiler::busyAt(spans, 2 - 0.00000005)->eventId, "e1");
}

TEST(SceneShots, InsertHoldSplitsTheShotThatHoldsTheFrame) {
    std::vector<Shot> base{playOf(0, 2, 60)};
    SceneCompiler::lay(base);
    auto shots = base;
    SceneCompiler::insertHold(shots, 30.5, 10, 1.0, "cue", "s1", movie);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].outputFrames, 31);
    EXPECT_NEAR(shots[0].endSeconds, 31.0 / 30, 1e-12);
    EXPECT_EQ(shots[1].type, ShotKind::hold);
    EXPECT_EQ(shots[1].reason, "cue");
    EXPECT_EQ(*shots[1].outputStartFrame, 31);
    EXPECT_EQ(shots[2].outputFrames, 29);
    EXPECT_EQ(shots[2].startSeconds, shots[0].endSeconds);
    EXPECT_EQ(*shots[2].outputEndFrame, 70);

    shots = base;
    SceneCompiler::insertHold(shots, 30.5, 10, 1.0, "cue", "s1", movie, 0.5);
    EXPECT_EQ(shots[0].endSeconds, 0.5);
    EXPECT_EQ(shots[2].startSeconds, 0.5);

    shots = base;
    SceneCompiler::insertHold(shots, 60, 10, 1.0, "cue", "s1", movie);
    EXPECT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].type, ShotKind::hold);
    shots = base;
    SceneCompiler::insertHold(shots, 99, 10, 1.0, "cue", "s1", movie);
    EXPECT_EQ(shots.back().type, ShotKind::hold);
    EXPECT_EQ(*shots.back().outputStartFrame, 60);

    // No count, or a frame that is not a number, changes nothing.
    shots = base;
    SceneCompiler::insertHold(shots, 10, 0, 1.0, "cue", "s1", movie);
    SceneCompiler::insertHold(shots, NAN, 5, 1.0, "cue", "s1", movie);
    SceneCompiler::insertHold(shots, INFINITY, 5, 1.0, "cue", "s1", movie);
    EXPECT_EQ(shots, base);
}

TEST(SceneShots, SourceFramesAndPicturesMapBothWays) {
    std::vector<Shot> shots{playOf(0, 1, 30), holdOf(0.5, 15), playOf(2, 3, 30)};
    SceneCompiler::lay(shots);
    EXPECT_EQ(*SceneCompiler::sourceFrame(shots, 1.0, movie), 30);
    EXPECT_NEAR(*SceneCompiler::sourceFrame(shots, 2 - 0.5e-7, movie), 45, 0.00001);
    EXPECT_FALSE(SceneCompiler::sourceFrame(shots, 1.5, movie));
    EXPECT_EQ(SceneCompiler::pictureAt(shots, 40, thirty), 0.5);
    EXPECT_NEAR(SceneCompiler::pictureAt(shots, 500, thirty), 3 - 1e-7, 1e-12);
    EXPECT_EQ(failure([] { SceneCompiler::pictureAt({}, 0, thirty); }), "No source picture.");
}

TEST(SceneShots, WordTimesFromMeasuredAndEstimatedVoices) {
    Beat measured("seg", "n1", "s1", "Open it, open it and it opened", 96000, false);
    measured.words = CompilerTests::parse(R"([{"text":"Open","start":0.1},{"text":"it","start":0.3},)"
                                          R"({"text":"open","start":0.6},{"text":"opened","start":1.4}])");
    EXPECT_EQ(SceneCompiler::wordLead(measured, AnchorWord{"open", 2}), 0.6);
    EXPECT_EQ(SceneCompiler::wordLead(measured, AnchorWord{"open", 3}), 1.4);
    EXPECT_EQ(SceneCompiler::wordLead(measured, AnchorWord{"Open the door", 1}), 0.1);
    // A measured voice without the word gives nothing, though its text has it.
    EXPECT_FALSE(SceneCompiler::wordLead(measured, AnchorWord{"and", 1}));

    Beat estimated("seg", "n2", "s1", "ab cd", 96000, true);
    EXPECT_EQ(SceneCompiler::wordLead(estimated, AnchorWord{"cd", 1}), 1.0);
    EXPECT_EQ(SceneCompiler::wordLead(estimated, AnchorWord{"ab", 1}), 0.0);
    EXPECT_FALSE(SceneCompiler::wordLead(estimated, AnchorWord{"ef", 1}));
    EXPECT_FALSE(SceneCompiler::wordLead(estimated, AnchorWord{"--", 1}));

    EXPECT_EQ(SceneCompiler::opening("Now we open the settings page", 4), "\u201CNow we open the\u2026\u201D");
    EXPECT_EQ(SceneCompiler::opening("Now we open it", 4), "\u201CNow we open it\u201D");
    EXPECT_EQ(SceneCompiler::opening("", 4), "\u201C\u201D");

    std::vector<Issue> issues;
    SceneCompiler::issue(issues, "ANCHOR_ABSENT", "m", "n1", 1.23456, 0.0125);
    EXPECT_EQ(*issues[0].outputSeconds, 1.235);
    EXPECT_EQ(*issues[0].sourceSeconds, 0.013);
    EXPECT_FALSE(issues[0].sceneId);
}

TEST(DeepStack, RunsTheBodyOnALargeNamedStackAndHandsBackItsOutcome) {
    std::size_t seenStack = 0;
    std::string threadName;
    std::string failed;
    ASSERT_TRUE(runOnStack(512 * 1024, [&] {
        seenStack = DeepStack::callerStackSize();
        threadName = DeepStack::run([] {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            return std::string(name) + " " + std::to_string(DeepStack::callerStackSize());
        });
        failed = failure([] { DeepStack::run([]() -> int { throw StudioError("Compile failed here."); }); });
    }));
    EXPECT_EQ(seenStack, 512u * 1024);
    EXPECT_EQ(threadName, "studio-compile " + std::to_string(16 * 1024 * 1024));
    EXPECT_EQ(failed, "Compile failed here.");
    EXPECT_GT(DeepStack::callerStackSize(), 0u);
}
