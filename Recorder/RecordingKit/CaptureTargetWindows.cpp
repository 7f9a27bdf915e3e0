#include "PlatformKit/Text/Normalization.h"
#include "Recorder/RecordingCore/AppDialogPolicy.h"
#include "Recorder/RecordingCore/BramelProcesses.h"
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SharingIndicator.h"
#include "Recorder/RecordingCore/WindowLayers.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include <unistd.h>

#include <algorithm>
#include <map>

namespace RecordingKit {

using namespace RecordingCore;

std::vector<RecordingWindowChoice> CaptureTarget::windows(CaptureDesktop desktop, std::optional<std::int32_t> processID) {
    const auto all = listWindows(desktop);
    const auto displays = listDisplays(desktop);
    // On-screen windows without the desktop's own background windows.
    std::vector<const PlatformKit::SystemWindow*> content;
    for (const auto& window : all)
        if (window.viewable && !window.hasType("_NET_WM_WINDOW_TYPE_DESKTOP"))
            content.push_back(&window);

    std::map<std::int32_t, std::vector<CoordinateRect>> framesByProcess;
    for (const auto* window : content)
        if (window->processID)
            framesByProcess[*window->processID].push_back(rectOf(window->frame));
    std::map<std::int32_t, std::optional<PlatformKit::RunningApplication>> running;
    std::set<std::int32_t> own;
    for (const auto& [pid, frames] : framesByProcess) {
        running[pid] = runningApplication(all, pid);
        std::optional<std::string> bundle;
        if (running[pid] && !running[pid]->bundleID.empty())
            bundle = running[pid]->bundleID;
        if (BramelProcesses::isOwn(pid, bundle))
            own.insert(pid);
    }
    std::set<std::int32_t> asked;
    for (const auto& [pid, frames] : framesByProcess)
        if ((!processID || *processID == pid) && !own.count(pid))
            asked.insert(pid);
    std::map<std::uint32_t, WindowRole> roles;
    if (desktop.accessibility)
        roles = accessibilityRoles(asked, *desktop.accessibility, all);

    const std::int32_t self = ::getpid();
    std::vector<RecordingWindowChoice> choices;
    for (const auto* window : content) {
        const auto frame = rectOf(window->frame);
        if (window->processID && SharingIndicator::isIndicator(frame, framesByProcess[*window->processID]))
            continue;
        if (!window->processID)
            continue;
        const std::int32_t pid = *window->processID;
        const auto& app = running[pid];
        const auto layer = windowLayer(*window, displayFrameAt(displays, window->frame));
        if (!AppDialogPolicy::selectable(layer, app && isRegularApplication(all, pid)))
            continue;
        if (own.count(pid) || pid == self || (processID && *processID != pid))
            continue;
        if (frame.width < 16 || frame.height < 16)
            continue;
        NativePixelSize pixels;
        try {
            const auto filter = CaptureFilter::window(*window);
            pixels = NativeCaptureSizing::size(filter.contentRect.width, filter.contentRect.height, filter.pointPixelScale);
        } catch (const RecordingError&) {
            continue;
        }
        RecordingWindowChoice choice;
        choice.pid = pid;
        choice.windowID = window->number;
        choice.application = app ? app->name : window->className;
        choice.title = window->title.empty() ? "Untitled" : window->title;
        choice.widthPoints = frame.width;
        choice.heightPoints = frame.height;
        choice.nativePixelWidth = pixels.width;
        choice.nativePixelHeight = pixels.height;
        choice.x = frame.x;
        choice.y = frame.y;
        if (const auto found = roles.find(window->number); found != roles.end()) {
            choice.role = found->second.role;
            choice.sheetOf = found->second.sheetOf;
        }
        choices.push_back(std::move(choice));
    }
    // Texts compare by the scalar values of their composed form: UTF-8 bytes order as
    // scalar values do.
    std::stable_sort(choices.begin(), choices.end(), [](const RecordingWindowChoice& a, const RecordingWindowChoice& b) {
        const auto appA = PlatformKit::canonicallyComposed(a.application);
        const auto appB = PlatformKit::canonicallyComposed(b.application);
        if (appA != appB)
            return appA < appB;
        const auto titleA = PlatformKit::canonicallyComposed(a.title);
        const auto titleB = PlatformKit::canonicallyComposed(b.title);
        if (titleA != titleB)
            return titleA < titleB;
        return a.windowID < b.windowID;
    });
    return choices;
}

std::vector<CoordinateRect> CaptureTarget::displayBounds(CaptureDesktop desktop) {
    std::vector<PlatformKit::SystemDisplay> displays;
    try {
        if (!desktop.windows)
            throw RecordingError::interrupted("Cannot enumerate active displays.");
        displays = desktop.windows->displays();
    } catch (const RecordingError&) {
        throw;
    } catch (const std::exception&) {
        throw RecordingError::interrupted("Cannot enumerate active displays.");
    }
    std::vector<CoordinateRect> bounds;
    for (const auto& display : displays) {
        if (bounds.size() == 32)
            break;
        bounds.push_back(rectOf(display.frame));
    }
    return bounds;
}

} // namespace RecordingKit
