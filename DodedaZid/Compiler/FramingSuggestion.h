#pragma once
// The suggested camera framing of one recorded scene that has none of its own. The calm and
// lively styles plan the scene with the automatic camera planner; the promo style groups the
// take's actions into works and plans of shared views, tidies them to the scene's move
// budget, turns them into timed shots with notes and repairs them against the framing
// compiler's findings. Nothing here fails: what cannot be planned stays wide.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/Compiler/FramingCompiler.h"
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/Compiler/ResolvedFraming.h"
#include "DodedaZid/Compiler/TakeScan.h"
#include "DodedaZid/Model/Framing.h"
#include "DodedaZid/Model/FramingStyle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::FramingSuggestion {

using VideoSize = ResolvedFraming::VideoSize;

// One unit of work: a recorded action with the area it needs to be seen in.
struct Work {
    TakeFraming::Action action;
    // The output frame at which its input ends (starts, for a caret work) and settles.
    std::int64_t frame = 0;
    std::int64_t end = 0;
    FrameRect area;
    bool wide = false;
    bool opens = false;
    bool follows = false;
    bool caret = false;
    bool operator==(const Work&) const = default;
};

// One camera view held over consecutive works.
struct Plan {
    std::vector<Work> works;
    std::optional<FrameRect> area;
    std::optional<TakeFraming::WindowState::Window> window;
    bool cut = false;
    // How far the repairs went: 0 untouched, 1 widened, 2 entered by a cut, 3 dropped to wide.
    std::int64_t fixes = 0;
    bool backOut = true;
    bool caret = false;
    bool closed = false;
    std::int64_t closedAt = 0;

    // The largest end of its works.
    std::int64_t end() const;
    bool operator==(const Plan&) const = default;
};

// The scene geometry every rule of the suggestion uses, computed once per call.
struct Geometry {
    double recW = 0;
    double recH = 0;
    double factsW = 0;
    double factsH = 0;
    double factsArea = 0;
    double videoW = 0;
    double videoH = 0;
    double aspect = 1;
    double fitWidth = 0;
    double fitHeight = 0;
    // The widest rectangle of the video's aspect inside the recording.
    double innerWidth = 0;
    double ppp = 1;
    double pageZoom = 1;
    double readable = 20;
    double minimumZoom = 1;
    double textAtMinimumZoom = 0;
    bool readableAtMinimumZoom = false;
    double canvasScale = 1;
    FrameRect canvasView;
    FrameRect windowView;
    bool wideIsWindow = false;

    static Geometry of(const FramingCompiler::ShownTake& shown, VideoSize video, double padding);

    const FrameRect& wideRect() const { return wideIsWindow ? windowView : canvasView; }
    FramingView wideView() const { return wideIsWindow ? FramingView::window() : FramingView::canvas(); }
    // The view that shows a rectangle, never magnifying more than the minimum zoom.
    FrameRect areaView(const FrameRect& r) const;
    // The readable zoomed view around a rectangle.
    FrameRect zoomViewOf(const FrameRect& r) const;
    // The zoomed view when the rectangle fits in it within 2 pixels.
    std::optional<FrameRect> zoomView(const FrameRect& r) const;
};

// The close view that follows the text caret while an action types.
std::optional<FrameRect> caretView(const TakeFraming::Action& action, const FramingCompiler::ShownTake& shown,
                                   VideoSize video);
// A typing action as a caret work, from the output frame its input starts at.
std::optional<Work> caretWork(const TakeFraming::Action& action, std::int64_t end, const ScenePlan& plan,
                              const FramingCompiler::ShownTake& shown, VideoSize video);

struct Suggestion {
    Framing framing;
    std::vector<std::string> notes;
    bool operator==(const Suggestion&) const = default;
};

// The suggested framing of the scene; padding is the canvas margin as a fraction of the
// video height.
Suggestion make(const ScenePlan& plan, const FramingCompiler::ShownTake& take, VideoSize video, double padding,
                FramingStyle style, const std::optional<TakeScan>& takeScan);

} // namespace DodedaZid::FramingSuggestion
