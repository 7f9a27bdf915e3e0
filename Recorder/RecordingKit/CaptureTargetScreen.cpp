// Screen takes: an area of one display showing only the take's apps on their backdrop.
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/WindowLayers.h"
#include "Recorder/RecordingKit/BramelCapture.h"
#include "Recorder/RecordingKit/CaptureContentArea.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ScreenBackdrop.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

bool intersects(const CoordinateRect& a, const CoordinateRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

CoordinateRect intersection(const CoordinateRect& a, const CoordinateRect& b) {
    const double x = std::max(a.x, b.x);
    const double y = std::max(a.y, b.y);
    return {x, y, std::min(a.x + a.width, b.x + b.width) - x, std::min(a.y + a.height, b.y + b.height) - y};
}

bool isDockLayer(std::int64_t layer) { return layer == WindowLayer::dock || layer == WindowLayer::topEdgeDock; }

std::string wholeNumber(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

} // namespace

std::optional<PlatformKit::PixelPicture> ScreenTarget::backdropAt(int width, int height) const {
    if (!backdrop)
        return std::nullopt;
    return ScreenBackdrop::atSize(*backdrop, width, height);
}

std::unique_ptr<CaptureTarget> CaptureTarget::resolveScreen(CaptureDesktop desktop, const RivavuviVurordingOptions& options,
                                                            const ScreenCapture& screen,
                                                            const std::vector<PlatformKit::SystemWindow>& windows,
                                                            const PlatformKit::SystemWindow& window,
                                                            const PlatformKit::SystemDisplay& display,
                                                            std::uint64_t launchDate) {
    const CoordinateRect frame = rectOf(display.frame);
    const CoordinateRect area = screen.area.value_or(frame);
    if (area.x < frame.x - 0.5 || area.y < frame.y - 0.5 || area.x + area.width > frame.x + frame.width + 0.5 ||
        area.y + area.height > frame.y + frame.height + 0.5)
        throw RecordingError::invalid("The area must lie on the selected window's display (x " + wholeNumber(frame.x) +
                                      ", y " + wholeNumber(frame.y) + ", " + wholeNumber(frame.width) + " \u00d7 " +
                                      wholeNumber(frame.height) + " points).");
    std::set<std::int32_t> apps{options.processID};
    apps.insert(screen.processIDs.begin(), screen.processIDs.end());
    const auto running = PlatformKit::runningApplications(windows);
    std::vector<PlatformKit::RunningApplication> chosen;
    std::set<std::int32_t> found;
    for (const auto& app : running)
        if (apps.count(app.processID) && !isTerminated(app.processID)) {
            chosen.push_back(app);
            found.insert(app.processID);
        }
    if (found != apps)
        throw RecordingError::invalid("Every app of a screen take must be running and showing a window. List the windows again.");

    const auto displays = listDisplays(desktop);
    CaptureFilter filter = CaptureFilter::display(display, CaptureFilter::Kind::displayIncludingApplications);
    filter.applications.assign(apps.begin(), apps.end());
    for (const auto& candidate : windows)
        if (candidate.processID && apps.count(*candidate.processID) &&
            windowLayer(candidate, displayFrameAt(displays, candidate.frame)) < 0)
            filter.exceptedWindows.push_back(candidate.number);
    for (const auto& excluded : BramelCapture::excludedWindows(windows, running, chosen))
        filter.exceptedWindows.push_back(excluded.number);

    const auto pixels = NativeCaptureSizing::size(area.width, area.height, filter.pointPixelScale);
    const auto transform = CaptureTransform::checked(area.x, area.y, area.width, area.height, pixels.width, pixels.height);
    auto backdrop = ScreenBackdrop::backdrop(screen.background);

    ScreenTarget target;
    target.area = area;
    target.processIDs.assign(apps.begin(), apps.end());
    target.display = display;
    target.backdrop = std::move(backdrop);
    const CoordinateRect local{area.x - frame.x, area.y - frame.y, area.width, area.height};
    auto result = std::make_unique<CaptureTarget>(desktop, options, filter, transform, rectOf(window.frame), display.id,
                                                  launchDate, filter, transform, local, local, false, false,
                                                  std::move(target));
    if (options.framing.area == CaptureArea::content && !options.cdp && options.framing.contentRect &&
        desktop.accessibility)
        result->contentElement = CaptureContentArea::matchingContentElement(
            *desktop.accessibility, windows, options.processID, options.windowID, rectOf(window.frame),
            *options.framing.contentRect);
    return result;
}

std::vector<PlatformKit::AccessibleReference> CaptureTarget::screenAXWindows() {
    std::vector<PlatformKit::AccessibleReference> result;
    if (!screen)
        return result;
    std::map<std::int32_t, std::optional<AccessibleTree>> trees;
    for (const auto& window : systemWindows()) {
        if (!window.viewable || window.hasType("_NET_WM_WINDOW_TYPE_DESKTOP") || !window.processID ||
            std::find(screen->processIDs.begin(), screen->processIDs.end(), *window.processID) == screen->processIDs.end() ||
            !intersects(rectOf(window.frame), screen->area))
            continue;
        auto found = trees.find(*window.processID);
        if (found == trees.end())
            found = trees.emplace(*window.processID, tree(*window.processID)).first;
        if (!found->second)
            continue;
        if (const auto element = found->second->windowElement(window.number))
            result.push_back(found->second->item(*element).reference);
    }
    return result;
}

std::vector<std::pair<CoordinateRect, double>> CaptureTarget::pointerPanelAvoidance() {
    if (!screen)
        return {{windowBounds_, 4}};
    std::vector<std::pair<CoordinateRect, double>> result;
    const auto displays = systemDisplays();
    for (const auto& window : systemWindows()) {
        if (!window.viewable || window.hasType("_NET_WM_WINDOW_TYPE_DESKTOP") || !window.processID ||
            std::find(screen->processIDs.begin(), screen->processIDs.end(), *window.processID) == screen->processIDs.end())
            continue;
        const auto bounds = rectOf(window.frame);
        if (windowLayer(window, displayFrameAt(displays, window.frame)) != 0 || !intersects(bounds, screen->area))
            continue;
        result.emplace_back(intersection(bounds, screen->area), 4);
    }
    result.emplace_back(screen->area, 1);
    return result;
}

std::optional<PlatformKit::SystemWindow> CaptureTarget::topWindow(const CursorPoint& point) {
    if (!point.isFinite())
        return std::nullopt;
    const auto displays = systemDisplays();
    for (const auto& window : systemWindows()) {
        if (!window.viewable || !window.frame.contains(point.x, point.y) || (window.opacity && *window.opacity == 0))
            continue;
        if (isDockLayer(windowLayer(window, displayFrameAt(displays, window.frame))))
            continue;
        return window;
    }
    return std::nullopt;
}

std::int32_t CaptureTarget::screenOwner(CaptureDesktop desktop, const CursorPoint& point) {
    if (!point.isFinite())
        return 0;
    const auto displays = listDisplays(desktop);
    const auto windows = listWindows(desktop);
    for (const auto& window : windows) {
        if (!window.viewable || !window.frame.contains(point.x, point.y) || (window.opacity && *window.opacity == 0))
            continue;
        const auto layer = windowLayer(window, displayFrameAt(displays, window.frame));
        if (isDockLayer(layer))
            continue;
        if (layer >= 0)
            return window.processID.value_or(0);
        break;
    }
    // On the desktop itself only the dock or panel has an owner worth naming.
    for (const auto& window : windows)
        if (window.viewable && window.frame.contains(point.x, point.y) &&
            isDockLayer(windowLayer(window, displayFrameAt(displays, window.frame))))
            return window.processID.value_or(0);
    return 0;
}

std::optional<CoordinateRect> CaptureTarget::menuBarFrame(const PlatformKit::SystemDisplay& display,
                                                          const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
                                                          const std::vector<PlatformKit::SystemDisplay>& displays) {
    for (const auto& window : windowsFrontFirst) {
        if (!window.viewable ||
            windowLayer(window, displayFrameAt(displays, window.frame)) != WindowLayer::topEdgeDock)
            continue;
        const auto& f = window.frame;
        if (std::abs(f.y - display.frame.y) < 1 && std::abs(f.x - display.frame.x) < 1 && f.height > 0 && f.height < 80)
            return rectOf(f);
    }
    return std::nullopt;
}

std::optional<CoordinateRect> ScreenTarget::menuBar(const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst) const {
    const auto frame = CaptureTarget::menuBarFrame(display, windowsFrontFirst, {display});
    if (!frame || !intersects(*frame, area))
        return std::nullopt;
    return intersection(*frame, area);
}

std::optional<CoordinateRect> CaptureTarget::screenStripPlacement(const CoordinateRect& rect, double scale) const {
    if (!screen)
        return std::nullopt;
    const auto round = [](double v) { return std::round(v); };
    return CoordinateRect{round(scale * (rect.x - screen->area.x)), round(scale * (rect.y - screen->area.y)),
                          round(scale * rect.width), round(scale * rect.height)};
}

std::optional<double> CaptureTarget::screenMenusEnd() {
    if (!screen)
        return std::nullopt;
    const auto front = PlatformKit::frontmostProcess(systemWindows());
    if (!front || std::find(screen->processIDs.begin(), screen->processIDs.end(), *front) == screen->processIDs.end())
        return std::nullopt;
    const auto t = tree(*front);
    if (!t)
        return std::nullopt;
    std::optional<double> end;
    for (std::size_t i = 0; i < t->items().size(); ++i) {
        if (t->role(i) != "AXMenuBar")
            continue;
        for (const auto child : t->childrenOf(t->item(i).reference))
            if (const auto frame = elementRectangle(t->item(child).reference); frame && frame->height < 80)
                end = std::max(end.value_or(frame->x + frame->width), frame->x + frame->width);
        break;
    }
    if (!end)
        return std::nullopt;
    return *end + 6;
}

std::optional<CoordinateRect> CaptureTarget::screenOpenMenus() {
    if (!screen || screen->desktop)
        return std::nullopt;
    const auto displays = systemDisplays();
    std::optional<CoordinateRect> covered;
    for (const auto& window : systemWindows()) {
        if (!window.viewable || !window.processID ||
            std::find(screen->processIDs.begin(), screen->processIDs.end(), *window.processID) == screen->processIDs.end() ||
            windowLayer(window, displayFrameAt(displays, window.frame)) != WindowLayer::popup)
            continue;
        const auto bounds = rectOf(window.frame);
        if (!intersects(bounds, screen->area))
            continue;
        const auto part = intersection(bounds, screen->area);
        if (!covered) {
            covered = part;
            continue;
        }
        const double x = std::min(covered->x, part.x);
        const double y = std::min(covered->y, part.y);
        covered = CoordinateRect{x, y, std::max(covered->x + covered->width, part.x + part.width) - x,
                                 std::max(covered->y + covered->height, part.y + part.height) - y};
    }
    return covered;
}

} // namespace RecordingKit
