// Geometry repair during a window take, and dialogs that open outside the picture.
#include "Recorder/RecordingCore/WindowLayers.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include <cmath>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

// The app's on-screen windows on the layers of its own windows and dialogs, front first.
std::vector<CaptureTarget::WindowPlace> appWindowRows(const std::vector<PlatformKit::SystemWindow>& windows,
                                                      const std::vector<PlatformKit::SystemDisplay>& displays,
                                                      std::int32_t processID, bool normalLayerOnly) {
    std::vector<CaptureTarget::WindowPlace> rows;
    for (const auto& window : windows) {
        if (!window.viewable || window.processID != processID || window.hasType("_NET_WM_WINDOW_TYPE_DESKTOP"))
            continue;
        const auto layer = windowLayer(window, displayFrameAt(displays, window.frame));
        const bool dialogLayer = layer == 0 || layer == 3 || layer == 8;
        if (normalLayerOnly ? layer == 0 : dialogLayer)
            rows.push_back({window.number, rectOf(window.frame)});
    }
    return rows;
}

} // namespace

void CaptureTarget::noteWindowsAtStart() {
    std::set<std::uint32_t> numbers;
    for (const auto& window : systemWindows())
        if (window.processID == options_.processID)
            numbers.insert(window.number);
    windowsAtStart = numbers;
}

std::vector<std::uint32_t> CaptureTarget::bringNewDialogsIntoPicture() {
    if (!showsAppWindows || !windowsAtStart || !desktop_.windows)
        return {};
    const CoordinateRect area{transform.x, transform.y, transform.width, transform.height};
    std::vector<WindowPlace> candidates;
    for (const auto& row : appWindowRows(systemWindows(), systemDisplays(), options_.processID, false))
        if (!windowsAtStart->count(row.windowID) && row.windowID != options_.windowID &&
            !AppDialogPolicy::visible(row.bounds, area))
            candidates.push_back(row);
    if (candidates.empty())
        return {};
    const auto t = tree(options_.processID);
    if (!t)
        return {};
    const auto focusedWindow = t->focusedWindow();
    const auto focused = focusedWindow ? t->windowNumber(*focusedWindow) : std::nullopt;
    if (!focused)
        return {};
    std::vector<std::uint32_t> moved;
    for (const auto& candidate : candidates) {
        if (candidate.windowID != *focused || candidate.bounds.width < 120 || candidate.bounds.height < 60)
            continue;
        const auto element = t->windowElement(candidate.windowID);
        if (!element)
            continue;
        const auto subrole = t->subrole(*element);
        const bool dialog = subrole == "AXDialog" || subrole == "AXSystemDialog" || t->role(*element) == "AXSheet" ||
                            panelHost({candidate.windowID, options_.processID, 0, candidate.bounds}).has_value();
        if (!dialog)
            continue;
        const double x = std::round(std::max(area.x, area.x + (area.width - candidate.bounds.width) * 0.5));
        const double y = std::round(std::max(area.y, area.y + (area.height - candidate.bounds.height) / 3));
        try {
            desktop_.windows->moveResize(candidate.windowID, {x, y, candidate.bounds.width, candidate.bounds.height});
            moved.push_back(candidate.windowID);
        } catch (const std::exception&) {
            // A refused move leaves the dialog where it is.
        }
    }
    return moved;
}

std::optional<CaptureTarget::WindowPlace> CaptureTarget::tabSuccessor(
    const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
    const std::vector<PlatformKit::SystemDisplay>& displays, const CoordinateRect& frame, std::int32_t processID,
    std::uint32_t excluding) {
    std::optional<WindowPlace> found;
    for (const auto& row : appWindowRows(windowsFrontFirst, displays, processID, true)) {
        if (row.windowID == excluding)
            continue;
        if (std::abs(row.bounds.x - frame.x) < 1 && std::abs(row.bounds.y - frame.y) < 1 &&
            std::abs(row.bounds.width - frame.width) < 1 && std::abs(row.bounds.height - frame.height) <= 60) {
            if (found)
                return std::nullopt;
            found = row;
        }
    }
    return found;
}

