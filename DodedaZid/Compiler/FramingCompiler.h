#pragma once
// The framing compiler's shared vocabulary: what it reports about a scene's framing, and
// how a scene's camera meets its neighbours.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/FramingFacts.h"
#include "DodedaZid/Model/FramingShot.h"
#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Quality/CompileWarnings.h"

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

    Finding() = default;
    Finding(Kind kind, std::string message, std::optional<std::string> eventId = std::nullopt,
            std::optional<std::int64_t> shot = std::nullopt, std::optional<std::string> subject = std::nullopt,
            std::optional<double> value = std::nullopt)
        : kind(kind), message(std::move(message)), eventId(std::move(eventId)), shot(shot), subject(std::move(subject)),
          value(value) {}

    // How much the finding matters in the production report.
    CompileWarnings::Kind severity() const;
    // The finding as the production report's framing check.
    FramingCheck check() const;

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

// Recording pixels per screen point: the facts' density, else 2 from 2000 pixels of width
// up and 1 below.
double pixelsPerPoint(const ShownTake& shown);
// The height in output pixels of the take's 13-point interface text at a scale (output
// pixels per recording pixel).
double textPixels(const ShownTake& shown, double scale);

// How a scene's camera meets the neighbouring scene.
struct Join {
    std::optional<FrameRect> entering;
    bool continuesInto = false;
    bool smooths = true;
    bool operator==(const Join&) const = default;
};

// Where an action works, from its take's framing facts alone. Rectangles are in the take's
// picture pixels, times in take seconds.

// Canvas padding when neither the framing nor the brand gives one.
inline constexpr double defaultPadding = 0.06;
// Corner radii in points: a recording that is not a window, a recorded window, and the
// bottom of a recorded window whose bottom corners are its own.
inline constexpr double defaultCornerRadius = 12;
inline constexpr double windowCornerRadius = 26;
inline constexpr double windowBottomCornerRadius = 34;
inline constexpr double defaultMotionBlur = 0.5;
inline constexpr double fadeSeconds = 0.7;
inline constexpr double shortestShot = 1.2;
inline constexpr double shortestOpening = 0.5;
inline constexpr double movesPerMinute = 10;
// The share of the recording's area from which a changed part counts as large.
inline constexpr double largePartShare = 0.01;
// The share from which an action's changes count as substantial.
inline constexpr double substantialChangeShare = 0.125;
// The share of a recording's full width that must still reach the video's width for close
// views to count as sharp.
inline constexpr double zoomRoom = 0.72;
inline constexpr std::array<std::string_view, 4> lowerThirdPositions = {"left", "right", "top-left", "top-right"};

// A number of frames rounded to a whole one, halves away from zero; NaN gives 0 and
// anything beyond ±2^53 is held there, so sums of frames never overflow.
std::int64_t roundedFrames(double value);
// Seconds as the findings write them: two decimals and " s".
std::string secondsText(double seconds);

// Two views that differ on each of x, y, width and height by at most half a percent of
// the larger width.
bool sameView(const FrameRect& a, const FrameRect& b);

// The rectangle grown by max(an eighth of its longer side, 24 points) on every side.
FrameRect padded(const FrameRect& rect, double pixelsPerPoint);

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

// The view of the video's aspect that shows the action's focus area with a margin, no
// sharper than the sharpness allows and inside the recording; clamped when the limit
// widened it. None without facts or a focus area.
std::optional<FramingCamera::AreaView> focusView(const TakeFraming::Action& action, const ShownTake& shown,
                                                 FramingCamera::Size video, FramingSharpness sharpness);
// The same with good (1.5) or sharp (1.0).
std::optional<FramingCamera::AreaView> focusView(const TakeFraming::Action& action, const ShownTake& shown,
                                                 FramingCamera::Size video, bool good);
// The width in recording pixels of a close view of the take: legible text, yet never more
// enlarged than the recording allows.
double nearViewWidth(const ShownTake& shown, FramingCamera::Size video);
// Sharp when the video is no wider than 72 % of the recording's full width, else enlarged.
FramingSharpness zoomSharpness(FramingCamera::Size source, FramingCamera::Size video);
FramingSharpness zoomSharpness(const ShownTake& shown, FramingCamera::Size video);
// The view shows the control: wholly within the tolerance, or, for a control wider than
// 0.65 of a close view, enough of it with the click point in view.
bool showsControl(const FrameRect& view, const FrameRect& target, std::optional<FramingCamera::Point> clickPoint,
                  std::optional<double> nearWidth, double tolerance);

} // namespace DodedaZid::FramingCompiler
