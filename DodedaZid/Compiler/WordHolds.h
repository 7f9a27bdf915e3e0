#pragma once
// The rules by which the scene compiler makes a narration part's words meet the picture of
// the actions they describe: the beat of a part, where an anchored part must sit, where a
// held frame may go (calm picture, never before what earlier parts have tied down), cues
// that hold the picture until a word is said, moving held frames off click rings and onto
// notices, and the warnings given when a word cannot land where it was asked to.
#include "DodedaZid/Compiler/FrameRate.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Compiler/MediaFacts.h"
#include "DodedaZid/Compiler/Pacing.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/SceneCompiler.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/FramingPicture.h"
#include "DodedaZid/Model/Narration.h"
#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/Take.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace DodedaZid {
struct SceneCompileInput;
}

namespace DodedaZid::SceneCompiler {

// Seconds a click ring shows after a click.
inline constexpr double clickRingSeconds = 0.4;

// Where an anchored word landed relative to its action's picture.
struct WordLanding {
    std::string label;
    std::string narrationId;
    std::string eventId;
    double eventSeconds = 0;
    // The output frame at which the word is said.
    double wordFrame = 0;
    // Frames from the word to the frame that shows the event.
    double lead = 0;
    bool operator==(const WordLanding&) const = default;
};

// What earlier parts and cues have tied to the picture; no later hold freezes a picture
// from before its floor.
struct Kept {
    std::vector<double> moments;
    std::vector<std::pair<std::string, double>> keptEvents;