std::optional<CaptureTarget::WindowPlace> CaptureTarget::replacementWindow() {
    if (!windowsAtStart)
        return std::nullopt;
    const auto windows = systemWindows();
    for (const auto& window : windows)
        if (window.number == options_.windowID)
            return std::nullopt;
    const auto t = tree(options_.processID);
    const auto focusedWindow = t ? t->focusedWindow() : std::nullopt;
    if (!focusedWindow)
        return std::nullopt;
    auto number = t->windowNumber(*focusedWindow);
    // A sheet stands for the window it belongs to.
    if (number && t->role(*focusedWindow) == "AXSheet")
        for (const auto& window : windows)
            if (window.number == *number && window.transientFor) {
                number = *window.transientFor;
                break;
            }
    if (!number || windowsAtStart->count(*number))
        return std::nullopt;
    const auto element = t->windowElement(*number);
    if (!element || t->subrole(*element) != "AXStandardWindow")
        return std::nullopt;
    const auto window = onScreenWindow(*number, options_.processID);
    if (!window)
        return std::nullopt;
    return WindowPlace{window->number, rectOf(window->frame)};
}

bool CaptureTarget::setFrame(const CoordinateRect& frame) {
    if (!desktop_.windows || !onScreenWindow(options_.windowID, options_.processID))
        return false;
    try {
        desktop_.windows->moveResize(options_.windowID, {frame.x, frame.y, frame.width, frame.height});
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

Task<CaptureTarget::GeometryRepair> CaptureTarget::repairGeometry() {
    GeometryRepair result;
    if (!showsAppWindows || contentElement || options_.cdp || !originalProcessAlive())
        co_return result;
    const auto row = onScreenWindow(options_.windowID, options_.processID);
    CoordinateRect frame;
    if (!row) {
        auto successor = tabSuccessor(systemWindows(), systemDisplays(), windowBounds_, options_.processID, options_.windowID);
        if (!successor)
            successor = replacementWindow();
        if (!successor)
            co_return result;
        result.followed = std::pair(options_.windowID, successor->windowID);
        options_.windowID = successor->windowID;
        selectedHost.reset();
        popoverWindows.clear();
        if (sameBounds(successor->bounds, windowBounds_))
            co_return result;
        frame = successor->bounds;
    } else {
        frame = rectOf(row->frame);
        if (sameBounds(frame, windowBounds_))
            co_return result;
    }
    if (sameBounds(frame, preparedBounds)) {
        windowBounds_ = preparedBounds;
        co_return result;
    }
    if (setFrame(preparedBounds)) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        do {
            co_await sleepFor(std::chrono::milliseconds(30));
            if (const auto now = onScreenWindow(options_.windowID, options_.processID);
                now && sameBounds(rectOf(now->frame), preparedBounds)) {
                windowBounds_ = preparedBounds;
                result.restored = true;
                co_return result;
            }
        } while (std::chrono::steady_clock::now() < deadline);
    }
    if (const auto now = onScreenWindow(options_.windowID, options_.processID)) {
        const auto bounds = rectOf(now->frame);
        const CoordinateRect filmed{transform.x, transform.y, transform.width, transform.height};
        if (std::abs(bounds.x - preparedBounds.x) < 0.25 && std::abs(bounds.y - preparedBounds.y) < 0.25 &&
            bounds.width >= preparedBounds.width - 0.25 && bounds.height >= preparedBounds.height - 0.25 &&
            filmed.x >= bounds.x && filmed.y >= bounds.y && filmed.x + filmed.width <= bounds.x + bounds.width &&
            filmed.y + filmed.height <= bounds.y + bounds.height) {
            windowBounds_ = bounds;
            result.keptSize = PlatformKit::ScreenSize{bounds.width, bounds.height};
        }
    }
    co_return result;
}

} // namespace RecordingKit
