#pragma once
// The one-line text that tells the person which background mode is in force for the
// running take.
#include "Recorder/RecordingCore/BackgroundConfiguration.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

struct BackgroundStatusLabel {
    static constexpr std::string_view finished = "Take finished; no more input is sent.";

    // The first rule that applies: a finished take, recovery, a native dialog, a browser
    // take, the foreground and hybrid input modes, an unavailable virtual input, then the
    // policy. `unavailable` is why background or browser input cannot be used now.
    static std::string text(bool finished, bool recoveryRequired, bool nativeDialog, bool cdp,
                            const std::optional<std::string>& unavailable, TutorialInputMode inputMode,
                            const BackgroundConfiguration& configuration);
};

} // namespace RecordingCore
