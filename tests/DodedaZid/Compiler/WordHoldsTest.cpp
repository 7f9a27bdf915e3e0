#include "tests/DodedaZid/Compiler/ShotFixtures.h"

#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/WordHolds.h"

#include <cmath>
#include <limits>

using namespace DodedaZid;
using namespace DodedaZid::SceneCompiler;
using CompilerTests::failure;
using CompilerTests::parse;
using namespace ShotFixtures;

namespace {

Take takeWith(std::vector<std::pair<std::string, double>> events) {
    Take take;
    take.id = "t1";
    take.sceneId = "s1";
    take.path = movie;
    for (const auto& [id, seconds] : events) {
        CaptureEvent event;
        event.id = id;
        event.seconds = seconds;
        take.events.push_back(event);
    }
    return take;
}

SceneCompileInput inputWith(Take take) {
    return SceneCompileInput(Tutorial(), Scene("s1", "Scene"), std::move(take), std::nullopt, {}, "current",
                             std::nullopt, std::nullopt);
}

const double noFloor = -std::numeric_limits<double>::infinity();

} // namespace

TEST(WordHolds, KeptMomentsFormTheFloor) {
    Kept kept;
    EXPECT_EQ(kept.floor(), noFloor);
    EXPECT_FALSE(kept.lastEvent());
    CaptureEvent first;
    first.id = "action-1";
    first.seconds = 4;
    CaptureEvent second;
    second.id = "action-2";
    second.seconds = 4;
    kept.keep({2, NAN, INFINITY}, &first);
    kept.keep({3}, &second);
    EXPECT_EQ(kept.moments, (std::vector<double>{2, 3}));
    EXPECT_EQ(kept.floor(), 4);
    EXPECT_EQ(*kept.lastEvent(), "action-1");
    EXPECT_TRUE(kept.has("settle-1"));
    EXPECT_FALSE(kept.has("action-3"));
}

TEST(WordHolds, CalmBoundariesAvoidRingsCutsAndBusyActions) {
    const auto shots = laid({playOf(0, 10, 300)});
    const std::vector<double> rings{5.0};
    // The picture before frame 100 (3.3 s) is calm: the hold goes there, with or without hi.
    EXPECT_EQ(*calmBoundary(shots, 100, noFloor, std::nullopt, true, rings, {}, {}, thirty, std::nullopt),
              (HoldBoundary{100, std::nullopt}));
    // Before frame 152 the picture (5.0333 s) is in the ring; the walk back finds calm picture
    // before the click and keeps the hold at its frame.
    EXPECT_EQ(*calmBoundary(shots, 152, noFloor, std::nullopt, true, rings, {}, {}, thirty, std::nullopt),
              (HoldBoundary{152, std::nullopt}));
    // With the ring reaching back to the floor there is no calm place and no hi: nothing.
    EXPECT_FALSE(calmBoundary(shots, 152, 5.0, std::nullopt, true, rings, {}, {}, thirty, std::nullopt));
    // With hi the forward search answers the last calm frame before the picture reaches hi.
    const auto forward = calmBoundary(shots, 152, 5.0, 6.0, true, rings, {}, {}, thirty, std::nullopt);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->frame, 180);
    EXPECT_FALSE(forward->split);
    // A busy action is passed over unless only rings count.
    const std::vector<ActionSpan> busy{ActionSpan{"action-1", 3.0, 3.5}};
    EXPECT_EQ(calmBoundary(shots, 100, noFloor, std::nullopt, false, {}, busy, {}, thirty, std::nullopt)->frame, 100);
    // With the floor at the action's start, no calm picture is left before it.
    EXPECT_FALSE(calmBoundary(shots, 100, 3.0, std::nullopt, false, {}, busy, {}, thirty, std::nullopt));
    EXPECT_EQ(calmBoundary(shots, 100, 3.0, std::nullopt, true, {}, busy, {}, thirty, std::nullopt)->frame, 100);
}

TEST(WordHolds, KeptBoundariesPreferCalmFramesBeforeHi) {
    const auto shots = laid({playOf(0, 10, 300)});
    // Between the floor (2 s) and last (4 s), a ring at 3.0 s: the last frame off the ring
    // before hi (2.5 s) wins.
    const auto beforeHi = keptBoundary(shots, 2.0, 2.5, 4.0, {3.0}, {}, thirty, std::nullopt);
    ASSERT_TRUE(beforeHi);
    EXPECT_EQ(beforeHi->frame, 75);
    // Without hi, the last frame off the ring before last.
    EXPECT_EQ(keptBoundary(shots, 2.0, std::nullopt, 4.0, {3.0}, {}, thirty, std::nullopt)->frame, 120);
    // Everything between floor and last cut: nothing.
    EXPECT_FALSE(keptBoundary(shots, 2.0, std::nullopt, 4.0, {}, {{1.5, 4.5}}, thirty, std::nullopt));
}

