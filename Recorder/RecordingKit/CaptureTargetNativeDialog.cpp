// The dialog window of a native dialog handed over to physical input, its state for the
// agent, and bringing it to the front with the keyboard focus in it.
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/NativeDialogState.h"

namespace RecordingKit {

using namespace RecordingCore;

const std::set<std::string, std::less<>>& NativeDialogState::textRoles() {
    static const std::set<std::string, std::less<>> roles{"AXTextField", "AXComboBox", "AXTextArea", "AXSearchField"};
    return roles;
}

NativeDialogState NativeDialogState::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    NativeDialogState state;
    state.keyboardInApp = reader.requiredBool("keyboard_in_app");
    state.focusedRole = reader.optionalString("focused_role");
    state.focusedSubrole = reader.optionalString("focused_subrole");
    state.focusedValue = reader.optionalString("focused_value");
    state.focusInInnerSheet = reader.requiredBool("focus_in_inner_sheet");
    state.selectedFiles = reader.requiredStrings("selected_files");
    state.namedFiles = reader.optionalStrings("named_files");
    state.complete = reader.requiredBool("complete");
    return state;
}

JSONValue NativeDialogState::json() const {
    const auto list = [](const std::vector<std::string>& texts) {
        JSONValue::Array array;
        for (const auto& text : texts)
            array.emplace_back(text);
        return JSONValue(std::move(array));
    };
    RecordWriter writer;
    writer.set("keyboard_in_app", keyboardInApp).set("focus_in_inner_sheet", focusInInnerSheet)
        .set("selected_files", list(selectedFiles)).set("complete", complete);
    if (focusedRole)
        writer.set("focused_role", *focusedRole);
    if (focusedSubrole)
        writer.set("focused_subrole", *focusedSubrole);
    if (focusedValue)
        writer.set("focused_value", *focusedValue);
    if (namedFiles)
        writer.set("named_files", list(*namedFiles));
    return writer;
}

std::optional<PlatformKit::AccessibleReference> CaptureTarget::nativeDialogWindow() {
    const auto t = tree(options_.processID);
    const auto window = t ? t->windowElement(options_.windowID) : std::nullopt;
    if (!window)
        return std::nullopt;
    return t->item(*window).reference;
}

NativeDialogState CaptureTarget::nativeDialogState(const std::optional<std::string>& fileName) {
    NativeDialogState state;
    state.keyboardInApp = reaches(focusedProcess(desktop_), keyboardProcesses());
    if (fileName)
        state.namedFiles.emplace();
    const auto t = tree(options_.processID);
    if (!t)
        return state;
    const auto dialog = t->windowElement(options_.windowID);
    if (const auto focused = t->focusedElement()) {
        state.focusedRole = t->role(*focused);
        state.focusedSubrole = t->subrole(*focused);
        if (NativeDialogState::textRoles().count(*state.focusedRole) && state.focusedRole != "AXSecureTextField" &&
            state.focusedSubrole != "AXSecureTextField" && desktop_.accessibility)
            state.focusedValue = desktop_.accessibility->text(t->item(*focused).reference);
        // A sheet met on the way up before the dialog window holds the focus.
        std::optional<std::size_t> at = focused;
        for (int count = 0; at && count < 32; ++count) {
            if (dialog && *at == *dialog)
                break;
            const auto parent = t->parentOf(*at);
            if (!parent)
                break;
            if (t->role(*at) == "AXSheet") {
                state.focusInInnerSheet = dialog.has_value();
                break;
            }
            at = parent;
        }
    }
    if (!dialog)
        return state;
    // The dialog walk: elements named after the file asked for. The desktop's file choosers
    // tell no file addresses to accessibility, so a named element's path is empty and no
    // selected row gives a path.
    std::size_t visits = 0;
    bool complete = true;
    std::vector<std::pair<std::size_t, int>> stack{{*dialog, 0}};
    while (!stack.empty()) {
        const auto [i, depth] = stack.back();
        stack.pop_back();
        if (++visits > 4000 || depth > 40) {
            complete = false;
            if (visits > 4000)
                break;
            continue;
        }
        if (fileName && t->item(i).name == *fileName)
            state.namedFiles->push_back("");
        const auto& children = t->childrenOf(t->item(i).reference);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            stack.emplace_back(*child, depth + 1);
    }
    state.complete = complete;
    return state;
}

bool CaptureTarget::holdsFocus(const AccessibleTree& t, std::size_t window) {
    if (t.windowNumber(window) == options_.windowID)
        return true;
    if (t.role(window) != "AXSheet")
        return false;
    // A sheet's parent window is the one its dialog is transient for.
    const auto number = t.windowNumber(window);
    for (const auto& candidate : systemWindows())
        if (number && candidate.number == *number)
            return candidate.transientFor == options_.windowID;
    return false;
}

