#pragma once
// The automatic camera: for a run of scenes that continue one recording (a stretch) it lays
// the recorded actions, narration lines, notices and screen changes on a clock of 0.1 s
// steps, prices a short list of candidate views at every step, chooses the cheapest path of
// camera moves through them and writes that path as one framing per scene, with notes that
// say in words what the camera does. Planning keeps no state and never fails: what cannot be
// planned gets the fallback framing.
#include "DodedaZid/Compiler/DeepStack.h"
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCamera.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/TakeScan.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/FramingStyle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace DodedaZid::CameraPlanner {

using VideoSize = ResolvedFraming::VideoSize;
using Point = FramingCamera::Point;

// ---- Inputs and results

// A take event the scene's narration is tied to, at its time on the scene's output clock.
struct NamedMoment {
    std::string eventId;
    double videoSeconds = 0;
    bool operator==(const NamedMoment&) const = default;
};

// A further area of the recording to be seen, in scene output seconds.
struct ExtraNotice {
    FrameRect rect;
    double start = 0;
    double end = 0;
    bool operator==(const ExtraNotice&) const = default;
};

// What the planner knows of one scene.
struct SceneInput {
    std::string sceneId;
    ScenePlan plan;
    FramingCompiler::ShownTake shown;
    std::optional<TakeScan> takeScan;
    // The scene continues the recording of the scene before it.
    bool carriesOn = false;
    bool isFirstRecordedScene = false;
    bool isLastRecordedScene = false;
    // Seconds from the scene's start until which an opening card covers the picture.
    std::optional<double> openingCardEndHint;
    std::vector<NamedMoment> namedMoments;
    std::vector<ExtraNotice> extraNotices;
    // The view the camera already shows when the scene begins.
    std::optional<FrameRect> enteringView;
    bool continuesIntoNext = false;

    SceneInput(std::string sceneId, ScenePlan plan, FramingCompiler::ShownTake shown,
               std::optional<TakeScan> takeScan, bool carriesOn, bool isFirstRecordedScene, bool isLastRecordedScene,
               std::optional<double> openingCardEndHint, std::vector<NamedMoment> namedMoments,
               std::vector<ExtraNotice> extraNotices, std::optional<FrameRect> enteringView, bool continuesIntoNext);
    // Without a scan, an opening card or an entering view.
    SceneInput(std::string sceneId, ScenePlan plan, FramingCompiler::ShownTake shown, bool carriesOn,
               bool isFirstRecordedScene, bool isLastRecordedScene, std::vector<NamedMoment> namedMoments,
               std::vector<ExtraNotice> extraNotices, bool continuesIntoNext);
};

// How faithfully the framing compiler carries the planned moves out.
struct AuditSummary {
    std::int64_t plannedMoves = 0;
    std::int64_t compiledMoves = 0;
    std::int64_t skippedMoves = 0;
    std::int64_t compilerAddedMoves = 0;
    std::int64_t offPlanMoves = 0;

    AuditSummary operator+(const AuditSummary& other) const;
    AuditSummary& operator+=(const AuditSummary& other) { return *this = *this + other; }
    bool operator==(const AuditSummary&) const = default;
};

struct PlanResult {
    std::map<std::string, Framing> framings;
    // Scenes that got the fallback framing have no entry.
    std::map<std::string, std::vector<std::string>> notes;
    AuditSummary audit;
    bool operator==(const PlanResult&) const = default;
};

struct ScenePlanResult {
    Framing framing;
    std::vector<std::string> notes;
    AuditSummary audit;
    bool operator==(const ScenePlanResult&) const = default;
};

// The framing of a scene that cannot be planned: the brand's canvas, one cut to the canvas
// at the scene's start.
Framing fallbackFraming();

// The least stack planning runs with.
inline constexpr std::size_t stackBytes = 8 * 1024 * 1024;

// Runs work on a new thread with an 8 MiB stack (no name) when the calling thread's stack
// is smaller, and waits for its value; otherwise runs it here.
template <class Work>
auto onOwnStack(Work&& work) -> std::invoke_result_t<Work&> {
    if (DeepStack::callerStackSize() >= stackBytes)
        return work();
    using Result = std::invoke_result_t<Work&>;
    std::optional<Result> result;
    DeepStack::runBody([&] { result.emplace(work()); }, stackBytes, nullptr);
    return std::move(*result);
}

// The camera of every scene that gets automatic framing, in tutorial order. padding is the
// canvas margin as a fraction of the video height.
PlanResult planTutorial(const std::vector<SceneInput>& scenes, VideoSize video, double padding, FramingStyle style,
                        const std::optional<JSONObject>& brandCanvas, bool runAudit);
// One scene planned alone.
ScenePlanResult planSingleScene(const SceneInput& scene, VideoSize video, double padding, FramingStyle style,
                                const std::optional<JSONObject>& brandCanvas, bool runAudit);

// The scenes grouped into stretches: each a run of indices into scenes.
std::vector<std::vector<std::size_t>> stretches(const std::vector<SceneInput>& scenes);

// One stretch planned: the stretch's result.
PlanResult planStretch(const std::vector<SceneInput>& stretch, VideoSize video, double padding, FramingStyle style,
                       const std::optional<JSONObject>& brandCanvas, bool runAudit);

// ---- The stretch context

// One recorded action on the stretch clock with what the viewer must see to follow it.
struct MappedAction {
    std::int64_t sceneIndex = 0;
    TakeFraming::Action action;
    double tSets = 0;
    double tLand = 0;
    double tSettle = 0;
    double takeLand = 0;
    std::optional<Point> clickPoint;
    std::optional<FrameRect> target;
    std::optional<FrameRect> controlSubject;
    std::optional<FrameRect> focusRect;
    std::optional<FrameRect> workPathBox;
    std::optional<Point> approachStart;
    std::optional<Point> approachEnd;
    bool hasLongApproach = false;
    std::optional<FrameRect> resultSubject;
    std::vector<FrameRect> resultParts;
    std::optional<FrameRect> compactDialog;
    std::optional<FrameRect> container;
    bool isClick = false;
    bool isScroll = false;
    bool isKeyboard = false;
    bool isPointing = false;
    bool bigChange = false;
    bool inBigMenu = false;
    bool opensBig = false;
    bool changesMuch = false;
    bool hasDimBackdrop = false;
    std::optional<FrameRect> caretBox;
    double textPoints = 13;
    std::optional<double> lineEnd;
    bool operator==(const MappedAction&) const = default;
};

struct SceneSlice {
    // The scene's input; it outlives the context.
    const SceneInput* input = nullptr;
    double offset = 0;
    double duration = 0;
    double fps = 1;
    double openingGuardEnd = 0;
    bool hasInteractiveActions = false;
    std::optional<double> firstActionSets;
    std::optional<double> lastActionSettle;
    std::optional<double> lastWorkEnd;
    bool endsWithBigPayoff = false;
};

// A narration line that speaks about actions.
struct Line {
    double start = 0;
    double end = 0;
    std::vector<std::int64_t> actions;
    bool operator==(const Line&) const = default;
};

struct TimedRect {
    FrameRect rect;
    double start = 0;
    double end = 0;
    bool operator==(const TimedRect&) const = default;
};

struct Span {
    double start = 0;
    double end = 0;
    bool operator==(const Span&) const = default;
};

struct StretchContext {
    double recW = 0;
    double recH = 0;
    FramingCamera::Size source;
    VideoSize video;
    FramingCamera::Size videoSize;
    double whole = 1;
    FramingStyle style = FramingStyle::calm;
    FramingPace pace;
    double ppp = 1;
    double pageZoom = 1;
    double readable = 20;
    FramingSharpness zoomSharpness = FramingSharpness::sharp;
    FrameRect canvasView;
    FrameRect windowView;
    bool hasDistinctCanvas = false;
    double nearW = 0;
    double nearH = 0;
    bool canZoomNear = false;
    std::vector<SceneSlice> slices;
    std::vector<MappedAction> actions;
    std::vector<double> glideBlockedMoments;
    std::vector<Span> menuSpans;
    std::vector<TimedRect> notices;
    std::vector<TimedRect> marks;
    double totalDuration = 0;
    std::vector<Line> lines;
};

// The stretch's context; none for no inputs or sizes that are not positive. The context's
// slices refer to the inputs, which must outlive it.
std::optional<StretchContext> buildContext(const std::vector<SceneInput>& inputs, VideoSize video, double padding,
                                           FramingStyle style);
std::optional<StretchContext> buildContext(std::vector<SceneInput>&& inputs, VideoSize video, double padding,
                                           FramingStyle style) = delete;
std::vector<Line> narrationLines(const std::vector<SceneSlice>& slices, const std::vector<MappedAction>& actions);

// The target, or the target joined with the label the scan read beside or above it.
FrameRect pairFieldWithLabel(const FrameRect& target, const std::optional<std::string>& role, std::string_view tool,
                             const std::vector<TakeScan::TextBox>& texts, double recWidth, double recHeight,
                             double pixelsPerPoint);
// Where a near view should centre for a control that may be wider than the view.
FrameRect focusRectForControl(const FrameRect& target, const FrameRect& withLabel, std::optional<Point> clickPoint,
                              double nearWidth);
// The rectangle fits a near view.
bool isCompactDialog(const FrameRect& rect, double nearW, double nearH, double recWidth, double recHeight);

// ---- Candidate views

enum class Level { canvas, window, near };
std::string_view toString(Level level);

struct Candidate {
    Level level = Level::canvas;
    FrameRect view;
    FramingSharpness sharpness = FramingSharpness::sharp;
    std::optional<std::string> windowName;
    // The stretch-clock span in which the view is worth showing; none is always.
    std::optional<Span> active;
    bool operator==(const Candidate&) const = default;
};

std::vector<Candidate> buildCandidates(const StretchContext& context);
FrameRect placeNearView(const FrameRect& around, double nearW, double nearH, FramingCamera::Size source,
                        const std::vector<TakeScan::TextBox>& texts, const std::optional<FrameRect>& within);
// The weighted count of the text boxes a view cuts through (taller boxes count twice).
double cutScore(const std::vector<TakeScan::TextBox>& texts, const FrameRect& view, double recWidth, double recHeight);
bool isCut(const TakeScan::TextBox& text, const FrameRect& view, double recWidth, double recHeight);
std::int64_t countCutTexts(const std::vector<TakeScan::TextBox>& texts, const FrameRect& view, double recWidth,
                           double recHeight);

// ---- The emission cost table

struct ActionPhase {
    double ctrlStart = 0;
    double ctrlEnd = 0;
    double resEnd = 0;
    bool operator==(const ActionPhase&) const = default;
};

// The number of 0.1 s steps of a stretch: ceil(duration ÷ 0.1), at least 1; none when the
// stretch is not a finite, plannable length.
std::optional<std::int64_t> stepCount(double totalDuration);
// The most steps a stretch may have (one hour); a longer stretch gets the fallback framing,
// which keeps the search tables within about a hundred megabytes.
inline constexpr std::int64_t largestStepCount = 36'000;

std::vector<ActionPhase> actionPhases(const StretchContext& context);
std::int64_t largestConnectedBlock(const std::vector<std::int64_t>& cells, std::int64_t gridW, std::int64_t gridH);
// One row per candidate of running sums of the step costs.
using EmissionTable = std::vector<std::vector<double>>;
EmissionTable buildEmissionPrefix(const StretchContext& context, const std::vector<Candidate>& candidates);

// ---- The path search

struct PlannedMove {
    std::int64_t state = 0;
    std::int64_t startStep = 0;
    std::int64_t arriveStep = 0;
    double duration = 0;
    std::optional<std::int64_t> prepares;
    bool operator==(const PlannedMove&) const = default;
};

struct Path {
    std::vector<PlannedMove> moves;
    std::int64_t start = 0;
    bool operator==(const Path&) const = default;
};

std::int64_t initialState(const StretchContext& context, const std::vector<Candidate>& candidates);
Path solveDP(const StretchContext& context, const std::vector<Candidate>& candidates, const EmissionTable& prefix,
             double moveScale = 1);

// ---- The move limit

// The most moves a stretch's plan may have: at least 3, else its minutes times two moves
// fewer a minute than the pace allows (at least 4 a minute).
std::int64_t moveLimit(const StretchContext& context);
// Some scene holds more moves than its pace allows for its length, plus one.
bool restless(const StretchContext& context, const std::vector<PlannedMove>& moves);
// The searches of a stretch: while the plan has too many moves or is restless, search again
// with moves 1.7 times costlier, at most five searches; the last plan stands.
inline constexpr int searchLimit = 5;
inline constexpr double moveScaleStep = 1.7;
Path searchWithinLimit(const StretchContext& context, const std::vector<Candidate>& candidates,
                       const EmissionTable& prefix);

// ---- Framing emission

FramingAt anchorEvent(double seconds, const SceneSlice& slice, bool zoomingIn, const std::optional<std::string>& preparing);
PlanResult emitFramings(const StretchContext& context, const std::vector<Candidate>& candidates,
                        const std::vector<PlannedMove>& moves, std::int64_t start,
                        const std::optional<JSONObject>& brandCanvas, bool runAudit);

// A step index from an already rounded number of steps: NaN gives 0, and the value is held
// within ±10^15 before the checked conversion.
std::int64_t toStep(double steps);

} // namespace DodedaZid::CameraPlanner
