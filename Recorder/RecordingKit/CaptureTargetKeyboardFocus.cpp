// Which process receives keys, whether the focus is in the recorded window or one of the
// app's dialogs over it, and the app's own open menus.
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include <unistd.h>

#include <deque>
#include <thread>

namespace RecordingKit {

using namespace RecordingCore;
using Row = AppDialogPolicy::WindowRow;

std::int32_t CaptureTarget::keyboardProcess() {
    if (!showsAppWindows)
        return options_.processID;
    const auto t = tree(options_.processID);
    if (!t)
        return options_.processID;
    const auto element = t->focusedElement();
    const auto window = t->focusedWindow();
    const auto focused = window ? t->windowNumber(*window) : std::nullopt;
    if (!element || !focused)
        return options_.processID;
    std::optional<Row> host;
    if (*focused == options_.windowID) {
        host = selectedWindowHost();
    } else {
        std::optional<Row> row;
        for (const auto& candidate : AppDialogPolicy::appWindows(windowsAbove(), options_.processID))
            if (candidate.windowID == *focused) {
                row = candidate;
                break;
            }
        if (!row)
            return options_.processID;
        host = panelHost(*row);
    }
    if (!host)
        return options_.processID;
    const auto number = t->windowNumber(*element);
    if (!number || *number == 0 || *number == host->windowID)
        return host->processID;
    return options_.processID;
}

KeyboardReceiver CaptureTarget::keyboardReceiver() { return {keyboardProcess(), windowFocusTarget()}; }

std::set<std::int32_t> CaptureTarget::keyboardProcesses() const {
    std::set<std::int32_t> processes;
    if (screen)
        processes.insert(screen->processIDs.begin(), screen->processIDs.end());
    processes.insert(options_.processID);
    if (nativeDialogHost)
        processes.insert(nativeDialogHost->processID);
    return processes;
}

std::optional<std::int32_t> CaptureTarget::focusedProcess(CaptureDesktop desktop) {
    if (!desktop.windows)
        return std::nullopt;
    std::optional<std::uint32_t> focus;
    try {
        focus = desktop.windows->focusedWindow();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!focus)
        return std::nullopt;
    for (const auto& window : listWindows(desktop))
        if (window.number == *focus)
            return window.processID && *window.processID > 0 ? window.processID : std::nullopt;
    return std::nullopt;
}

bool CaptureTarget::reaches(std::optional<std::int32_t> focus, const std::set<std::int32_t>& allowed) {
    return focus && allowed.count(*focus);
}

void CaptureTarget::validateKeyboardFocusProcess() {
    const auto allowed = keyboardProcesses();
    auto focus = focusedProcess(desktop_);
    if (reaches(focus, allowed))
        return;
    regainKeyboardFocus();
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        focus = focusedProcess(desktop_);
        if (reaches(focus, allowed) || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(1500))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (reaches(focus, allowed))
        return;
    std::string who;
    if (!focus)
        who = "a window Accessibility does not name (often a panel of another app)";
    else if (*focus == ::getpid())
        who = "the recorder itself";
    else if (const auto app = runningApplication(systemWindows(), *focus); app && !app->name.empty())
        who = app->name;
    else
        who = "process " + std::to_string(*focus);
    throw RecordingError::interrupted("The keyboard focus is in " + who +
                                      ", not in the recorded app, although the app is in front; bringing it forward "
                                      "again did not help. No keys sent.");
}

void CaptureTarget::regainKeyboardFocus() {
    if (!desktop_.windows)
        return;
    const std::int32_t processID = nativeDialogHost ? nativeDialogHost->processID : options_.processID;
    // Activating the app brings its front-most window forward; the recorded window first
    // when it is the app's.
    std::optional<std::uint32_t> window;
    for (const auto& candidate : systemWindows())
        if (!candidate.overrideRedirect && candidate.viewable && candidate.processID == processID) {
            window = candidate.number;
            break;
        }
    try {
        if (window)
            desktop_.windows->activate(*window);
    } catch (const std::exception&) {
        // A refused request leaves the wait to decide.
    }
}

bool CaptureTarget::isHostedElsewhere(std::uint32_t windowID) {
    for (const auto& window : systemWindows())
        if (window.number == windowID)
            return window.processID != options_.processID || !window.viewable;
    return true;
}

bool CaptureTarget::focusInAppWindow(const PlatformKit::AccessibleReference& element) {
    if (!showsAppWindows)
        return false;
    const auto t = tree(options_.processID);
    if (!t)
        return false;
    const auto i = t->find(element);
    const auto window = t->focusedWindow();
    const auto focused = window ? t->windowNumber(*window) : std::nullopt;
    if (!i || !focused)
        return false;
    const auto own = t->windowNumber(*i);
    const bool inFocused = !own || *own == 0 || *own == *focused || isHostedElsewhere(*own);
    if (*focused == options_.windowID)
        return inFocused;
    return inFocused && AppDialogPolicy::admitsKeyboard(*focused, windowsAbove(), options_.processID, dialogPicture(),
                                                        [this](std::uint32_t id) { return isDialogWindow(id); });
}

bool CaptureTarget::focusedWindowReceivesKeys() {
    const auto t = tree(options_.processID);
    const auto window = t ? t->focusedWindow() : std::nullopt;
    const auto focused = window ? t->windowNumber(*window) : std::nullopt;
    if (!focused)
        return false;
    if (*focused == options_.windowID)
        return true;
    if (!showsAppWindows)
        return false;
    return AppDialogPolicy::admitsKeyboard(*focused, windowsAbove(), options_.processID, dialogPicture(),
                                           [this](std::uint32_t id) { return isDialogWindow(id); });
}

std::optional<std::uint32_t> CaptureTarget::activeFocusedWindow() {
    // The application takes itself for the front one while a window of it holds the X input
    // focus, whether or not the window manager has raised it.
    if (!desktop_.windows)
        return std::nullopt;
    const auto focused = desktop_.windows->focusedWindow();
    if (!focused || *focused == 0)
        return std::nullopt;
    for (const auto& window : systemWindows())
        if (window.number == *focused)
            return window.processID == options_.processID ? focused : std::nullopt;
    return std::nullopt;
}

bool CaptureTarget::ownsNativeMenuElement(const PlatformKit::AccessibleReference& element) {
    if (options_.inputMode != TutorialInputMode::foreground)
        return false;
    const auto t = tree(options_.processID);
    if (!t)
        return false;
    // Elements outside the recorded app's tree belong to another process.
    auto at = t->find(element);
    if (!at)
        return false;
    bool menu = false, menuBar = false, selected = false, other = false;
    std::set<std::size_t> visited;
    for (int count = 0; at && count < 24; ++count) {
        if (!visited.insert(*at).second)
            break;
        const auto role = t->role(*at);
        if (role == "AXMenu" || role == "AXMenuItem")
            menu = true;
        if (role == "AXMenuBar" || role == "AXMenuBarItem")
            menuBar = true;
        if (const auto number = t->windowNumber(*at); number && *number != 0)
            (*number == options_.windowID ? selected : other) = true;
        at = t->parentOf(*at);
    }
    if (!menu || menuBar || other)
        return false;
    if (selected)
        return true;
    const auto window = t->focusedWindow();
    return window && t->windowNumber(*window) == options_.windowID;
}

std::optional<PlatformKit::AccessibleReference> CaptureTarget::activeNativeMenu() {
    if (options_.inputMode != TutorialInputMode::foreground)
        return std::nullopt;
    const auto t = tree(options_.processID);
    if (!t)
        return std::nullopt;
    std::deque<std::optional<std::size_t>> queue{std::nullopt};
    for (int visits = 0; !queue.empty() && visits < 64; ++visits) {
        const auto at = queue.front();
        queue.pop_front();
        if (at) {
            if (t->role(*at) == "AXMenu" && ownsNativeMenuElement(t->item(*at).reference))
                return t->item(*at).reference;
            if (t->windowNumber(*at) != options_.windowID)
                continue;
        }
        const auto& children = t->childrenOf(at ? t->item(*at).reference : t->application());
        for (std::size_t c = 0; c < children.size() && c < 32; ++c)
            queue.push_back(children[c]);
    }
    return std::nullopt;
}

std::string CaptureTarget::inputOwnershipDescription(const std::optional<PlatformKit::AccessibleReference>& element) {
    const std::string expected =
        "expected pid=" + std::to_string(options_.processID) + " window=" + std::to_string(options_.windowID);
    if (!element)
        return "AX element unavailable; " + expected;
    // The element's process is the one whose application owns the element's bus name.
    std::optional<AccessibleTree> owner;
    std::int32_t pid = 0;
    std::set<std::int32_t> tried;
    for (const auto& window : systemWindows()) {
        if (!window.processID || !tried.insert(*window.processID).second || !desktop_.accessibility)
            continue;
        const auto application = desktop_.accessibility->application(*window.processID);
        if (application && application->bus == element->bus) {
            pid = *window.processID;
            owner = tree(pid);
            break;
        }
    }
    const auto i = owner ? owner->find(*element) : std::nullopt;
    const auto number = i ? owner->windowNumber(*i) : std::nullopt;
    const auto app = tree(options_.processID);
    const auto focusedWindow = app ? app->focusedWindow() : std::nullopt;
    const auto focused = focusedWindow ? app->windowNumber(*focusedWindow) : std::nullopt;
    return "AX role=" + (i ? owner->role(*i) : std::string("unknown")) + " pid=" + std::to_string(pid) +
           " window=" + (number ? std::to_string(*number) : std::string("unavailable")) +
           ", focused window=" + (focused ? std::to_string(*focused) : std::string("unavailable")) + "; " + expected;
}

} // namespace RecordingKit