TEST(WordHolds, WordPausesGoBeforeTheActionsInput) {
    const auto shots = laid({playOf(0, 10, 300)});
    Take take = takeWith({{"action-1", 4.0}, {"settle-1", 4.5}});
    SceneCompileInput input = inputWith(take);
    input.inputStarts = {ActionInputStart{"action-1", 3.0}};
    // A settle event finds its action's input start: the pause goes before frame 90 (3 s).
    const auto pause = wordHoldBoundary(shots, input, take, "settle-1", 4.5, noFloor, {}, {}, thirty, std::nullopt);
    ASSERT_TRUE(pause);
    EXPECT_FALSE(pause->unmet);
    EXPECT_EQ(pause->boundary.frame, 90);
    // A picture before the floor with no kept frame after it: unmet.
    const auto unmet = wordHoldBoundary(shots, input, take, "action-1", 4.0, 4.2, {}, {{2.9, 10}}, thirty, std::nullopt);
    ASSERT_TRUE(unmet);
    EXPECT_TRUE(unmet->unmet);
    EXPECT_FALSE(wordHoldBoundary({}, input, take, "action-1", 4.0, noFloor, {}, {}, thirty, std::nullopt));
}

TEST(WordHolds, EarlyWordsHoldThePictureAtTheScenesStart) {
    Take take = takeWith({{"action-1", 1.0}});
    const SceneCompileInput input = inputWith(take);
    const SourceRange range{0, 10};
    auto shots = laid({playOf(0, 10, 300)});
    // The word would be said 10 frames before the scene's first frame; the voice may start at 0.
    const auto placed = earlyWordHold(take.events[0], 10.0 / 30, take, input, shots, thirty, "s1", movie, range, 0,
                                      noFloor, {}, {});
    ASSERT_TRUE(placed);
    EXPECT_FALSE(placed->unmet);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].type, ShotKind::hold);
    EXPECT_EQ(shots[0].reason, "anchor-fit");
    EXPECT_EQ(shots[0].outputFrames, 10);
    EXPECT_EQ(placed->start, 0);
    // Nothing to hold when the minimum is the word's own sample.
    auto plain = laid({playOf(0, 10, 300)});
    EXPECT_FALSE(earlyWordHold(take.events[0], 0, take, input, plain, thirty, "s1", movie, range, 0, noFloor, {}, {}));
}

TEST(WordHolds, WarningsAboutWordsAreWorded) {
    EXPECT_EQ(unmetTie("Narration 2 (n2)'s anchored word \u201CSave\u201D", true, std::string("action-1"), 3, -0.5, 0.25,
                       std::string("action-0")),
              "Narration 2 (n2)'s anchored word \u201CSave\u201D cannot be said 0.50 s after action-1: no frame of the "
              "take is left for its pause after the ties before it (action-0), so it is said 0.25 s before action-1 "
              "shows, and the earlier ties keep their timing. Free the word, or split the line before it and tie the "
              "new part.");
    EXPECT_EQ(unmetTie("Narration 1 (n1)", false, std::nullopt, 2.5, 0, 0, std::nullopt),
              "Narration 1 (n1) cannot start at 2.50 s of the take: no frame of the take is left for its pause after "
              "the ties before it, so it starts once the line before it has ended, and the earlier ties keep their "
              "timing. Free the line, or anchor it later.");

    // movedWords: silent at exactly 0.2 s, a warning at 0.21 s.
    const auto shots = laid({playOf(0, 10, 300)});
    const WordLanding exact{"Narration 1 (n1)", "n1", "action-1", 2.0, 60 - 6, 0};
    const WordLanding moved{"Narration 1 (n1)", "n1", "action-1", 2.0, 60 - 6.3, 0};
    EXPECT_TRUE(movedWords({exact}, shots, thirty, std::nullopt).empty());
    const auto warnings = movedWords({moved}, shots, thirty, std::nullopt);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Narration 1 (n1) is said 0.21 s before action-1 shows, not 0.00 s before as placed: a "
                           "pause for a later word holds the action back by 0.21 s. Anchor the later part's word later "
                           "or shorten the parts before it.");

    // cutNarration names the cut under the voice.
    Scene scene("s1", "Scene");
    scene.narration = {Narration("n0", "First."), Narration("n1", "Now we open the settings page")};
    Beat beat("s1/n1", "n1", "s1", "Now we open the settings page", 48000, false);
    beat.audioStartSample = 48000;
    const Issue issue = cutNarration(beat, scene, {{1.5, 2.5}}, shots, thirty, std::nullopt);
    EXPECT_EQ(issue.code, "NARRATION_CUT");
    EXPECT_EQ(issue.message, "Narration 2 (n1) \u201CNow we open the\u2026\u201D is left out of the video: the cut at "
                             "1.50\u20132.50 s of the take removes picture while it would speak (1.00\u20132.00 s of the "
                             "scene before the cut). Anchor the part after the cut (or before it), or narrow the cut; "
                             "mark the part removed if it should go.");
    EXPECT_EQ(*issue.sourceSeconds, 1.5);
    beat.itemId = "elsewhere";
    EXPECT_TRUE(cutNarration(beat, scene, {}, shots, thirty, std::nullopt).message.starts_with("Narration 1 (elsewhere)"));
}

