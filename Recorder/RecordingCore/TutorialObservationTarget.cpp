#include "Recorder/RecordingCore/TutorialObservationTarget.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

void TutorialObservationTarget::validate(std::optional<std::int64_t> requestedPID, std::optional<std::int64_t> requestedWindow,
                                         const std::optional<std::string>& appSelector, bool hasAlternateWindowSelector,
                                         bool webFocus, bool reusingSnapshot) const {
    if ((requestedPID && *requestedPID != processID) || (requestedWindow && *requestedWindow != windowID) ||
        hasAlternateWindowSelector)
        throw RecordingError::invalid("Observation must target the selected recording PID/window, not another target.");
    if (appSelector) {
        const std::string selector = trimmed(*appSelector);
        const bool admitted = selector.empty() || selector == processTarget() ||
                              std::find(applicationAliases.begin(), applicationAliases.end(), selector) !=
                                  applicationAliases.end();
        if (!admitted)
            throw RecordingError::invalid("Use " + processTarget() +
                                          " or omit app_target during this take; frontmost/other apps are not admitted.");
    }
    if (webFocus)
        throw RecordingError::invalid("web_focus can activate or mutate the app. Use a recorded click, then observe without web_focus.");
    if (reusingSnapshot)
        throw RecordingError::invalid("Omit snapshot when observing during a take so each observation creates a fresh identity.");
}

JSONValue TutorialObservationTarget::json() const {
    return RecordWriter()
        .set("processID", jsonInteger(processID))
        .set("windowID", jsonInteger(windowID))
        .set("applicationAliases", DodedaZid::makeJSON(applicationAliases));
}

} // namespace RecordingCore
