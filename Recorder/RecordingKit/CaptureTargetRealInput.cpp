// The person's real pointer and keys for a hybrid drag or a physical action: the
// machine-wide real-input lock, no physical button held, the app and window in front.
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

namespace RecordingKit {

using namespace RecordingCore;

Task<DesktopRecordingLock> CaptureTarget::takeRealInput(std::string what, bool requireSelectedWindow) {
    validate(std::nullopt, true);
    auto lock = DesktopRecordingLock::acquireRealInput(RecorderFolders::mac());
    if (const auto buttons = desktop_.windows ? desktop_.windows->pressedButtons() : std::nullopt; buttons && *buttons)
        throw RecordingError::interrupted("Release the physical mouse button before " + what + ".");
    const auto t = tree(options_.processID);
    if (!runningApplication(systemWindows(), options_.processID) || !t || !t->windowElement(options_.windowID) ||
        !desktop_.windows)
        throw RecordingError::interrupted("Cannot identify the exact window for " + what + ".");
    const auto focusedIsSelected = [this] {
        const auto app = tree(options_.processID);
        const auto focused = app ? app->focusedWindow() : std::nullopt;
        return focused && app->item(*focused).states.has(PlatformKit::AccessibleState::active) &&
               app->windowNumber(*focused) == options_.windowID;
    };
    // Activating a window raises it; an app whose focus is in another of its windows (a
    // dialog) is activated through that window, so the dialog stays on top.
    std::uint32_t raise = options_.windowID;
    if (!requireSelectedWindow) {
        const auto focused = t->focusedWindow();
        if (const auto number = focused ? t->windowNumber(*focused) : std::nullopt)
            raise = *number;
    }
    try {
        desktop_.windows->activate(raise);
    } catch (const std::exception&) {
        throw RecordingError::interrupted("Cannot raise the selected window for " + what + ".");
    }
    const auto start = std::chrono::steady_clock::now();
    bool askedAgain = false;
    for (;;) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::nanoseconds(1'999'999'999))
            throw RecordingError::interrupted(requireSelectedWindow
                                                  ? "The selected window did not gain focus. No input was sent."
                                                  : "The app did not come to the front. No input was sent.");
        if (isFrontmost(desktop_, options_.processID) && (!requireSelectedWindow || focusedIsSelected()))
            co_return lock;
        if (!askedAgain && waited > std::chrono::milliseconds(500)) {
            askedAgain = true;
            try {
                desktop_.windows->activate(raise);
            } catch (const std::exception&) {
                // The wait decides.
            }
        }
        co_await sleepFor(std::chrono::milliseconds(25));
    }
}

Task<void> CaptureTarget::beginHybridDrag() {
    if (options_.inputMode != TutorialInputMode::hybrid || physicalActionActive_)
        co_return;
    auto lock = co_await takeRealInput("dragging", true);
    hybridDragActive_ = true;
    hybridDragLock_.emplace(std::move(lock));
    validate(std::nullopt, true);
}

void CaptureTarget::endHybridDrag() {
    hybridDragActive_ = false;
    hybridDragLock_.reset();
}

Task<void> CaptureTarget::beginPhysicalAction() {
    if (options_.inputMode == TutorialInputMode::foreground || physicalActionActive_)
        co_return;
    auto lock = co_await takeRealInput("this physical action", false);
    physicalActionActive_ = true;
    physicalActionLock_.emplace(std::move(lock));
    validate(std::nullopt, true);
}

void CaptureTarget::endPhysicalAction() {
    physicalActionActive_ = false;
    physicalActionLock_.reset();
}

} // namespace RecordingKit
