#include "Recorder/RecordingKit/WindowPicture.h"

#include "PlatformKit/Text/WhiteSpace.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SharingIndicator.h"
#include "Recorder/RecordingKit/BramelCapture.h"
#include "Recorder/RecordingKit/FilterStill.h"
#include "Recorder/RecordingKit/NativeObservation.h"
#include "Recorder/RecordingKit/ObservationPictures.h"
#include "Recorder/RecordingKit/ProcessStart.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace RecordingKit {

using PlatformKit::SystemWindow;
using RecordingCore::CaptureTransform;
using RecordingCore::CoordinateRect;
using RecordingCore::CoordinateReference;
using RecordingCore::RecordingError;

namespace {

CoordinateRect rectOf(const PlatformKit::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

// A side in pixels: rounded half away from zero, at least 1.
int side(double value) {
    if (!std::isfinite(value) || value > 32767)
        return 32767;
    return std::max(1, int(std::round(value)));
}

std::string whole(double value) {
    return std::isfinite(value) && std::abs(value) < 1e15 ? std::to_string(static_cast<long long>(std::trunc(value)))
                                                          : "0";
}

const SystemWindow* listed(const std::vector<SystemWindow>& windows, std::uint32_t windowID) {
    for (const auto& window : windows)
        if (window.number == windowID)
            return &window;
    return nullptr;
}

// A window an application works in: managed, not a dock, panel or the desktop itself.
bool applicationWindow(const SystemWindow& window) {
    return !window.overrideRedirect && !window.hasType("_NET_WM_WINDOW_TYPE_DOCK") &&
           !window.hasType("_NET_WM_WINDOW_TYPE_DESKTOP");
}

const SystemWindow& ownWindow(const std::vector<SystemWindow>& windows, std::uint32_t windowID, std::int32_t processID) {
    const SystemWindow* window = listed(windows, windowID);
    if (!window || window->processID != processID || !applicationWindow(*window))
        throw RecordingError::invalid("Window " + std::to_string(windowID) + " of process " +
                                      std::to_string(processID) + " is not accessible.");
    return *window;
}

std::optional<std::string> applicationName(const std::vector<SystemWindow>& windows, std::int32_t processID) {
    for (const auto& application : PlatformKit::runningApplications(windows))
        if (application.processID == processID && !application.name.empty())
            return application.name;
    return std::nullopt;
}

DesktopWindows::Info infoOf(const SystemWindow& window, const std::vector<SystemWindow>& windows) {
    DesktopWindows::Info info;
    info.windowID = window.number;
    info.processID = window.processID.value_or(0);
    info.application = applicationName(windows, info.processID);
    if (!window.title.empty())
        info.title = window.title;
    info.bounds = rectOf(window.frame);
    info.onScreen = window.viewable;
    return info;
}

} // namespace

std::optional<PlatformKit::PixelPicture> WindowPicture::scaled(const PlatformKit::PixelPicture& picture, double factor) {
    if (picture.empty() || !std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return ObservationPictures::scaled(picture, side(factor * picture.width), side(factor * picture.height), true);
}

WindowPicture WindowPicture::capture(PlatformKit::WindowSystem& system, std::uint32_t windowID,
                                     std::optional<std::int32_t> processID, const std::optional<CoordinateRect>& region,
                                     const std::string& referenceID, std::optional<std::int64_t> maxEdge,
                                     std::optional<std::int64_t> maxBytes, bool keepOriginal) {
    const auto windows = system.windows();
    const SystemWindow* window = listed(windows, windowID);
    if (!window || !window->viewable || !window->processID || (processID && *window->processID != *processID))
        throw RecordingError::invalid("Window " + std::to_string(windowID) + " is not on screen" +
                                      (processID ? " in process " + std::to_string(*processID) : std::string()) +
                                      ". List the windows again.");
    const CoordinateRect frame = rectOf(window->frame);
    CoordinateRect pictured = frame;
    if (region) {
        if (!region->isValid() || region->x < 0 || region->y < 0 || region->x + region->width > frame.width + 0.5 ||
            region->y + region->height > frame.height + 0.5)
            throw RecordingError::invalid(
                "roi must lie inside the window: it is x,y,width,height in window points (the window is " +
                whole(frame.width) + " \u00D7 " + whole(frame.height) + ").");
        pictured = {frame.x + region->x, frame.y + region->y, region->width, region->height};
    }

    // On one display: the display with the owner's windows only (other applications'
    // windows in front do not show, the owner's other windows do). Across displays: the
    // window by itself.
    CaptureFilter filter = CaptureFilter::window(*window);
    CoordinateRect source{pictured.x - frame.x, pictured.y - frame.y, pictured.width, pictured.height};
    for (const auto& display : system.displays()) {
        const auto& d = display.frame;
        if (frame.x >= d.x && frame.y >= d.y && frame.x + frame.width <= d.x + d.width &&
            frame.y + frame.height <= d.y + d.height) {
            filter = CaptureFilter::display(display, CaptureFilter::Kind::displayIncludingApplications);
            filter.applications = {*window->processID};
            const auto running = PlatformKit::runningApplications(windows);
            std::vector<PlatformKit::RunningApplication> owner;
            for (const auto& application : running)
                if (application.processID == *window->processID)
                    owner.push_back(application);
            for (const auto& excluded : BramelCapture::excludedWindows(windows, running, owner))
                filter.exceptedWindows.push_back(excluded.number);
            source = {pictured.x - d.x, pictured.y - d.y, pictured.width, pictured.height};
            break;
        }
    }

    double scale = filter.pointPixelScale;
    const bool edgeGiven = maxEdge && *maxEdge >= 1;
    if (!keepOriginal && edgeGiven)
        scale = std::min(scale, double(*maxEdge) / std::max(pictured.width, pictured.height));
    auto picture = filterStill(filter, source, side(scale * pictured.width), side(scale * pictured.height), windows);

    std::optional<Original> original;
    if (keepOriginal)
        original = Original{NativeObservationCapture::png(picture), picture.width, picture.height};
    bool reduced = false;
    if (edgeGiven && std::max(picture.width, picture.height) > *maxEdge)
        if (auto smaller = scaled(picture, double(*maxEdge) / std::max(picture.width, picture.height))) {
            picture = std::move(*smaller);
            reduced = true;
        }
    std::string png = original && !reduced ? original->png : NativeObservationCapture::png(picture);
    if (maxBytes)
        for (int round = 0; round < 6 && std::int64_t(png.size()) > *maxBytes &&
                            std::max(picture.width, picture.height) > 320;
             ++round) {
            auto smaller = scaled(picture, 0.75);
            if (!smaller)
                break;
            picture = std::move(*smaller);
            png = NativeObservationCapture::png(picture);
        }

    const auto transform = CaptureTransform::checked(pictured.x, pictured.y, pictured.width, pictured.height,
                                                     picture.width, picture.height);
    WindowPicture result;
    result.reference = CoordinateReference::checked(referenceID, transform, RecordingClock::now(), 0);
    result.png = std::move(png);
    result.original = std::move(original);
    result.window = frame;
    result.processID = *window->processID;
    result.application = applicationName(windows, result.processID);
    if (!window->title.empty())
        result.title = window->title;
    return result;
}

std::pair<std::int32_t, std::uint32_t> WindowPicture::mainWindow(PlatformKit::WindowSystem& system,
                                                                 const std::string& name) {
    const auto windows = system.windows();
    const std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(name);
    const auto application = RunningApps::find(trimmed, PlatformKit::runningApplications(windows));
    if (!application)
        throw RecordingError::invalid("No running app matches " + trimmed +
                                      ". Use PID:<pid>, the app's name or its bundle ID.");
    if (const auto active = system.activeWindow())
        if (const SystemWindow* window = listed(windows, *active);
            window && window->processID == application->processID && applicationWindow(*window))
            return {application->processID, *active};
    const SystemWindow* largest = nullptr;
    for (const auto& window : windows)
        if (window.processID == application->processID && window.viewable && applicationWindow(window) &&
            (!largest || window.frame.width * window.frame.height > largest->frame.width * largest->frame.height))
            largest = &window;
    if (!largest)
        throw RecordingError::invalid((application->name.empty() ? trimmed : application->name) +
                                      " has no window on screen.");
    return {application->processID, largest->number};
}

namespace DesktopWindows {

Info Info::fromJSON(const RecordingCore::JSONValue& json, const std::string& path) {
    const RecordingCore::RecordReader reader(json, path);
    Info info;
    info.windowID = reader.requiredUInt32("windowID");
    info.processID = reader.requiredInt32("processID");
    info.application = reader.optionalString("application");
    info.title = reader.optionalString("title");
    info.bounds = reader.requiredRecord<CoordinateRect>("bounds");
    info.onScreen = reader.requiredBool("onScreen");
    return info;
}

RecordingCore::JSONValue Info::json() const {
    RecordingCore::RecordWriter writer;
    writer.set("windowID", RecordingCore::jsonInteger(std::int64_t(windowID)));
    writer.set("processID", RecordingCore::jsonInteger(std::int64_t(processID)));
    writer.setIfPresent("application", application);
    writer.setIfPresent("title", title);
    writer.set("bounds", bounds.json());
    writer.set("onScreen", onScreen);
    return writer;
}

std::vector<Info> windows(PlatformKit::WindowSystem& system, std::int32_t processID, bool onScreenOnly) {
    const auto all = system.windows();
    std::vector<Info> kept;
    for (const auto& window : all)
        if (window.processID == processID && applicationWindow(window) && (!onScreenOnly || window.viewable) &&
            window.frame.width >= 16 && window.frame.height >= 16)
            kept.push_back(infoOf(window, all));
    std::vector<CoordinateRect> bounds;
    for (const auto& info : kept)
        bounds.push_back(info.bounds);
    std::vector<Info> result;
    for (const auto& info : kept)
        if (!RecordingCore::SharingIndicator::isIndicator(info.bounds, bounds))
            result.push_back(info);
    return result;
}

std::optional<Info> info(PlatformKit::WindowSystem& system, std::uint32_t windowID) {
    const auto all = system.windows();
    if (const SystemWindow* window = listed(all, windowID))
        return infoOf(*window, all);
    return std::nullopt;
}

void bringToFront(PlatformKit::WindowSystem& system, std::int32_t processID) {
    const auto all = system.windows();
    for (const auto& window : all)
        if (window.processID == processID && applicationWindow(window) && window.viewable &&
            ProcessStart::date(processID)) {
            system.activate(window.number);
            return;
        }
    throw RecordingError::invalid("Process " + std::to_string(processID) + " is not running.");
}

void raise(PlatformKit::WindowSystem& system, std::uint32_t windowID, std::int32_t processID) {
    const auto all = system.windows();
    ownWindow(all, windowID, processID);
    system.activate(windowID);
    bringToFront(system, processID);
    // The window asked for stays the one in front of its application.
    system.activate(windowID);
}

CoordinateRect place(PlatformKit::WindowSystem& system, std::uint32_t windowID, std::int32_t processID,
                     const RecordingCore::CursorPoint& origin, const std::optional<PlatformKit::ScreenSize>& size) {
    const auto all = system.windows();
    const SystemWindow& window = ownWindow(all, windowID, processID);
    if (!origin.isFinite() || (size && !(size->width > 0 && size->height > 0 && std::isfinite(size->width) &&
                                         std::isfinite(size->height))))
        throw RecordingError::invalid("Window " + std::to_string(windowID) + " cannot be moved.");
    system.moveResize(windowID, {origin.x, origin.y, size ? size->width : window.frame.width,
                                 size ? size->height : window.frame.height});
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto now = info(system, windowID);
    if (!now)
        throw RecordingError::invalid("Window " + std::to_string(windowID) + " is gone.");
    return now->bounds;
}

} // namespace DesktopWindows

} // namespace RecordingKit
