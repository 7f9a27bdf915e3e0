#include "Recorder/RecordingKit/NativeFocusAdapter.h"

#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/BackgroundFocusLease.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <mutex>
#include <string>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

// X's PointerRoot: the keyboard follows the pointer's window.
constexpr std::uint32_t pointerRoot = 1;

// The connection through which focus records go, made on first use for the display this
// process uses, and made again when that display changes or its connection was lost; its
// facilities are missing when the display cannot be reached.
struct EntryPoints {
    std::string display;
    std::unique_ptr<PlatformKit::X11WindowSystem> server;
    bool post = false;
    bool process = false;
    bool front = false;
};

EntryPoints& entryPoints() {
    static EntryPoints points;
    static std::mutex lock;
    const std::lock_guard guard(lock);
    const char* variable = std::getenv("DISPLAY");
    const std::string display = variable ? variable : "";
    bool usable = points.server && points.display == display;
    if (usable)
        try {
            points.server->activeWindow();
        } catch (const PlatformKit::X11Error&) {
            usable = false;
        }
    if (!usable) {
        points = EntryPoints{display, nullptr, false, false, false};
        try {
            points.server = std::make_unique<PlatformKit::X11WindowSystem>(display);
            points.post = points.server->takesSyntheticInput();
            points.front = true;
            points.server->clientOfProcess(0);
            points.process = true;
        } catch (const PlatformKit::X11Error&) {
        }
    }
    return points;
}

// The workspace's frontmost application: the owner of the top client of the stacking list.
std::optional<std::int32_t> frontmostApplication() {
    auto& points = entryPoints();
    if (!points.server)
        return std::nullopt;
    try {
        return PlatformKit::frontmostProcess(points.server->windows());
    } catch (const PlatformKit::X11Error&) {
        return std::nullopt;
    }
}

const char* const unavailable = "Native focus preparation unavailable.";

// The focus is the record's to give back: on its window, or on another window of its process.
bool focusedBy(std::uint32_t holder, std::uint32_t window, std::int32_t processID) {
    if (holder == window)
        return true;
    for (const auto& candidate : entryPoints().server->windows())
        if (candidate.number == holder)
            return candidate.processID == processID;
    return false;
}

} // namespace

bool NativeFocusAdapter::entryPointsAvailable() {
    const auto& points = entryPoints();
    return points.post && points.process && points.front;
}

NativeFocusAdapter::SerialNumber NativeFocusAdapter::psn(std::int32_t processID) {
    auto& points = entryPoints();
    if (!points.process)
        throw RecordingError::invalid("Native focus PID lookup is unavailable.");
    std::optional<std::uint32_t> client;
    try {
        client = points.server->clientOfProcess(processID);
    } catch (const PlatformKit::X11Error&) {
    }
    if (!client || *client == 0)
        throw RecordingError::interrupted("Cannot identify the native input process.");
    return {0, *client};
}

bool NativeFocusAdapter::isWindowServerFrontmost(std::int32_t processID) {
    auto& points = entryPoints();
    if (!points.front)
        throw RecordingError::invalid("X server focus inspection is unavailable.");
    std::optional<std::int32_t> front;
    try {
        front = points.server->stackingFrontProcess();
    } catch (const PlatformKit::X11Error&) {
        throw RecordingError::interrupted("Cannot inspect X server focus.");
    }
    const SerialNumber receiver = psn(processID);
    if (!front)
        return false;
    std::optional<std::uint32_t> frontClient;
    try {
        frontClient = points.server->clientOfProcess(*front);
    } catch (const PlatformKit::X11Error&) {
    }
    return frontClient && SerialNumber{0, *frontClient} == receiver;
}

