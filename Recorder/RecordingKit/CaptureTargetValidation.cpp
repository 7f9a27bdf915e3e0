// The checks every input of a take passes just before it is sent.
#include "Recorder/RecordingCore/BramelProcesses.h"
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/PointerCoordinates.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ProcessStart.h"

#include <unistd.h>

#include <cmath>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

const char* const secureText = "Secure text entry is excluded from tutorial automation.";

bool isSecure(const AccessibleTree& t, std::size_t i) {
    return t.role(i) == "AXSecureTextField" || t.subrole(i) == "AXSecureTextField";
}

// Seconds since 2001 as native dialog identities keep them.
constexpr double referenceDate = 978307200;

} // namespace

std::optional<double> CaptureTarget::launchDate() const { return ProcessStart::referenceSeconds(launchDate_); }

std::vector<CoordinateRect> CaptureTarget::displayBounds() const { return displayBounds(desktop_); }

bool CaptureTarget::originalProcessAlive() const {
    const auto now = ProcessStart::date(options_.processID);
    if (!now || *now != launchDate_)
        return false;
    // An ended process that its parent has not reaped yet keeps its start time.
    return !isTerminated(options_.processID);
}

void CaptureTarget::validatePhysicalForeground() {
    const auto windows = systemWindows();
    const auto front = PlatformKit::frontmostProcess(windows);
    if (isFrontmost(desktop_, options_.processID))
        return;
    if (screen) {
        if (front && std::find(screen->processIDs.begin(), screen->processIDs.end(), *front) != screen->processIDs.end())
            return;
        throw RecordingError::interrupted("Another app came to the front during the screen take. Stop and inspect before recording more.");
    }
    const auto lost = RecordingError::interrupted("Target lost foreground focus. Recording paused; no input was retargeted.");
    if (!nativeDialogHost || front != nativeDialogHost->processID)
        throw lost;
    const auto start = ProcessStart::date(nativeDialogHost->processID);
    const auto seconds = start ? ProcessStart::seconds(*start) : std::nullopt;
    // Start times are whole kernel ticks: the same start reads back within a tick.
    if (!seconds || std::abs((*seconds - referenceDate) - nativeDialogHost->processStart) > 0.005)
        throw lost;
    // The focused element of the front application lies in the recorded window.
    const auto t = tree(options_.processID);
    const auto element = t ? t->focusedElement() : std::nullopt;
    if (!element || t->windowNumber(*element) != options_.windowID)
        throw lost;
}

void CaptureTarget::validate(const std::optional<CursorPoint>& pointer, bool requireForeground) {
    if (contentElement) {
        const auto frame = elementRectangle(*contentElement);
        if (!frame || std::abs(frame->x - transform.x) >= 0.5 || std::abs(frame->y - transform.y) >= 0.5 ||
            std::abs(frame->width - transform.width) >= 0.5 || std::abs(frame->height - transform.height) >= 0.5)
            throw RecordingError::interrupted("Native content geometry changed. Prepare a new take.");
    }
    if (!originalProcessAlive()) {
        const auto expected = ProcessStart::seconds(launchDate_);
        const auto now = ProcessStart::date(options_.processID);
        const auto observed = now ? ProcessStart::seconds(*now) : std::nullopt;
        const bool running = runningApplication(systemWindows(), options_.processID).has_value();
        throw RecordingError::interrupted(
            "Target process changed. Start a new session. pid=" + std::to_string(options_.processID) +
            ", expected_start=" + (expected ? decimalText(*expected) : std::string("unavailable")) +
            ", observed_start=" + (observed ? decimalText(*observed) : std::string("unavailable")) +
            ", terminated=" + (running ? (isTerminated(options_.processID) ? "true" : "false") : "unavailable"));
    }
    if (InputRoutingPolicy::mayUseGlobalEvents(options_.inputMode, hybridDragActive_, physicalActionActive_) &&
        requireForeground)
        validatePhysicalForeground();
    if (!screen) {
        const auto window = onScreenWindow(options_.windowID, options_.processID);
        if (!window || !sameBounds(rectOf(window->frame), windowBounds_))
            throw RecordingError::interrupted(
                "Target moved, resized, minimized or disappeared. Start a new session for changed geometry.");
    }
    bool displayKept = false;
    for (const auto& display : systemDisplays())
        if (display.id == displayID_) {
            displayKept = sameBounds(rectOf(display.frame), originalDisplayBounds_) &&
                          double(display.pixelWidth) == originalDisplayPixels_.width &&
                          double(display.pixelHeight) == originalDisplayPixels_.height;
            break;
        }
    if (!displayKept)
        throw RecordingError::interrupted("Display geometry changed. Start a new session.");
    if (!pointer)
        return;
    if (screen) {
        if (!contains(screen->area, *pointer))
            throw RecordingError::invalid("Input is outside the take's area.");
        return;
    }
    if (contains(windowBounds_, *pointer))
        return;
    if (offCamera && showsAppWindows && dialogReceiver(*pointer))
        return;
    throw RecordingError::invalid("Input is outside the selected window. Dialogs the app shows over the window receive "
                                  "input; other windows need their own take.");
}

