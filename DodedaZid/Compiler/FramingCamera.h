#pragma once
// The camera geometry that the compiler's checks, the per-frame camera evaluation and the
// renderer share, so that what is checked and what is drawn follow the same rules.
#include "DodedaZid/Compiler/FrameRect.h"

#include <optional>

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

// The easing curve of every camera move: t limited to 0 … 1 (NaN counts as 0), then
// t³(t(6t − 15) + 10).
double ease(double t);

// The view at progress t of a move from a to b: the width changes evenly in octaves, the
// centre moves in a straight line and long pans pull back mid-way (at most 24 %). With the
// recording's size given and both views on the recording, the pull-back stays on it.
FrameRect interpolate(const FrameRect& a, const FrameRect& b, double t, std::optional<Size> within);

} // namespace DodedaZid::FramingCamera