void NativeFocusAdapter::post(const std::vector<std::uint8_t>& record, std::int32_t processID,
                              const WillPost& willPost) {
    auto& points = entryPoints();
    if (!points.server)
        throw RecordingError::interrupted("Native focus transport disappeared.");
    if (!points.post || !points.server->takesSyntheticInput())
        throw RecordingError::interrupted("Accessibility/event permission revoked before native focus preparation.");
    psn(processID);
    if (willPost)
        willPost();
    if (record.size() != NativeFocusRecord::length)
        throw RecordingError::invalid("A native focus record has 248 bytes.");
    std::uint32_t window = 0;
    for (int i = 0; i < 4; ++i)
        window |= std::uint32_t(record[60 + i]) << (8 * i);
    const bool focused = record[8] != 13 || record[138] == 1;
    int status = 0;
    try {
        if (focused) {
            status = points.server->focus(window);
        } else if (const auto holder = points.server->focusedWindow(); holder && focusedBy(*holder, window, processID)) {
            // The focus goes back to the front-most window of another application: the
            // window manager may have taken the recorded window for the active one meanwhile.
            std::uint32_t front = pointerRoot;
            for (const auto& candidate : points.server->windows())
                if (!candidate.overrideRedirect && candidate.viewable && candidate.processID &&
                    *candidate.processID != processID && !candidate.hasState("_NET_WM_STATE_HIDDEN")) {
                    front = candidate.number;
                    break;
                }
            status = points.server->focus(front);
        }
    } catch (const PlatformKit::X11Error&) {
        throw RecordingError::interrupted("Native focus transport disappeared.");
    }
    if (status != 0)
        throw RecordingError::interrupted("Native focus record returned status " + std::to_string(status) +
                                          "; side effects may have occurred.");
}

void NativeFocusAdapter::focusWindow(CaptureTarget& target, std::uint32_t windowID,
                                     std::optional<std::uint32_t> replacing, const WillPost& willPost) {
    if (!entryPointsAvailable())
        throw RecordingError::invalid(unavailable);
    const std::int32_t processID = target.options().processID;
    std::vector<std::uint32_t> candidates;
    for (const auto& candidate : {target.activeFocusedWindow(), replacing})
        if (candidate && *candidate != windowID &&
            std::find(candidates.begin(), candidates.end(), *candidate) == candidates.end())
            candidates.push_back(*candidate);
    const auto send = [&](const std::vector<std::uint8_t>& record) {
        target.validate(std::nullopt, false);
        post(record, processID, willPost);
    };
    for (const std::uint32_t candidate : candidates)
        send(NativeFocusRecord::activation(candidate, false));
    send(NativeFocusRecord::activation(windowID, true));
    send(NativeFocusRecord::keyWindow(windowID, 1));
    send(NativeFocusRecord::keyWindow(windowID, 2));
}

void NativeFocusAdapter::prepare(CaptureTarget& target, NativeFocusRecipe recipe, const WillPost& willPost) {
    if (!entryPointsAvailable() || recipe == NativeFocusRecipe::none)
        throw RecordingError::invalid(unavailable);
    const auto& options = target.options();
    const auto send = [&](const std::vector<std::uint8_t>& record) {
        target.validate(std::nullopt, false);
        post(record, options.processID, willPost);
    };
    send(NativeFocusRecord::activation(options.windowID, true));
    if (recipe == NativeFocusRecipe::targetActivationAndKey) {
        send(NativeFocusRecord::keyWindow(options.windowID, 1));
        send(NativeFocusRecord::keyWindow(options.windowID, 2));
    }
}

void NativeFocusAdapter::releaseWindow(CaptureTarget& target, const WillPost&) {
    if (!target.originalProcessAlive())
        throw RecordingError::interrupted(
            "The original input receiver exited. Cleanup was not sent to a recycled PID.");
    const auto& options = target.options();
    if (frontmostApplication() == options.processID || isWindowServerFrontmost(options.processID))
        return;
    post(NativeFocusRecord::activation(options.windowID, false), options.processID, {});
}

void NativeFocusAdapter::release(CaptureTarget& target, const WillPost& willPost) {
    const auto& options = target.options();
    if (frontmostApplication() == options.processID || isWindowServerFrontmost(options.processID))
        return;
    target.validate(std::nullopt, false);
    post(NativeFocusRecord::activation(options.windowID, false), options.processID, willPost);
}

} // namespace RecordingKit
