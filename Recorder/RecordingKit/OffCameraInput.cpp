#include "Recorder/RecordingKit/OffCameraInput.h"

#include "PlatformKit/X11/RunningApplications.h"
#include "Recorder/RecordingKit/ProcessStart.h"

#include <chrono>

namespace RecordingKit::OffCameraInput {

namespace {

// X's PointerRoot: the keyboard follows the pointer's window.
constexpr std::uint32_t pointerRoot = 1;
constexpr auto focusCheck = std::chrono::milliseconds(20);
constexpr auto focusLimit = std::chrono::milliseconds(500);

std::optional<HeldFocus>& record() {
    static std::optional<HeldFocus> value;
    return value;
}

bool frontmost(PlatformKit::WindowSystem& windows, std::int32_t processID) {
    return PlatformKit::frontmostProcess(windows.windows()) == processID;
}

} // namespace

const std::optional<HeldFocus>& held() { return record(); }

void forgetHeldFocus() { record().reset(); }

RecordingCore::Task<> holdFocus(VirtualInputTarget& target, std::uint32_t focusWindow, FocusDevices devices) {
    const std::int32_t processID = target.options().processID;
    if (record() && record()->processID != processID)
        releaseHeldFocus(devices);
    if (frontmost(devices.windows, processID)) {
        record().reset();
        co_return;
    }
    const std::optional<std::uint32_t> focused = devices.windows.focusedWindow();
    // The window to give the focus back to: the one that had it before the first hold.
    std::optional<std::uint32_t> previous = focused != focusWindow ? focused : std::nullopt;
    if (record())
        previous = record()->previousFocus;
    const HeldFocus taken{processID, target.options().windowID, focusWindow, ProcessStart::date(processID), previous};
    if (focused == focusWindow && (!record() || record()->focusWindow == focusWindow)) {
        record() = taken;
        co_return;
    }
    try {
        target.validate(std::nullopt, false);
    } catch (const std::exception&) {
        co_return;
    }
    if (!devices.input.focus(focusWindow))
        co_return;
    const auto deadline = std::chrono::steady_clock::now() + focusLimit;
    while (devices.windows.focusedWindow() != focusWindow && std::chrono::steady_clock::now() < deadline)
        co_await RecordingCore::sleepFor(focusCheck);
    record() = taken;
}

void releaseHeldFocus(FocusDevices devices) {
    if (!record())
        return;
    const HeldFocus focus = *record();
    record().reset();
    const std::optional<std::uint64_t> started = ProcessStart::date(focus.processID);
    if (!started || started != focus.launchDate)
        return;
    if (frontmost(devices.windows, focus.processID))
        return;
    // Only a focus that is still ours is given back.
    if (devices.windows.focusedWindow() != focus.focusWindow)
        return;
    if (!focus.previousFocus || !devices.input.focus(*focus.previousFocus))
        devices.input.focus(pointerRoot);
}

std::optional<std::uint32_t> handOverHeldFocus(std::int32_t processID, FocusDevices devices) {
    if (!record())
        return std::nullopt;
    if (record()->processID == processID) {
        const std::uint32_t window = record()->focusWindow;
        record().reset();
        return window;
    }
    releaseHeldFocus(devices);
    return std::nullopt;
}

} // namespace RecordingKit::OffCameraInput