std::optional<PlatformKit::SystemWindow> CaptureTarget::onScreenWindow(std::uint32_t windowID, std::int32_t processID) {
    for (const auto& window : systemWindows())
        if (window.number == windowID)
            return window.processID == processID && window.viewable ? std::optional(window) : std::nullopt;
    return std::nullopt;
}

void CaptureTarget::validateCleanupReceiver() {
    if (!originalProcessAlive())
        throw RecordingError::interrupted("The original input receiver exited. Cleanup was not sent to a recycled PID.");
    for (const auto& window : systemWindows())
        if (window.number == options_.windowID) {
            if (window.processID == options_.processID)
                return;
            break;
        }
    throw RecordingError::interrupted("Original window disappeared; cleanup was not retargeted.");
}

void CaptureTarget::preflightPoint(const CursorPoint& point) {
    PointerCoordinates::validate(point, displayBounds(desktop_));
    validateInteractionPoint(point);
}

void CaptureTarget::validateInteractionPoint(const CursorPoint& point) {
    if (options_.framing.area == CaptureArea::content &&
        !contains(CoordinateRect{transform.x, transform.y, transform.width, transform.height}, point))
        throw RecordingError::interrupted("Input lies outside the recorded picture. Point at something the picture shows.");
    validate(point, true);
    const bool physical = InputRoutingPolicy::mayUseGlobalEvents(options_.inputMode, hybridDragActive_, physicalActionActive_);
    const std::int32_t self = ::getpid();
    if (physical && screen) {
        const std::int32_t owner = screenOwner(desktop_, point);
        std::set<std::int32_t> allowed(screen->processIDs.begin(), screen->processIDs.end());
        if (screen->desktop && screen->desktop->showDock && screen->dockProcessID)
            allowed.insert(*screen->dockProcessID);
        if (allowed.count(owner))
            return;
        if (owner == self)
            throw RecordingError::interrupted(
                "The recorder's pointer-control panel covers that point. Move the panel aside. No input sent.");
        std::optional<std::string> name;
        if (owner > 0)
            if (const auto app = runningApplication(systemWindows(), owner)) {
                const std::optional<std::string> bundle = app->bundleID.empty() ? std::nullopt : std::optional(app->bundleID);
                if (BramelProcesses::isOwn(owner, bundle))
                    name = "the Wendlorin that is recording";
                else if (!app->name.empty())
                    name = app->name;
            }
        if (screen->desktop)
            throw RecordingError::interrupted(
                name ? "At that point the real pointer would reach " + *name +
                           ", which is not one of the desktop take's apps. Point at one of the take's apps. No input sent."
                     : std::string("The point is not on one of the desktop take's apps (the desktop, the Dock unless "
                                   "show_dock is set, or the menu bar's status icons). No input sent."));
        throw RecordingError::interrupted(
            name ? "At that point the real pointer would reach " + *name +
                       ", whose window covers the take's app there (the picture shows only the take's apps). Bring the "
                       "take's window forward or move " + *name + "'s window. No input sent."
                 : std::string("The point is not on one of the screen take's apps (the desktop, or the menu bar's status "
                               "icons). No input sent."));
    }
    if (physical) {
        const auto top = topWindow(point);
        std::optional<AccessibleTree> t;
        std::optional<PlatformKit::AccessibleReference> element;
        if (top && top->processID) {
            t = tree(*top->processID);
            if (t)
                element = elementAt(*t, point);
        }
        bool passes = false;
        if (!element) {
            const auto host = selectedWindowHost();
            passes = top && (top->number == options_.windowID || (host && top->number == host->windowID));
        } else {
            const std::int32_t pid = t->processID();
            const bool ownProcess = pid == options_.processID || (showsAppWindows && isPanelService(pid));
            if (ownProcess)
                passes = t->windowNumber(*element) == options_.windowID || ownsNativeMenuElement(*element) ||
                         dialogReceiver(point) || popoverReceiver(point) || belongsToSelectedPanel(*element);
        }
        if (passes)
            return;
        std::string reaches = "no window";
        if (top)
            reaches = top->processID == self ? std::string("the recorder's pointer-control panel")
                                             : "window " + std::to_string(top->number) + " (pid " +
                                                   std::to_string(top->processID.value_or(0)) + ")";
        throw RecordingError::interrupted(
            "Physical input is not in the selected window or its owned native menu: at " +
            std::to_string(static_cast<long long>(std::trunc(point.x))) + "," +
            std::to_string(static_cast<long long>(std::trunc(point.y))) + " the real pointer would reach " + reaches +
            ". " + inputOwnershipDescription(element));
    }
    if (menuReceiver(point) || dialogReceiver(point) || popoverReceiver(point))
        return;
    const auto t = tree(options_.processID);
    const auto element = t ? elementAt(*t, point) : std::nullopt;
    const auto number = element ? t->windowNumber(*element) : std::nullopt;
    if (number && *number != options_.windowID) {
        const auto host = selectedWindowHost();
        if (!host || host->windowID != *number)
            throw RecordingError::interrupted("The point resolves to a different window of this app. Only the selected "
                                              "window and the dialogs, sheets and panels the app shows over it receive "
                                              "input.");
    }
}

