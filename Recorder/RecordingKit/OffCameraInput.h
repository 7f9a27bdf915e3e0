#pragma once
// Input outside a take: the keyboard focus that off-camera input gives the recorded window
// without bringing its application to the front, held after the action until another
// process needs it, a take on the same process takes it over, or it is given back to the
// window that had it before. The record lives only in this process's memory, and is read
// and written on the recorder's executor only.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingKit/VirtualInputTarget.h"

#include <cstdint>
#include <optional>

namespace RecordingKit::OffCameraInput {

struct HeldFocus {
    std::int32_t processID = 0;
    // The window of the off-camera options, and the window given the keyboard focus.
    std::uint32_t windowID = 0;
    std::uint32_t focusWindow = 0;
    // The process's start time when the focus was taken, to recognise a reused process id.
    std::optional<std::uint64_t> launchDate;
    // The window that had the keyboard focus before, which gets it back on release.
    std::optional<std::uint32_t> previousFocus;
    bool operator==(const HeldFocus&) const = default;
};

struct FocusDevices {
    PlatformKit::SyntheticInput& input;
    PlatformKit::WindowSystem& windows;
};

const std::optional<HeldFocus>& held();

// Gives the target's focus window the keyboard focus (it is not raised) and holds it; never
// fails: a refused check or a window that is gone leaves the record as it was.
RecordingCore::Task<> holdFocus(VirtualInputTarget& target, std::uint32_t focusWindow, FocusDevices devices);
// Gives the held focus back to the window that had it; never fails.
void releaseHeldFocus(FocusDevices devices);
// A take on the held process takes the focus over (its focus window); any other take has the
// held focus given back first.
std::optional<std::uint32_t> handOverHeldFocus(std::int32_t processID, FocusDevices devices);
// Forgets the held focus without giving it back.
void forgetHeldFocus();

} // namespace RecordingKit::OffCameraInput
