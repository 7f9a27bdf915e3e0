#pragma once
// The framing compiler's shared vocabulary: what it reports about a scene's framing, and
// how a scene's camera meets its neighbours.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Model/Take.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::FramingCompiler {

// A finding about a scene's framing: a kind, sentences for the agent, and what it is about.
struct Finding {
    enum class Kind {
        shortShot, restless, targetOutside, changeOutside, cursorLeaves, caretLeaves, approachLeaves,
        resultOutside, stillMoving, smallText, shotLeftOut, noFocus, moveCut, startsEarly, startsLate,
        sameFrame, recordingSmall, cutGlides, tooShort, noticeShown, noticeGone, clickShown, areaClamped,
        overlayCovers, overlaysTogether, cursorJumps, annotationLeftOut, annotationShort, annotationCut,
        annotationOutside, annotationLate, annotationOutlives, annotationEarly, annotationBrief,
    };

    Kind kind = Kind::shortShot;
    std::string message;
    std::optional<std::string> eventId;
    // Index of the framing shot (from 0) the finding is about.
    std::optional<std::int64_t> shot;
    std::optional<std::string> subject;
    std::optional<double> value;

    bool operator==(const Finding&) const = default;
};

// The kind's name, and the kind of an exact name.
std::string_view toString(Finding::Kind kind);
std::optional<Finding::Kind> parseFindingKind(std::string_view word);

// A take as a scene shows it: the take, the source id of its movie in the scene, its
// framing facts when they could be read, and the pixel size of its picture.
struct ShownTake {
    Take take;
    std::string sourceId;
    std::optional<TakeFraming> facts;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const ShownTake&) const = default;
};

// How a scene's camera meets the neighbouring scene.
struct Join {
    std::optional<FrameRect> entering;
    bool continuesInto = false;
    bool smooths = true;
    bool operator==(const Join&) const = default;
};

// Where an action works, from its take's framing facts alone. Rectangles are in the take's
// picture pixels, times in take seconds.

// The share of the recording's area from which a changed part counts as large.
inline constexpr double largePartShare = 0.01;

// inputEnd, else inputStart, else segmentStart.
double moment(const TakeFraming::Action& action);
// The tool types, presses or pastes.
bool isKeyboard(const TakeFraming::Action& action);
// A tenth of the recording's width.
double closeReach(const TakeFraming& facts);
// A thin strip: its shorter side at most 12 points, its longer side at least four times that.
bool isEdge(const FrameRect& rect, const TakeFraming& facts);
// Low in a take without window states, where a status strip or dock lies.
bool isStatusStrip(const FrameRect& rect, const TakeFraming& facts);
// The action's target when it is control-sized (not a pane or a whole window).
std::optional<FrameRect> shownTarget(const TakeFraming::Action& action, const TakeFraming& facts);
// The changed parts that lie where the action could work.
std::vector<FrameRect> workChanges(const TakeFraming::Action& action, const TakeFraming& facts);
// The changed parts that belong to the action itself.
std::vector<FrameRect> ownChanges(const TakeFraming::Action& action, const TakeFraming& facts);
// The own changes of a keyboard action without a target.
std::vector<FrameRect> keyChanges(const std::vector<FrameRect>& parts, const TakeFraming::Action& action,
                                  const TakeFraming& facts);
// The parts less the changes beside the main rectangle.
std::vector<FrameRect> withoutSideChanges(const std::vector<FrameRect>& parts, const FrameRect& main,
                                          const TakeFraming& facts);
bool isSideChange(const FrameRect& part, const FrameRect& main, const TakeFraming& facts);
// The pointer's path during the action.
std::vector<TakeFraming::Point> workPath(const TakeFraming::Action& action, const TakeFraming& facts);
// The target, what the action opened and the pointer's path together.
std::optional<FrameRect> workCore(const TakeFraming::Action& action, const TakeFraming& facts);

// The extent of the action's substantial changes (not edges, not the status strip).
std::optional<FrameRect> changedExtent(const TakeFraming::Action& action, const TakeFraming& facts);
// The changes cover at least half the recording.
bool changesHalf(const TakeFraming::Action& action, const TakeFraming& facts);
// The area to keep in view for the action; none when the recording says nothing of it or,
// for what the action changed alone, when that covers most of the recording.
std::optional<FrameRect> focusArea(const TakeFraming::Action& action, const TakeFraming& facts);

} // namespace DodedaZid::FramingCompiler
