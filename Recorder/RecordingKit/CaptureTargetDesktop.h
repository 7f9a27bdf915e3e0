#pragma once
// The small readings of the desktop that the capture target's parts share: the window and
// display lists, the running application of a process, window rows with their layers.
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingKit/CaptureTarget.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

// Empty when the desktop cannot be read.
std::vector<PlatformKit::SystemWindow> listWindows(CaptureDesktop desktop);
std::vector<PlatformKit::SystemDisplay> listDisplays(CaptureDesktop desktop);

inline RecordingCore::CoordinateRect rectOf(const PlatformKit::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

// The running application of a process: one that owns a managed window.
std::optional<PlatformKit::RunningApplication> runningApplication(const std::vector<PlatformKit::SystemWindow>& windows,
                                                                  std::int32_t processID);
// The process has ended (or is a zombie waiting for its parent).
bool isTerminated(std::int32_t processID);
// An application with a window in the task bar; one that keeps every window out of it is
// an accessory (a tray tool, a helper).
bool isRegularApplication(const std::vector<PlatformKit::SystemWindow>& windows, std::int32_t processID);
// The frame of the first display that holds the rectangle's centre.
std::optional<PlatformKit::ScreenRect> displayFrameAt(const std::vector<PlatformKit::SystemDisplay>& displays,
                                                      const PlatformKit::ScreenRect& frame);
// A window as a row of the list, with its layer; none without a known owner.
std::optional<RecordingCore::AppDialogPolicy::WindowRow> rowOf(const PlatformKit::SystemWindow& window,
                                                               const std::vector<PlatformKit::SystemDisplay>& displays);

// Whether the process runs a desktop portal's file-chooser backend, which draws the open
// and save dialogs of applications that use the portal.
bool isPanelService(std::int32_t processID);

// The shortest decimal text that reads back as the same double, with ".0" on whole numbers.
std::string decimalText(double value);

} // namespace RecordingKit
