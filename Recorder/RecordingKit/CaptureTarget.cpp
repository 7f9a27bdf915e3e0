#include "Recorder/RecordingKit/CaptureTarget.h"

#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/WindowLayers.h"
#include "Recorder/RecordingKit/BramelCapture.h"
#include "Recorder/RecordingKit/CaptureContentArea.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ProcessStart.h"

namespace RecordingKit {

using namespace RecordingCore;
using PlatformKit::SystemDisplay;
using PlatformKit::SystemWindow;

namespace {

const char* const unavailable = "The selected application window is unavailable. List windows and select it again.";

} // namespace

CaptureTarget::CaptureTarget(CaptureDesktop desktop, RivavuviVurordingOptions options, CaptureFilter filter,
                             CaptureTransform transform, CoordinateRect windowBounds, std::uint32_t displayID,
                             std::uint64_t launchDate, CaptureFilter observationFilter,
                             CaptureTransform observationTransform, std::optional<CoordinateRect> sourceRect,
                             std::optional<CoordinateRect> observationSourceRect, bool showsAppWindows,
                             bool showsBrowserPopups, std::optional<ScreenTarget> screen)
    : transform(transform), preparedBounds(windowBounds), filter(std::move(filter)), observationFilter(std::move(observationFilter)),
      observationTransform(observationTransform), sourceRect(sourceRect), observationSourceRect(observationSourceRect),
      showsAppWindows(showsAppWindows), showsBrowserPopups(showsBrowserPopups), screen(std::move(screen)),
      desktop_(desktop), options_(std::move(options)), windowBounds_(windowBounds), displayID_(displayID),
      launchDate_(launchDate) {
    const auto displays = systemDisplays();
    for (const auto& display : displays)
        if (display.id == displayID) {
            originalDisplayBounds_ = rectOf(display.frame);
            originalDisplayPixels_ = {double(display.pixelWidth), double(display.pixelHeight)};
            break;
        }
    const auto windows = systemWindows();
    if (const auto app = runningApplication(windows, options_.processID)) {
        if (!app->name.empty())
            applicationAliases.push_back(app->name);
        if (!app->bundleID.empty())
            applicationAliases.push_back(app->bundleID);
    }
    if (desktop_.accessibility)
        applicationElement = desktop_.accessibility->application(options_.processID);
}

std::vector<SystemWindow> CaptureTarget::systemWindows() const { return listWindows(desktop_); }

std::vector<SystemDisplay> CaptureTarget::systemDisplays() const { return listDisplays(desktop_); }

std::optional<AccessibleTree> CaptureTarget::tree(std::int32_t processID) const {
    if (!desktop_.accessibility)
        return std::nullopt;
    return AccessibleTree::read(*desktop_.accessibility, systemWindows(), processID);
}

std::unique_ptr<CaptureTarget> CaptureTarget::resolve(CaptureDesktop desktop, const RivavuviVurordingOptions& options,
                                                      bool requireForeground) {
    // The X server has no capture or input permissions to ask for: a client that can
    // connect may read and post.
    const auto windows = listWindows(desktop);
    const auto displays = listDisplays(desktop);

    // The selected window: on screen and owned by the process.
    const SystemWindow* window = nullptr;
    for (const auto& candidate : windows)
        if (candidate.number == options.windowID && candidate.viewable && candidate.processID == options.processID) {
            window = &candidate;
            break;
        }
    if (!window)
        throw RecordingError::invalid(unavailable);
    const auto application = runningApplication(windows, options.processID);
    if (!application || isTerminated(options.processID))
        throw RecordingError::invalid(unavailable);
    if (!AppDialogPolicy::selectable(windowLayer(*window, displayFrameAt(displays, window->frame)),
                                     isRegularApplication(windows, options.processID)))
        throw RecordingError::invalid(unavailable);
    const auto launchDate = ProcessStart::date(options.processID);
    if (!launchDate)
        throw RecordingError::invalid(unavailable);

    if (requireForeground && options.inputMode == TutorialInputMode::foreground) {
        std::set<std::int32_t> processes{options.processID};
        if (options.screen)
            processes.insert(options.screen->processIDs.begin(), options.screen->processIDs.end());
        const auto front = PlatformKit::frontmostProcess(windows).value_or(0);
        if (!processes.count(front))
            throw RecordingError::invalid(options.screen ? "A screen take needs one of its apps in front."
                                                         : "Foreground compatibility mode requires the target app in front.");
    }

    const CoordinateRect frame = rectOf(window->frame);
    const SystemDisplay* display = nullptr;
    for (const auto& candidate : displays)
        if (candidate.frame.contains(window->frame.midX(), window->frame.midY())) {
            display = &candidate;
            break;
        }
    if (!display)
        throw RecordingError::invalid("The target must remain on an active display.");
    if (!displayHoldsWindow(*display, frame))
        throw RecordingError::invalid("Keep the recorded window entirely on one display during a take.");

    if (options.screen) {
        if (options.screen->desktop)
            throw RecordingError::invalid("Desktop takes are not available in this recorder yet.");
        return resolveScreen(desktop, options, *options.screen, windows, *window, *display, *launchDate);
    }

    const CaptureFilter windowFilter = CaptureFilter::window(*window);
    const CoordinateRect displayFrame = rectOf(display->frame);
    CaptureFilter observationFilter = windowFilter;
    bool showsAppWindows = false;
    bool showsBrowserPopups = false;
    std::optional<CoordinateRect> observationSourceRect;
    const CoordinateRect displayRelative{frame.x - displayFrame.x, frame.y - displayFrame.y, frame.width, frame.height};
    if (options.captureMode == CaptureMode::window) {
        if (options.cdp) {
            observationFilter = CaptureFilter::display(*display, CaptureFilter::Kind::displayIncludingWindows);
            observationFilter.windows = {window->number};
            showsBrowserPopups = true;
        } else {
            const auto running = PlatformKit::runningApplications(windows);
            observationFilter = CaptureFilter::display(*display, CaptureFilter::Kind::displayIncludingApplications);
            observationFilter.applications = {options.processID};
            for (const auto& excluded : BramelCapture::excludedWindows(windows, running, {*application}))
                observationFilter.exceptedWindows.push_back(excluded.number);
            showsAppWindows = true;
        }
        observationSourceRect = displayRelative;
    }

    const auto observationPixels = NativeCaptureSizing::size(windowFilter.contentRect.width,
                                                             windowFilter.contentRect.height,
                                                             windowFilter.pointPixelScale);
    const auto observationTransform = CaptureTransform::checked(frame.x, frame.y, frame.width, frame.height,
                                                                observationPixels.width, observationPixels.height);

    CaptureFilter movieFilter = observationFilter;
    CoordinateRect filmed;
    std::optional<CoordinateRect> sourceRect;
    NativePixelSize pixels;
    if (options.captureMode == CaptureMode::display) {
        movieFilter = CaptureFilter::display(*display, CaptureFilter::Kind::displayExcludingWindows);
        if (options.cropPadding) {
            filmed = padded(frame, *options.cropPadding, displayFrame);
            sourceRect = CoordinateRect{filmed.x - displayFrame.x, filmed.y - displayFrame.y, filmed.width, filmed.height};
        } else {
            filmed = displayFrame;
        }
        pixels = NativeCaptureSizing::size(filmed.width, filmed.height, movieFilter.pointPixelScale);
    } else {
        std::optional<CoordinateRect> renderer;
        if (options.cdp)
            renderer = options.cdp->viewport();
        else if (options.framing.area == CaptureArea::content && !options.framing.contentRect && desktop.accessibility)
            renderer = CaptureContentArea::contentBelowBars(*desktop.accessibility, windows, options.processID,
                                                            options.windowID, frame);
        const auto rectangle = options.framing.rectangle(frame.width, frame.height, renderer);
        options.framing.verifySize(rectangle);
        filmed = {rectangle.x + frame.x, rectangle.y + frame.y, rectangle.width, rectangle.height};
        sourceRect = CoordinateRect{filmed.x - displayFrame.x, filmed.y - displayFrame.y, filmed.width, filmed.height};
        pixels = NativeCaptureSizing::size(rectangle.width, rectangle.height, windowFilter.pointPixelScale);
    }
    const auto transform = CaptureTransform::checked(filmed.x, filmed.y, filmed.width, filmed.height, pixels.width,
                                                     pixels.height);

    auto target = std::make_unique<CaptureTarget>(desktop, options, movieFilter, transform, frame, display->id,
                                                  *launchDate, observationFilter, observationTransform, sourceRect,
                                                  observationSourceRect, showsAppWindows, showsBrowserPopups,
                                                  std::nullopt);
    if (options.framing.area == CaptureArea::content && !options.cdp && options.framing.contentRect &&
        desktop.accessibility)
        target->contentElement = CaptureContentArea::matchingContentElement(
            *desktop.accessibility, windows, options.processID, options.windowID, frame, *options.framing.contentRect);
    return target;
}

ResolvedCaptureGeometry CaptureTarget::captureGeometry() const {
    ResolvedCaptureGeometry geometry;
    geometry.area = options_.framing.area;
    geometry.window = windowBounds_;
    geometry.rectangle = {transform.x - windowBounds_.x, transform.y - windowBounds_.y, transform.width, transform.height};
    geometry.encodedWidth = transform.pixelWidth;
    geometry.encodedHeight = transform.pixelHeight;
    geometry.pointPixelScale = observationFilter.pointPixelScale;
    return geometry;
}

bool CaptureTarget::isFrontmost(CaptureDesktop desktop, std::int32_t processID) {
    const auto windows = listWindows(desktop);
    if (PlatformKit::frontmostProcess(windows) == processID)
        return true;
    // The application is active when the window manager's active window is one of its own.
    const auto active = desktop.windows ? desktop.windows->activeWindow() : std::nullopt;
    for (const auto& window : windows)
        if (active && window.number == *active)
            return window.processID == processID;
    return false;
}

std::optional<CoordinateRect> CaptureTarget::elementRectangle(const PlatformKit::AccessibleReference& element) const {
    if (!desktop_.accessibility)
        return std::nullopt;
    const auto frame = desktop_.accessibility->extents(element);
    if (!frame)
        return std::nullopt;
    const auto rect = rectOf(*frame);
    if (!rect.isValid())
        return std::nullopt;
    return rect;
}

} // namespace RecordingKit