TEST(NarrationBeats, VoicesAreMeasuredOrEstimated) {
    Scene scene("s1", "Scene");
    Narration part("n1", "Open the <voice lang='fr'>menu</voice> now");
    const Beat estimated = base(part, std::nullopt, scene, 1, true);
    EXPECT_TRUE(estimated.estimated);
    EXPECT_EQ(estimated.text, "Open the menu now");
    EXPECT_EQ(estimated.audioSamples, 76800);
    EXPECT_EQ(base(Narration("n2", "Hi"), std::nullopt, scene, 1, true).audioSamples, 28800);
    EXPECT_EQ(*estimated.path, JSONValue(nullptr));
    EXPECT_EQ(estimated.segmentId, "s1/n1");
    const auto voice = [](const std::string& clip) { return VoiceEntry{"ready", *parse(clip).objectValue()}; };
    EXPECT_EQ(base(part, voice(R"({"samples": 28800000, "words": false})"), scene, 1, true).audioSamples, 28800000);
    EXPECT_EQ(base(part, voice(R"({"samples": 100, "words": false})"), scene, 1, true).words, JSONValue(JSONValue::Array{}));
    for (const char* clip : {R"({"samples": 28800001})", R"({"samples": 0})", R"({"samples": 1.5})", R"({})",
                                    R"({"samples": 10, "sampleRate": 44100})", R"({"samples": 10, "sampleRate": "48000"})"})
        EXPECT_EQ(failure([&] { base(part, voice(clip), scene, 1, true); }), "Invalid measured narration sample count.")
            << clip;
    EXPECT_EQ(base(part, voice(R"({"samples": 10, "sampleRate": 44100})"), scene, 1, false).audioSamples, 10);
    EXPECT_TRUE(base(part, VoiceEntry{"stale", std::nullopt}, scene, 1, true).estimated);
}

