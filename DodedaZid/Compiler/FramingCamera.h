#pragma once
// The camera geometry that the compiler's checks, the per-frame camera evaluation and the
// renderer share, so that what is checked and what is drawn follow the same rules.
#include "DodedaZid/Compiler/FrameRect.h"

#include <optional>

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

// The easing curve of every camera move: t limited to 0 … 1 (NaN counts as 0), then
// t³(t(6t − 15) + 10).
double ease(double t);

// The view at progress t of a move from a to b: the width changes evenly in octaves, the
// centre moves in a straight line and long pans pull back mid-way (at most 24 %). With the
// recording's size given and both views on the recording, the pull-back stays on it.
FrameRect interpolate(const FrameRect& a, const FrameRect& b, double t, std::optional<Size> within);

} // namespace DodedaZid::FramingCamera
