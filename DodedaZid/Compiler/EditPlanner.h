#pragma once
// The automatic edit planner: proposes a recorded scene's automatic edits (trims of the
// used range, cuts of provably still picture, speed-ups of silent scrolling, typing,
// loading and monitoring, live playback kept at normal speed), checks them by compiling
// the scene again and rolls the whole plan back when the scene no longer compiles, shows
// a new compile issue or ties its narration worse to the picture. Everything here is a
// pure function of its arguments: nothing is written, nothing fails; what cannot be done
// becomes a skip, a rollback, a note or a question for the person.
//
// Times are seconds on the take's clock unless called output seconds (output frames ÷
// the compiled scene's frame rate, or narration samples ÷ 48,000).
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompileInput.h"
#include "DodedaZid/Compiler/TakeScan.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/SceneStep.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/Tutorial.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace DodedaZid::EditPlanner {

// ---- Interval lists ----------------------------------------------------------------

// A passage (start, end) in seconds.
using Interval = std::pair<double, double>;
using Intervals = std::vector<Interval>;

// Sorted by start (equal starts keep their order), members at most `gap` apart joined;
// empty, reversed and not-a-number intervals dropped.
Intervals mergeIntervals(const Intervals& intervals, double gap);
// The parts that lie in both lists (more than a microsecond long), sorted and merged.
Intervals intersect(const Intervals& a, const Intervals& b);
// The first list minus the second, sorted and merged; rests under a microsecond vanish.
Intervals subtract(const Intervals& from, const Intervals& removals);

// ---- What the planner is given -----------------------------------------------------

// Everything the planner needs about one scene, gathered from a fresh project compile.
struct SceneInput {
    Tutorial tutorial;
    Scene scene;
    Take take;
    SourceMedia source;
    std::map<std::string, VoiceEntry> voices;
    std::string captureStatus;
    std::optional<PictureAnalysis> pictureAnalysis;
    std::optional<ClickRings> clickRings;
    std::optional<TakeFraming> framingFacts;
    std::optional<TakeScan> takeScan;
    // Where the recorded app is audible.
    std::vector<AnalysisSpan> appSound;
    // The take is one of the person's own clips, not an agent recording.
    bool isClip = false;

    SceneInput(Tutorial tutorial, Scene scene, Take take, SourceMedia source, std::map<std::string, VoiceEntry> voices,
               std::string captureStatus, std::optional<PictureAnalysis> pictureAnalysis = {},
               std::optional<ClickRings> clickRings = {}, std::optional<TakeFraming> framingFacts = {},
               std::optional<TakeScan> takeScan = {}, std::vector<AnalysisSpan> appSound = {}, bool isClip = false);

    // The compile input of a version of the scene with this input's facts. A given
    // reduceUncovered replaces the quality contract's switch (no contract is created).
    SceneCompileInput compile(const Scene& version, std::optional<bool> reduceUncovered) const;
};

// The person's (or the agent's) own edits of a set of scenes: every entry whose origin is
// not "auto".
struct ManualEditCounts {
    std::int64_t scenesWithManualEdits = 0;
    std::int64_t cuts = 0;
    std::int64_t speeds = 0;
    std::int64_t holds = 0;
    std::int64_t rangeTrims = 0;
    std::int64_t manualTimelineScenes = 0;

    bool hasManualEdits() const { return cuts + speeds + holds + rangeTrims > 0; }
    // "1 cut, 2 speed-ups, 1 range trim"; empty when the four edit counts are 0.
    std::string breakdown() const;
    bool operator==(const ManualEditCounts&) const = default;
};

// Title scenes are not counted; a manual-timeline scene counts only as such.
ManualEditCounts manualEditCounts(const std::vector<Scene>& scenes);

// ---- Parsed actions and atoms ------------------------------------------------------

// A recorded action of the take joined with the scene step it carried out.
struct ParsedAction {
    std::string eventId;
    std::string tool;
    std::string description;
    std::string purpose;
    double segmentStart = 0;
    double segmentEnd = 0;
    std::optional<double> inputStart;
    std::optional<double> inputEnd;
    std::optional<double> settled;
    std::optional<std::int64_t> sceneStep;
    std::optional<std::string> stepId;
    std::optional<SceneStep> step;
    // A scroll that only brought something into view, not one the step asked for.
    bool isSyntheticReveal = false;

    bool operator==(const ParsedAction&) const = default;
};

// What a piece of the take's time line shows; the words go into notes and reasons.
enum class AtomKind {
    actionCore,
    scrollReveal,
    scrollExplicit,
    typeNormal,
    typeProtected,
    staticDead,
    staticHold,
    staticHover,
    waitLoading,
    playback,
    movingHold,
    pointerTravel,
    movingHover,
    settle
};
std::string_view toString(AtomKind kind);
std::optional<AtomKind> parseAtomKind(std::string_view word);
// staticDead, staticHold or staticHover.
bool isStill(AtomKind kind);