bool CaptureTarget::belongsToSelectedPanel(const PlatformKit::AccessibleReference& element) {
    const auto t = tree(options_.processID);
    const auto number = t ? t->windowNumber(element) : std::nullopt;
    if (!number || *number == 0 || *number == options_.windowID)
        return false;
    if (const auto host = selectedWindowHost(); host && host->windowID == *number)
        return true;
    // The element's window and top-level are one element here: its top-level window.
    return false;
}

void CaptureTarget::validateKeyboardTarget() {
    validate(std::nullopt, true);
    if (options_.inputMode == TutorialInputMode::foreground)
        validateKeyboardFocusProcess();
    if (screen) {
        const auto front = PlatformKit::frontmostProcess(systemWindows());
        if (!front || std::find(screen->processIDs.begin(), screen->processIDs.end(), *front) == screen->processIDs.end())
            throw RecordingError::interrupted("The app in front is not one of the screen take's apps. No keys sent.");
        const auto t = tree(*front);
        const auto element = t ? t->focusedElement() : std::nullopt;
        if (element && isSecure(*t, *element))
            throw RecordingError::invalid(secureText);
        return;
    }
    const auto t = tree(options_.processID);
    auto focused = t ? t->focusedElement() : std::nullopt;
    if (options_.background.focus == BackgroundFocusStrategy::window &&
        options_.inputMode == TutorialInputMode::virtualInput && !focused && !activeNativeMenu()) {
        if (focusedWindowReceivesKeys())
            return;
    }
    std::optional<PlatformKit::AccessibleReference> element;
    if (focused)
        element = t->item(*focused).reference;
    else
        element = activeNativeMenu();
    if (!element)
        throw RecordingError::interrupted("No focused element or owned native menu in the recorded window. An app in the "
                                          "background may report none: bring it to the front off camera, then inspect. "
                                          "No keys sent.");
    const bool admitted = t->windowNumber(*element) == options_.windowID || ownsNativeMenuElement(*element) ||
                          focusInAppWindow(*element) || attachment(*element).has_value();
    if (!admitted) {
        std::string hint;
        const auto window = t->focusedWindow();
        if (const auto number = window ? t->windowNumber(*window) : std::nullopt; number && *number != options_.windowID)
            hint = " The app's keyboard focus is in window " + std::to_string(*number) + "; address that window (window_id " +
                   std::to_string(*number) + ") if it is the one to type in.";
        throw RecordingError::interrupted("Keyboard focus is not in the recorded window or a dialog the app shows over it." +
                                          hint + " No keys sent.");
    }
    if (const auto i = t->find(*element); i && isSecure(*t, *i))
        throw RecordingError::invalid(secureText);
}

bool CaptureTarget::userInputTargetsApp(const JournalEvent& event) {
    if (event.kind == "pointer.move")
        return false;
    std::set<std::int32_t> allowed;
    if (screen)
        allowed.insert(screen->processIDs.begin(), screen->processIDs.end());
    else
        allowed.insert(options_.processID);
    if (!event.point)
        return event.observedForegroundProcessID && allowed.count(*event.observedForegroundProcessID);
    // The element at the point belongs to the process of the window there.
    const auto top = topWindow(*event.point);
    if (!top || !top->processID)
        return false;
    const auto t = tree(*top->processID);
    if (!t || !elementAt(*t, *event.point))
        return false;
    return allowed.count(*top->processID) > 0;
}

} // namespace RecordingKit
