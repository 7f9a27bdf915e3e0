#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"

#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

// The page's debugging socket is built from the normalised endpoint and the target id,
// so only the id can make it name anything but that page.
bool validTargetID(std::string_view id) {
    if (id.empty() || id.size() > 256)
        return false;
    for (char c : id)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

CDPConfiguration::CDPConfiguration(std::string_view endpoint, std::string targetID, std::string expectedURL,
                                   CoordinateRect viewport, bool captureBindingConfirmed, bool focusEmulation,
                                   CDPDragMode dragMode, bool appEvents, std::optional<std::string> targetAttribute,
                                   bool followNewTabs)
    : endpoint_(CDPEndpoint(endpoint).url()), targetID_(std::move(targetID)), expectedURL_(std::move(expectedURL)),
      viewport_(viewport), focusEmulation_(focusEmulation), dragMode_(dragMode), appEvents_(appEvents),
      targetAttribute_(std::move(targetAttribute)), followNewTabs_(followNewTabs) {
    if (!validTargetID(targetID_))
        throw RecordingError::invalid("CDP target WebSocket must name the exact page on the selected loopback endpoint.");
    const bool viewportFits = viewport_.isValid() && viewport_.x >= 0 && viewport_.y >= 0 && viewport_.width >= 16 &&
                              viewport_.width <= 32768 && viewport_.height >= 16 && viewport_.height <= 32768;
    if (!captureBindingConfirmed || expectedURL_.empty() || expectedURL_.size() > 8192 || !viewportFits)
        throw RecordingError::invalid(
            "CDP requires expected_url, a valid window-local viewport and capture_binding_confirmed=true after "
            "comparing the chosen page with the selected native window.");
    if (targetAttribute_ && !validAttribute(*targetAttribute_))
        throw RecordingError::invalid(
            "cdp.target_attribute must be an attribute name such as data-testid (^[a-z][a-z0-9_.:-]{0,63}$).");
}

CDPConfiguration CDPConfiguration::following(bool newTabs) const {
    if (newTabs == followNewTabs_)
        return *this;
    try {
        return CDPConfiguration(endpoint_, targetID_, expectedURL_, viewport_, true, focusEmulation_, dragMode_,
                                appEvents_, targetAttribute_, newTabs);
    } catch (const RecordingError&) {
        return *this;
    }
}

bool CDPConfiguration::validAttribute(std::string_view name) {
    // Bytes outside ASCII belong to scalars the rule refuses anyway.
    if (name.empty() || name.size() > 64 || !(name.front() >= 'a' && name.front() <= 'z'))
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == ':' || c == '-'))
            return false;
    return true;
}

} // namespace RecordingCore