// One classified piece of the take's time line (ends rounded to 4 decimals).
struct Atom {
    double start = 0;
    double end = 0;
    AtomKind kind = AtomKind::actionCore;
    // The tool and description of the action whose segment holds the midpoint; empty
    // without one.
    std::string tool;
    std::string description;
    bool isStatic = false;

    bool operator==(const Atom&) const = default;
};

// The words that mark live playback.
extern const std::set<std::string, std::less<>> playbackKeywords;

std::vector<ParsedAction> parseActions(const std::vector<TakeFraming::Action>& actions,
                                       const std::vector<SceneStep>& steps);
std::vector<Atom> buildAtoms(double takeDuration, const std::vector<ParsedAction>& parsed,
                             const Intervals& staticSpans, const Intervals& waitSpans,
                             const std::vector<double>& clickTimes, const std::vector<double>& extraPoints);
// Whether a description and purpose name live playback ("play", "demo", …), word by word.
bool isPlaybackText(std::string_view description, std::string_view purpose);
// Current click rings and the pointer-down times of click and grab actions, ascending.
std::vector<double> collectClickTimes(const std::vector<TakeFraming::Action>& actions,
                                      const std::optional<ClickRings>& clickRings);
// Where the pointer moves by more than 1.5 pixels between samples (±0.05 s), merged.
Intervals cursorMoveIntervals(const std::vector<TakeFraming::Point>& cursor);

// The segment starts of the actions other than recording holds, in order.
std::vector<double> actionStarts(const std::vector<ParsedAction>& parsed);
// When each action other than a recording hold ends: settled, else input end, else
// segment end.
std::vector<double> actionEnds(const std::vector<ParsedAction>& parsed);
// The atoms that reach more than 0.01 s into the window, in order.
std::vector<Atom> atomsIn(const std::vector<Atom>& atoms, double start, double end);
// Every atom still (true for none).
bool allStill(const std::vector<Atom>& atoms);

// ---- Monitor sections --------------------------------------------------------------

// A hold of a scene that watches a long-running job.
struct MonitorSection {
    double start = 0;
    double end = 0;
    std::string label;
    bool operator==(const MonitorSection&) const = default;
};

enum class WaitKind { monitoring, namedWait };
std::string_view toString(WaitKind kind);

struct WaitInterval {
    double start = 0;
    double end = 0;
    WaitKind kind = WaitKind::monitoring;
    std::string reason;
    bool operator==(const WaitInterval&) const = default;
};

// One section per hold that waits for the job, when the whole scene reads as watching a
// job run and at least two holds do; otherwise none.
std::vector<MonitorSection> detectMonitorSections(const Scene& scene, const std::vector<ParsedAction>& parsed,
                                                  const std::optional<TakeScan>& scan);
// Where the scan's picture visibly changes: big changes ±0.15 s and runs of change of
// 0.75 s or more, merged with a gap of 0.4 s.
Intervals scanChangeWindows(const TakeScan& scan);

// ---- Narration ties ----------------------------------------------------------------

// How a tied narration word meets its picture on a compiled scene.
struct MeasuredTie {
    // "<line>/anchor" or "<line>/cue-<n>".
    std::string key;
    std::string lineId;
    std::string eventId;
    std::string word;
    double sourceSeconds = 0;
    // Output seconds at which the word is heard and the event shown.
    double saidSeconds = 0;
    double shownSeconds = 0;
    // The asked offset, negated.
    double leadSeconds = 0;
    // Positive when the picture comes later than asked.
    double error = 0;
    bool operator==(const MeasuredTie&) const = default;
};

std::vector<MeasuredTie> measureTies(const Scene& scene, const Take& take, const ScenePlan& plan);
// Why the planned scene ties a word worse than the incoming one did (the first such tie),
// or none; none without a compile of the incoming scene.
std::optional<std::string> worsenedTie(const Scene& original, const Scene& candidate, const Take& take,
                                       const ScenePlan* before, const ScenePlan& after);
// For lines that hold their result: from the event the line speaks about to where its
// audio ends, per play shot; not sorted or merged.
Intervals holdsResultTailIntervals(const Scene& scene, const Take& take, const ScenePlan& plan,
                                   const std::vector<MeasuredTie>& ties);

// ---- Planned edits -----------------------------------------------------------------

struct PlannedCut {
    double start = 0;
    double end = 0;
    // "trim" or "remove"; the list a cut is applied from decides what is written.
    std::string action;
    std::string reason;
    bool operator==(const PlannedCut&) const = default;
};