TEST(NarrationBeats, AnchorsOutsideTheRangeAreRefusedWithTheirOffsets) {
    const Take take = takeWith({{"action-1", 10}});
    Narration part("n1", "Click Save now");
    part.anchor = Anchor::source(20);
    EXPECT_EQ(failure([&] { requiredAnchor(part, take, SourceRange{9, 20}, {}, 0); }),
              "Narration n1 \u201CClick Save now\u201D is anchored at 20.00 s of the take, outside this scene's range "
              "(9.00 s\u201320.00 s): anchor it inside the range.");
    EXPECT_EQ(requiredAnchor(part, take, SourceRange{20, 30}, {}, 0)->seconds, 20);
    part.anchor = Anchor::event("action-1", -2);
    EXPECT_EQ(failure([&] { requiredAnchor(part, take, SourceRange{9, 30}, {}, 0.5); }),
              "Narration n1 \u201CClick Save now\u201D is anchored \u22121.50 s from action-1 (at 10.00 s of the take), "
              "its word said 0.50 s into it, so it would start at 8.00 s, before this scene starts at 9.00 s. Use an "
              "offset from \u22120.50 to +20.50 s, or anchor another event.");
    // An event only other takes have: the take whose id sorts first decides.
    part.anchor = Anchor::event("action-9", 0);
    std::map<std::string, TakeSource> others;
    others.emplace("z", TakeSource{takeWith({{"action-9", 1}}), SourceMedia("b.mov", 5, {}, {}, {})});
    others["z"].take.id = "t-b";
    others.emplace("a", TakeSource{takeWith({{"action-9", 2}}), SourceMedia("c.mov", 5, {}, {}, {})});
    others["a"].take.id = "t-c";
    const auto found = requiredAnchor(part, take, SourceRange{0, 30}, others, 0);
    EXPECT_EQ(*found, (RequiredAnchor{1, std::string("b.mov")}));
    part.anchor = Anchor::event("action-9", 10);
    EXPECT_EQ(failure([&] { requiredAnchor(part, take, SourceRange{0, 30}, others, 0); }),
              "Event anchor action-9 is outside take t-b.");
    part.anchor = Anchor::event("action-x", 0);
    EXPECT_EQ(failure([&] { requiredAnchor(part, take, SourceRange{0, 30}, others, 0); }),
              "Narration event action-x is not in the selected take.");

    EXPECT_EQ(signedSeconds(-0.0), "+0.00");
    EXPECT_EQ(signedSeconds(-2.5), "\u22122.50");
    EXPECT_EQ(signedSeconds(-INFINITY), "+\u221E");
    EXPECT_EQ(*anchorText(Anchor::event("action-1", 0.5, AnchorWord{"Save", 1})), "\u201CSave\u201D 0.5 s from action-1");
    EXPECT_EQ(*anchorText(Anchor::event("action-1", 0, AnchorWord{"Save", 1})), "\u201CSave\u201D at action-1");
    EXPECT_EQ(*anchorText(Anchor::event("action-1", 0.5)), "action-1, offset 0.5 s");
    EXPECT_EQ(*anchorText(Anchor::source(2)), "2.00 s of the take");
}

TEST(Cues, CuedWordsHoldThePictureUntilTheyAreSaid) {
    Take take = takeWith({{"action-1", 2.0}, {"action-2", 4.0}});
    SceneCompileInput input = inputWith(take);
    Narration part("n1", "Open it and then save it");
    part.cues = {NarrationCue{"action-9", AnchorWord{"open", 1}, 0}, NarrationCue{"action-1", AnchorWord{"save", 1}, 0}};
    // An estimated 96000-sample voice: "save" follows 13 of its 19 letters, 1.37 s in.
    const Beat beat("s1/n1", "n1", "s1", "Open it and then save it", 96000, true);
    auto shots = laid({playOf(0, 10, 300)});
    Kept kept;
    std::vector<double> moments;
    std::vector<WordLanding> landings;
    std::vector<std::string> warnings;
    const auto placed = placeCues(part, 1, beat, 48000, take, input, shots, thirty, "s1", movie, SourceRange{0, 10},
                                  std::nullopt, kept, {}, {}, moments, landings, warnings);
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (CueMoment{2.0, 2.0}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Narration 1 (n1), cue 1 (\u201Copen\u201D) names action-9, which is not an event of the "
                           "selected take; the cue was ignored.");
    // The word comes at frame 71.05, the action at 60: 12 held frames just before it.
    std::int64_t held = 0;
    for (const auto& shot : shots)
        if (shot.reason == "cue") {
            held += shot.outputFrames;
            EXPECT_EQ(*shot.outputStartFrame, 60);
        }
    EXPECT_EQ(held, 12);
    EXPECT_EQ(moments, (std::vector<double>{2.0}));
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_EQ(kept.floor(), 2.0);

    // In a clip a word far ahead of its action is reported with the clip's wording.
    Narration early("n2", "save it now");
    early.cues = {NarrationCue{"action-2", AnchorWord{"save", 1}, 0}};
    input.isClip = true;
    warnings.clear();
    auto more = laid({playOf(0, 10, 300)});
    placeCues(early, 2, Beat("s1/n2", "n2", "s1", "save it now", 48000, true), 0, take, input, more, thirty, "s1",
              movie, SourceRange{0, 10}, std::nullopt, kept, {}, {}, moments, landings, warnings);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].starts_with("Narration 2 (n2), cue 1 (\u201Csave\u201D) is said 4.00 s before action-2 "
                                        "happens in the clip"))
        << warnings[0];
}

