#include "Recorder/RecordingCore/BackgroundStatusLabel.h"

namespace RecordingCore {

std::string BackgroundStatusLabel::text(bool isFinished, bool recoveryRequired, bool nativeDialog, bool cdp,
                                        const std::optional<std::string>& unavailable, TutorialInputMode inputMode,
                                        const BackgroundConfiguration& configuration) {
    if (isFinished)
        return std::string(finished);
    if (recoveryRequired)
        return "Recovery required";
    if (nativeDialog)
        return unavailable ? "Native dialog unavailable — " + *unavailable
                           : "Native dialog — physical cursor; CDP paused";
    if (cdp)
        return unavailable ? "CDP unavailable — " + *unavailable
                           : "CDP renderer input — application effects require verification";
    if (inputMode == TutorialInputMode::foreground)
        return "Foreground compatibility";
    if (inputMode == TutorialInputMode::hybrid)
        return "Hybrid — physical mouse during drag";
    if (unavailable)
        return "Background unavailable — " + *unavailable;
    switch (configuration.policy) {
    case BackgroundPolicy::strict:
        return "Strict background — only individually validated capabilities permitted";
    case BackgroundPolicy::diagnostic:
        return "Background — experimental";
    case BackgroundPolicy::legacy:
        break;
    }
    if (configuration.focus == BackgroundFocusStrategy::window)
        return "Background — the recorded window has its app's focus; the person's app stays in front";
    return "Legacy virtual input — background acceptance not established";
}

} // namespace RecordingCore