    // The latest kept second; minus infinity when nothing is kept.
    double floor() const;
    // Keeps the finite times and the event.
    void keep(const std::vector<double>& times, const CaptureEvent* event);
    // The event kept at the latest second (the first of equal ones).
    std::optional<std::string> lastEvent() const;
    // Whether the event (an action's "settle-" event counting as the action) was kept.
    bool has(std::string_view eventId) const;
};

// The output frame before which a hold goes, and the source second where the picture after
// it should start.
struct HoldBoundary {
    std::int64_t frame = 0;
    std::optional<double> split;
    bool operator==(const HoldBoundary&) const = default;
};

// Where a word's pause goes, or that no frame of the take is left for it.
struct WordPause {
    bool unmet = false;
    HoldBoundary boundary;
    bool operator==(const WordPause&) const = default;
};

// A start on the output clock (in frames) and whether the tie could not be met.
struct PlacedStart {
    double start = 0;
    bool unmet = false;
    bool operator==(const PlacedStart&) const = default;
};

// An action's settle event named as the action itself ("settle-" becomes "action-").
std::string actionEventId(std::string_view eventId);
// The take's first event of that id.
const CaptureEvent* eventOf(const Take& take, std::string_view eventId);
// Seconds as "%.2f s" for messages; "the end" for an open end.
std::string secondsText(double seconds);
// Why a narration part is left out of the video: "explicit" (removed), "silent-scene" or
// "video-removal" (the edit omits it); none when it plays.
std::optional<std::string> leftOutReason(const Narration& part, const Scene& scene);

// Output frames of the kept holds between the frames of two source moments.
std::int64_t heldFrames(const std::vector<Shot>& shots, double from, double to,
                        const std::optional<std::string>& sourceId);
// When an action's input begins.
std::optional<double> inputStart(const SceneCompileInput& input, std::string_view eventId);
// The latest event second of the other actions whose input began before a moment.
double earlierActions(const SceneCompileInput& input, const Take& take, double before, std::string_view except);
// From when an action is on screen to be explained.
std::optional<double> explainedAction(const SceneCompileInput& input, const Take& take, std::string_view eventId);
// The picture a hold inserted before an output frame would freeze, when that frame plays
// footage of the source.
std::optional<double> frozenAt(const std::vector<Shot>& shots, std::int64_t frame, const FrameRate& rate,
                               const std::optional<std::string>& sourceId);
// A calm place for a hold at or before start (not on a click ring, a cut, or, unless
// ringOnly, a busy action), or the last calm frame before the picture reaches hi.
std::optional<HoldBoundary> calmBoundary(const std::vector<Shot>& shots, std::int64_t start, double floor,
                                         std::optional<double> hi, bool ringOnly, const std::vector<double>& clicks,
                                         const std::vector<ActionSpan>& spans, const std::vector<CutInterval>& cuts,
                                         const FrameRate& rate, const std::optional<std::string>& sourceId);
// A place for a hold after the floor and before last, preferring frames off click rings
// and before hi.
std::optional<HoldBoundary> keptBoundary(const std::vector<Shot>& shots, double floor, std::optional<double> hi,
                                         double last, const std::vector<double>& clicks,
                                         const std::vector<CutInterval>& cuts, const FrameRate& rate,
                                         const std::optional<std::string>& sourceId);
// Where the pause for a word that is to meet an event's picture at a moment goes.
std::optional<WordPause> wordHoldBoundary(const std::vector<Shot>& shots, const SceneCompileInput& input,
                                          const Take& take, std::string_view eventId, double moment, double floor,
                                          const std::vector<double>& clicks, const std::vector<CutInterval>& cuts,
                                          const FrameRate& rate, const std::optional<std::string>& sourceId);
// Holds the picture for a word that would have to come before the scene's first picture.
std::optional<PlacedStart> earlyWordHold(const CaptureEvent& event, double early, const Take& take,
                                         const SceneCompileInput& input, std::vector<Shot>& shots,
                                         const FrameRate& rate, const std::string& sceneId,
                                         const std::string& sourceId, const SourceRange& range, std::int64_t minimum,
                                         double floor, const std::vector<double>& clicks,
                                         const std::vector<CutInterval>& cuts);
// The warning for a tie that cannot be met.
std::string unmetTie(const std::string& label, bool word, const std::optional<std::string>& eventId, double at,
                     double asked, double got, const std::optional<std::string>& after);
// Warnings for words that later holds moved more than 0.2 s away from their action.
std::vector<std::string> movedWords(const std::vector<WordLanding>& landings, const std::vector<Shot>& shots,
                                    const FrameRate& rate, const std::optional<std::string>& sourceId);
// The issue of a narration part that a cut removes.
Issue cutNarration(const Beat& beat, const Scene& scene, const std::vector<CutInterval>& cuts,
                   const std::vector<Shot>& shots, const FrameRate& rate, const std::optional<std::string>& sourceId);

// The beat of a part: measured from a ready voice (at most ten minutes, at 48 kHz when
// checkSampleRate) or estimated from its text.
Beat base(const Narration& part, const std::optional<VoiceEntry>& voice, const Scene& scene, double speed,
          bool checkSampleRate);

// The anchored source second of a part, with the recording of another take when the event
// is only there.
struct RequiredAnchor {
    double seconds = 0;
    std::optional<std::string> sourceId;
    bool operator==(const RequiredAnchor&) const = default;
};
std::optional<RequiredAnchor> requiredAnchor(const Narration& part, const Take& take, const SourceRange& range,
                                             const std::map<std::string, TakeSource>& others, double lead);

// Holds the picture so that a part anchored to an event by a word can start after the
// previous voice.
std::optional<PlacedStart> anchorOrderHold(const Narration& part, const Take& take, const SceneCompileInput& input,
                                           std::vector<Shot>& shots, const FrameRate& rate,
                                           const std::string& sceneId, const std::string& sourceId,
                                           const std::optional<std::string>& frameSource, double lead,
                                           std::int64_t minimum, std::optional<double> previousMoment, double floor,
                                           const std::vector<double>& clicks, const std::vector<CutInterval>& cuts);

// An anchor in words, for messages.
std::optional<std::string> anchorText(const std::optional<Anchor>& anchor);
// "+1.50" or "−1.50" (minus sign); "+∞" for a value that is not finite.
std::string signedSeconds(double value);

// The moment and the event second of the last cue honoured.
struct CueMoment {
    double moment = 0;
    double event = 0;
    bool operator==(const CueMoment&) const = default;
};
// Holds the picture until each cued word of a placed part is said.
std::optional<CueMoment> placeCues(const Narration& part, std::int64_t number, const Beat& beat, std::int64_t start,
                                   const Take& take, const SceneCompileInput& input, std::vector<Shot>& shots,
                                   const FrameRate& rate, const std::string& sceneId, const std::string& sourceId,
                                   const SourceRange& range, std::optional<double> previousMoment, Kept& kept,
                                   const std::vector<double>& clicks, const std::vector<CutInterval>& cuts,
                                   std::vector<double>& wordMoments, std::vector<WordLanding>& landings,
                                   std::vector<std::string>& warnings);

// Moves held pictures off click rings (and anchor-fit holds out of busy actions) without
// changing the scene's length.
void clearClickRings(std::vector<Shot>& shots, const std::vector<double>& clicks, const std::vector<ActionSpan>& spans,
                     const SourceRange& range, const FrameRate& rate, const std::vector<CutInterval>& cuts,
                     const std::vector<double>& anchors, const std::optional<std::string>& sourceId,
                     const std::vector<double>& kept);
// Moves held pictures onto notices that appear just after or vanished just before them.
void showNotices(std::vector<Shot>& shots, const std::vector<TakeFraming::Notice>& notices,
                 const std::vector<double>& clicks, const FrameRate& rate, const std::vector<CutInterval>& cuts,
                 const std::vector<double>& anchors, const std::optional<std::string>& sourceId,
                 const std::vector<double>& kept);

// --- Freezes, overlays, shields, long holds, framing and transitions of a scene ---

// The merged source passages of the cuts whose action is "freeze".
std::vector<CutInterval> freezeUnion(const std::vector<EditCut>& cuts);
// The frames of the play shots inside the freezes held ("freeze") on the frame before the
// passage, or on its end when it starts with the scene.
Rebuilt applyFreezes(const std::vector<Shot>& shots, const std::vector<CutInterval>& freezes, const FrameRate& rate,
                     const SourceRange& range, const std::optional<std::string>& sourceId);

// The scene second at which an overlay starts: its own second (or the fixed one), or its
// narration part's start plus its offset (at its spoken word when measured).
std::optional<double> overlayStartSeconds(const Overlay& overlay, const std::vector<Beat>& beats,
                                          std::vector<std::string>& warnings,
                                          const std::map<std::string, double>* fixed);
// The scene's overlays on its output frames, cut to the picture.
std::vector<ResolvedOverlay> resolveOverlays(const Scene& scene, const std::vector<Beat>& beats, const FrameRate& rate,
                                             std::int64_t totalFrames, std::vector<std::string>& warnings,
                                             const std::map<std::string, double>& fixed);

// The time of an overlay that the silent-time reduction must leave alone.
struct OverlayShield {
    std::string id;
    bool fixedScene = false;
    Pacing::Covered covered;
    bool operator==(const OverlayShield&) const = default;
};
std::vector<OverlayShield> overlayShields(const Scene& scene, const std::vector<Beat>& beats);
// The output time during which the recorded application makes sound.
std::vector<Pacing::Covered> soundShields(const std::vector<AnalysisSpan>& sound, const std::vector<Shot>& shots,
                                          const FrameRate& rate);

// The issue of a run of held frames (shots first to last) longer than the limit.
Issue longHold(const std::vector<Shot>& shots, std::size_t first, std::size_t last, double seconds, double limit,
               const std::vector<Beat>& beats, const FrameRate& rate);

// The scene's framing with the framing picture applied and the pointer hidden when asked.
Framing shownFraming(const Framing& framing, const std::optional<FramingPicture>& picture, bool hidesPointer);
// The scene's transition in whole frames; none for a cut or a transition of no frames.
std::optional<ResolvedTransition> transitionOf(const Scene& scene, const FrameRate& rate);

} // namespace DodedaZid::SceneCompiler