TEST(HeldPictures, HoldsMoveOffClickRingsAndOntoNotices) {
    const SourceRange range{0, 20};
    // An ending-fit hold at 10.2 s between two continuous plays, a click at 10.0 s: the
    // picture tries later frames first and takes the first outside the ring (which ends
    // just after 10.2 s + 7 frames in floating point).
    auto shots = laid({playOf(9, 10.2, 36), holdOf(10.2, 10, "ending-fit"), playOf(10.2, 12, 54)});
    clearClickRings(shots, {10.0}, {}, range, thirty, {}, {}, std::nullopt, {});
    EXPECT_NEAR(shots[1].atSeconds, 10.2 + 8.0 / 30, 1e-9);
    EXPECT_EQ(shots[0].outputFrames, 44);
    EXPECT_EQ(shots[2].outputFrames, 46);
    EXPECT_EQ(*shots.back().outputEndFrame, 100);
    // An anchor-fit hold tries earlier frames first: 9.9667 s, the frame before the click.
    shots = laid({playOf(9, 10.2, 36), holdOf(10.2, 10, "anchor-fit"), playOf(10.2, 12, 54)});
    clearClickRings(shots, {10.0}, {}, range, thirty, {}, {}, std::nullopt, {});
    EXPECT_NEAR(shots[1].atSeconds, 10.2 - 7.0 / 30, 1e-9);
    // A kept second between the old and new held seconds forbids that direction.
    shots = laid({playOf(9, 10.2, 36), holdOf(10.2, 10, "anchor-fit"), playOf(10.2, 12, 54)});
    clearClickRings(shots, {10.0}, {}, range, thirty, {}, {}, std::nullopt, {10.1});
    EXPECT_NEAR(shots[1].atSeconds, 10.2 + 8.0 / 30, 1e-9);
    // An opening hold in front of the footage moves to a quarter frame before the click.
    shots = laid({holdOf(5.0, 10, "opening"), playOf(5, 8, 90)});
    clearClickRings(shots, {5.0}, {}, range, thirty, {}, {}, std::nullopt, {});
    EXPECT_NEAR(shots[0].atSeconds, 5.0 - 0.25 / 30, 1e-12);

    // A notice appearing 1 s after the held picture and gone 3 s later draws the run forward
    // to 0.3 s after it appeared; one appearing 2 s later, or with its page, is ignored.
    TakeFraming::Notice notice;
    notice.appears = 4.0;
    notice.gone = 7.0;
    shots = laid({playOf(0, 3, 90), holdOf(3, 10, "result-hold"), playOf(3, 9, 180)});
    showNotices(shots, {notice}, {}, thirty, {}, {}, std::nullopt, {});
    EXPECT_NEAR(shots[1].atSeconds, 4.3, 1e-9);
    notice.appears = 5.0;
    shots = laid({playOf(0, 3, 90), holdOf(3, 10, "result-hold"), playOf(3, 9, 180)});
    showNotices(shots, {notice}, {}, thirty, {}, {}, std::nullopt, {});
    EXPECT_EQ(shots[1].atSeconds, 3);
    shots = laid({playOf(0, 3, 90), holdOf(3, 10, "cue"), playOf(3, 9, 180)});
    notice.appears = 4.0;
    showNotices(shots, {notice}, {}, thirty, {}, {}, std::nullopt, {});
    EXPECT_EQ(shots[1].atSeconds, 3);
}

