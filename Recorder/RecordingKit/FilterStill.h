#pragma once
// One still picture of what a capture filter shows, from the shared X capture layer: a
// window from its own off-screen picture (covered parts included), or a region of a
// display with only the filter's windows composed in it, front ones last. The pointer is
// never drawn; the picture is stretched to the size asked for.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/X11/AreaCapture.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingKit/CaptureFilter.h"

#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

// The global rectangle a filter shows, with the source rectangle (relative to what the
// filter shows) when one is given; none when the filter's window is not listed.
std::optional<RecordingCore::CoordinateRect> filterArea(const CaptureFilter& filter,
                                                        const std::optional<RecordingCore::CoordinateRect>& sourceRect,
                                                        const std::vector<PlatformKit::SystemWindow>& windows);

// Which windows of the display a filter shows.
PlatformKit::AreaCapture::Include filterInclude(const CaptureFilter& filter);
// The still, width × height pixels. Throws RecordingError io when the display cannot be
// read or the filter's window is gone.
PlatformKit::PixelPicture filterStill(const CaptureFilter& filter,
                                      const std::optional<RecordingCore::CoordinateRect>& sourceRect, int width,
                                      int height, const std::vector<PlatformKit::SystemWindow>& windows);

} // namespace RecordingKit