enum class SpeedGroup { scroll, wait, type, monitoring };
std::string_view toString(SpeedGroup group);

struct PlannedSpeed {
    double start = 0;
    double end = 0;
    double speed = 1;
    SpeedGroup group = SpeedGroup::scroll;
    // Brings a late picture forward between two ties of one narration line.
    bool isIntra = false;
    std::string reason;
    bool operator==(const PlannedSpeed&) const = default;
};

// The scene with the planned range, cuts and speed-ups written next to the kept manual
// ones (origin "auto"); proposals too short or touching a manual or accepted edit are
// left out.
Scene applyPlannedEdits(const Scene& scene, double takeDuration, double rangeStart, double rangeEnd, bool startIsAuto,
                        bool endIsAuto, const std::vector<EditCut>& manualCuts,
                        const std::vector<SpeedSpan>& manualSpeeds, const std::vector<PlannedCut>& autoPrefitCuts,
                        const std::vector<PlannedCut>& autoSilentCuts, const std::vector<PlannedSpeed>& autoSpeeds);
// Sorted by start, with compatible neighbours joined where the gap is small and nothing
// blocked lies across it.
std::vector<PlannedSpeed> mergeAdjacentSpeeds(const std::vector<PlannedSpeed>& speeds, const Intervals& blocked,
                                              double maxGap);
// The take seconds shown at normal speed while a graphic overlay is on screen.
Intervals overlaySourceIntervals(const ScenePlan& plan);

// ---- Verified stillness and late results -------------------------------------------

// The take passages the compiled scene shows at normal speed; with silentOnly only those
// shown while no narration (with its lead and gap) is heard.
Intervals sourceWindows(const ScenePlan& plan, bool silentOnly, double speechLead, double speechGap);
// Whether the picture provably stands still from start to end: the scan's changes decide
// when there is a scan (changes of allowed cells do not count), else the picture
// analysis; no pointer move may reach into the passage.
bool isVerifiedStatic(double start, double end, const TakeScan* scan, const Intervals& staticSpans,
                      const Intervals& waitSpans, const Intervals& cursorMoves,
                      const std::unordered_set<std::int64_t>* allowedCells);

struct StaticCuts {
    std::vector<PlannedCut> cuts;
    double remaining = 0;
};
// Frame-aligned verified cuts out of the candidates, longest first, until the budget is
// spent; cuts sorted by start.
StaticCuts verifiedStaticCuts(const Intervals& candidates, double budget, double fps, const TakeScan* scan, const Intervals& staticSpans,
                              const Intervals& waitSpans, const Intervals& cursorMoves, const std::string& reason,
                              const std::unordered_set<std::int64_t>* allowedCells);

struct ResultWaitCuts {
    std::vector<PlannedCut> cuts;
    std::set<std::string> tieKeys;
    std::vector<std::string> notes;
};
// Steps that wait for a result the recorder logged later than it appeared: the passive
// wait shortened and the duplicate still frames trimmed; each recognised arrival is
// guarded in `blocked`.
ResultWaitCuts detectVisibleResultCuts(const Scene& scene, const Take& take, const ScenePlan& plan,
                                       const std::vector<ParsedAction>& parsed,
                                       const std::vector<MeasuredTie>& ties, const TakeScan& scan,
                                       const Intervals& cursorMoves, Intervals& blocked, double fps);

// ---- Planning ----------------------------------------------------------------------

enum class ReplanMode { keepManual, replaceAll };
std::string_view toString(ReplanMode mode);
std::optional<ReplanMode> parseReplanMode(std::string_view word);

// A passage the planner left alone and wants the person to decide on.
struct Ask {
    std::string sceneId;
    double startSeconds = 0;
    double endSeconds = 0;
    double durationSeconds = 0;
    double movingSeconds = 0;
    // "timing-shortage", "long-playback" or "silent-moving".
    std::string kind;
    std::string reason;
    bool operator==(const Ask&) const = default;
};

struct SceneResult {
    std::string sceneId;
    // The planned scene, or the input scene when skipped or rolled back.
    Scene scene;
    bool changed = false;
    std::optional<std::string> skippedReason;
    std::optional<std::string> rolledBackReason;
    std::int64_t prefitTrimCount = 0;
    std::int64_t silentCutCount = 0;
    std::int64_t speedCount = 0;
    bool rangeTrimmed = false;
    std::vector<Ask> asks;
    std::vector<std::string> notes;

    explicit SceneResult(Scene scene) : sceneId(scene.id), scene(std::move(scene)) {}
    bool operator==(const SceneResult&) const = default;
};

// Plans one scene; compiles it at most four times (input, baseline, trial, final).
SceneResult planScene(const SceneInput& input, ReplanMode mode);

} // namespace DodedaZid::EditPlanner