TEST(ScenePictures, FreezesOverlaysShieldsAndLongHolds) {
    const std::vector<EditCut> cuts{EditCut{"a", 3, 5, "freeze", {}}, EditCut{"b", 5.000000005, 6, "freeze", {}},
                                    EditCut{"c", 7, 8, "remove", {}}};
    EXPECT_EQ(freezeUnion(cuts), (std::vector<CutInterval>{{3, 6}}));
    // Frames 30 to 59 of a shot from 10 s become a hold of 10.9667 s.
    const Rebuilt frozen = applyFreezes(laid({playOf(10, 13, 90, "p")}), {{11, 12}}, thirty, SourceRange{10, 20}, std::nullopt);
    ASSERT_EQ(frozen.shots.size(), 3u);
    EXPECT_EQ(frozen.shots[1].type, ShotKind::hold);
    EXPECT_NEAR(frozen.shots[1].atSeconds, 11 - 1.0 / 30, 1e-12);
    EXPECT_EQ(*frozen.shots[1].id, "p-frz30");
    EXPECT_EQ(*frozen.shots[2].id, "p-at60");
    EXPECT_EQ(frozen.shots[2].startSeconds, 12);
    const Rebuilt first = applyFreezes(laid({playOf(10, 13, 90)}), {{10, 11}}, thirty, SourceRange{10, 20}, std::nullopt);
    EXPECT_EQ(first.shots[0].atSeconds, 11);
    EXPECT_EQ(*first.shots[0].id, "passage-0-frz");

    Scene scene("s1", "Scene");
    scene.overlays = std::vector<Overlay>{Overlay("o1", "lower-third", OverlayStart::ofScene(-0.5), 3),
                                          Overlay("o2", "lower-third", OverlayStart::ofScene(20), 1),
                                          Overlay("o3", "lower-third", OverlayStart::ofNarration("n1", 0.5, "Save"), 0)};
    Beat beat("s1/n1", "n1", "s1", "Click Save", 48000, true);
    beat.audioStartSample = 48000;
    std::vector<std::string> warnings;
    const auto overlays = resolveOverlays(scene, {beat}, thirty, 300, warnings, {});
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0].startFrame, 0);
    EXPECT_EQ(overlays[0].offsetFrames, 15);
    EXPECT_EQ(overlays[0].frames, 75);
    EXPECT_EQ(overlays[1].startFrame, 299);
    EXPECT_EQ(overlays[1].frames, 1);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Overlay o1 is cut short by 0.50 s at the scene edge.",
                            "Overlay o2 is cut short by 0.97 s at the scene edge.",
                            "Overlay o3: \u201CSave\u201D has no measured word time yet; it starts with its narration.",
                            "Overlay o3 lies outside the scene picture."}));
    const auto shields = overlayShields(scene, {beat});
    EXPECT_EQ(shields[2].covered, (Pacing::Covered{72000, 1}));
    EXPECT_TRUE(shields[0].fixedScene);
    EXPECT_TRUE(soundShields({AnalysisSpan{7.2, 7.8, "sound"}},
                             laid({playOf(0, 7, 210), holdOf(7.5, 30), playOf(8, 9, 30)}), thirty)
                    .empty());

    // Long holds: the frozen frames, the reasons, who is speaking and who waits.
    auto shots = laid({playOf(0, 1, 30), holdOf(8.4, 60, "inserted"), holdOf(8.4, 90, "anchor-fit")});
    shots[1].id = "h1";
    Beat speaking("s1/n1", "n1", "s1", "Now we open the settings page", 96000, false);
    speaking.audioStartSample = 40000;
    Beat waiting("s1/n2", "n2", "s1", "Then save it", 48000, false);
    waiting.audioStartSample = 200000;
    waiting.anchor = Anchor::event("action-3", 0);
    const Issue issue = longHold(shots, 1, 2, 5, 2, {speaking, waiting}, thirty);
    EXPECT_EQ(issue.code, "LONG_HOLD");
    EXPECT_EQ(issue.message,
              "A 5.00 s hold at 1.00\u20136.00 s of the scene (frozen take frame 8.40 s, inserted hold h1, anchor-fit) "
              "exceeds the 2 s limit: n1 \u201CNow we open the\u2026\u201D is still speaking while n2 \u201CThen save "
              "it\u201D waits for its anchor (action-3). Anchor n2 earlier, split n1 over the actions it describes, show "
              "more of the recording, or allow it (edit.allowLongHolds) where the picture is worth looking at while the "
              "sentence ends; shorten n1 only where the kind's pace is quick.");
    EXPECT_EQ(*issue.narrationId, "n1");
    EXPECT_EQ(longHold(shots, 1, 2, 5, 2.5, {}, thirty).message,
              "A 5.00 s hold at 1.00\u20136.00 s of the scene (frozen take frame 8.40 s, inserted hold h1, anchor-fit) "
              "exceeds the 2.5 s limit. Improve the recording/narration, or allow it (edit.allowLongHolds) where the "
              "picture is worth looking at while the sentence ends.");

    Scene withTransition("s2", "Scene");
    withTransition.transition = Transition("fade");
    EXPECT_EQ(transitionOf(withTransition, thirty)->frames, std::lround(30 * Transition::defaultSeconds().at("fade")));
    withTransition.transition = Transition("fade", 0.01);
    EXPECT_FALSE(transitionOf(withTransition, thirty));
    withTransition.transition = Transition("cut", 1);
    EXPECT_FALSE(transitionOf(withTransition, thirty));
    Framing framing;
    FramingCursor cursor;
    cursor.size = 1.5;
    framing.cursor = cursor;
    const Framing hidden = shownFraming(framing, std::nullopt, true);
    EXPECT_EQ(*hidden.cursor->size, 1.5);
    EXPECT_TRUE(*hidden.cursor->hidden);
    EXPECT_EQ(shownFraming(framing, std::nullopt, false), framing);
}
