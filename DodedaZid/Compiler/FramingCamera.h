#pragma once
// The camera geometry that the compiler's checks, the per-frame camera evaluation and the
// renderer share, so that what is checked and what is drawn follow the same rules.
#include "DodedaZid/Compiler/FrameRect.h"

#include <optional>
#include <vector>

namespace DodedaZid {
struct FramingPace;
}

namespace DodedaZid::FramingCamera {

// A width and height: recording pixels for a source, output pixels for the video.
struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// The view that shows the whole recording on the canvas with a margin of padding (a
// fraction of the video height) on every side, centred on the recording.
FrameRect canvasView(Size source, Size video, double padding);

// The smallest view of the video's aspect that shows the whole recording, centred on it.
FrameRect windowView(Size source, Size video);

// A view of the video's aspect around an area, no narrower than the limit (video pixels per
// recording pixel) allows and no larger than the recording; clamped when the limit widened it.
struct AreaView {
    FrameRect view;
    bool clamped = false;
    bool operator==(const AreaView&) const = default;
};
AreaView areaView(const FrameRect& area, Size source, Size video, double limit);

// The magnification of a view: video width ÷ view width.
double scale(const FrameRect& view, Size video);

// The seconds a glide between two views takes at a pace: longer for more zoom and distance,
// long enough that its fastest pan stays within the pace's limit, within the pace's bounds.
double glideSeconds(const FrameRect& from, const FrameRect& to, const FramingPace& pace);

// The view shifted so that the point lies in its middle 60 %, kept on the recording when
// it fits; its size never changes.
FrameRect follow(const FrameRect& view, double px, double py, Size source);

// Where a followed point may wander on each axis without the camera chasing it: fractions
// of the view's width (x) and height (y), 0 at the left or top edge and 1 at the other.
struct Zone {
    struct Band {
        double from = 0;
        double to = 1;
        bool operator==(const Band&) const = default;
    };
    Band x;
    Band y;
    bool operator==(const Zone&) const = default;

    // Following the pointer; the default of followPath.
    static constexpr Zone middle() { return Zone{{0.2, 0.8}, {0.2, 0.8}}; }
    // Following the text caret.
    static constexpr Zone caret() { return Zone{{0.12, 0.64}, {0.25, 0.75}}; }
};

// The follow rate (per second) of a framing that names no style.
inline constexpr double followRate = 3.5;

// A point or a velocity in recording pixels (per second for a velocity).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// One view per entry of cursor (one optional point per output frame), each the size of
// start: a camera that chases the point like a critically damped spring at rate (per
// second), led by the point's motion (pace, one velocity per frame, when given; else the
// motion between known points), within the zone of each frame (middle when none is given)
// and on the recording.
std::vector<FrameRect> followPath(const FrameRect& start, const std::vector<std::optional<Point>>& cursor,
                                  const std::vector<Point>* pace, double fps, Size source, double rate,
                                  const std::vector<Zone>* zones = nullptr);

// The easing curve of every camera move: t limited to 0 … 1 (NaN counts as 0), then
// t³(t(6t − 15) + 10).
double ease(double t);

// The view at progress t of a move from a to b: the width changes evenly in octaves, the
// centre moves in a straight line and long pans pull back mid-way (at most 24 %). With the
// recording's size given and both views on the recording, the pull-back stays on it.
FrameRect interpolate(const FrameRect& a, const FrameRect& b, double t, std::optional<Size> within);

} // namespace DodedaZid::FramingCamera