std::optional<std::uint32_t> CaptureTarget::sheetParentWindowID() {
    const auto t = tree(options_.processID);
    const auto dialog = t ? t->windowElement(options_.windowID) : std::nullopt;
    if (!dialog || t->role(*dialog) != "AXSheet")
        return std::nullopt;
    for (const auto& window : systemWindows())
        if (window.number == options_.windowID && window.transientFor && *window.transientFor != 0)
            return window.transientFor;
    return std::nullopt;
}

RecordingError CaptureTarget::refuse(const std::string& code, const std::string& message, bool selected) {
    auto rejection = NativeDialogRejection::make(code, message);
    const auto windows = systemWindows();
    const auto t = tree(options_.processID);
    if (selected && t)
        if (const auto dialog = t->windowElement(options_.windowID)) {
            rejection.selectedRole = t->role(*dialog);
            if (rejection.selectedRole == "AXSheet")
                rejection.sheetOf = sheetParentWindowID();
        }
    rejection.frontmostProcessID = PlatformKit::frontmostProcess(windows);
    if (t)
        if (const auto focused = t->focusedWindow()) {
            rejection.focusedWindowID = t->windowNumber(*focused);
            rejection.focusedRole = t->role(*focused);
        }
    nativeDialogRejection = rejection;
    return RecordingError::interrupted(message);
}

Task<void> CaptureTarget::activateNativeDialog(CaptureTarget& host) {
    validate(std::nullopt, false);
    nativeDialogRejection.reset();
    if (options_.inputMode != TutorialInputMode::foreground)
        throw refuse("not_foreground_mode", "The native dialog handoff needs foreground input. No native input was sent.");
    // Every X client may post input: there is no permission to lack.
    if (const auto buttons = desktop_.windows ? desktop_.windows->pressedButtons() : std::nullopt; buttons && *buttons)
        throw refuse("mouse_button_down", "A mouse button is held down. Ask the person to let go of the mouse, then try "
                                          "again. No native input was sent.");
    if (const auto keys = desktop_.windows ? desktop_.windows->heldModifiers() : std::nullopt; keys && *keys)
        throw refuse("modifier_held", "Shift, Control, Option or Command is held down. Ask the person to let go of the "
                                      "keys, then try again. No native input was sent.");
    const auto windows = systemWindows();
    if (!runningApplication(windows, options_.processID) || isTerminated(options_.processID))
        throw refuse("app_not_running", "The dialog's app is no longer running. No native input was sent.");
    const auto t = tree(options_.processID);
    const auto dialog = t ? t->windowElement(options_.windowID) : std::nullopt;
    if (!dialog)
        throw refuse("window_not_in_accessibility",
                     "Window " + std::to_string(options_.windowID) +
                         " is not one of the app's accessible windows or sheets. Choose the dialog from "
                         "recording_windows: an attached sheet is listed with role AXSheet and sheetOf, its window. No "
                         "native input was sent.");
    std::uint32_t raise = options_.windowID;
    if (t->role(*dialog) == "AXSheet")
        if (const auto parent = sheetParentWindowID())
            raise = *parent;
    if (!isRegularApplication(windows, options_.processID) && options_.processID != host.options().processID) {
        // A service draws the dialog for the host app: the host comes to the front.
        if (!host.originalProcessAlive())
            throw RecordingError::interrupted("The original input receiver exited. Cleanup was not sent to a recycled PID.");
        nativeDialogHost = NativeDialogIdentity{host.options().processID, host.options().windowID,
                                                host.launchDate().value_or(0)};
        bool activated = runningApplication(windows, host.options().processID).has_value();
        try {
            if (activated)
                desktop_.windows->activate(host.options().windowID);
        } catch (const std::exception&) {
            activated = false;
        }
        if (!activated)
            throw refuse("activation_refused", "The selected panel's original host could not be activated.", true);
    } else {
        // The dialog's own app comes to the front through the window raised below.
        nativeDialogHost.reset();
    }
    try {
        desktop_.windows->activate(raise);
    } catch (const std::exception&) {
        throw refuse("raise_refused", "The selected dialog could not be raised. No pointer or keyboard event was sent.",
                     true);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline)
            throw refuse("focus_timeout", "The exact selected native dialog did not acquire foreground focus. No cursor "
                                          "movement or keys were sent. The rejection says which app was in front and "
                                          "which window had the focus.",
                         true);
        co_await checkCancellation();
        if (!originalProcessAlive())
            throw RecordingError::interrupted("The original input receiver exited. Cleanup was not sent to a recycled PID.");
        bool front = true;
        try {
            validatePhysicalForeground();
        } catch (const RecordingError&) {
            front = false;
        }
        if (front) {
            const auto now = tree(options_.processID);
            const auto focused = now ? now->focusedWindow() : std::nullopt;
            if (focused && now->item(*focused).states.has(PlatformKit::AccessibleState::active) &&
                holdsFocus(*now, *focused) && reaches(focusedProcess(desktop_), keyboardProcesses())) {
                validate(std::nullopt, true);
                co_return;
            }
        }
        co_await sleepFor(std::chrono::milliseconds(25));
    }
}

} // namespace RecordingKit
