#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/RecordJSON.h"

namespace RecordingCore {

CDPConfiguration::CDPConfiguration(std::string_view endpoint, std::string targetID, std::string expectedURL,
                                   CoordinateRect viewport, bool captureBindingConfirmed, bool focusEmulation,
                                   CDPDragMode dragMode, bool appEvents, std::optional<std::string> targetAttribute,
                                   bool followNewTabs)
    : endpoint_(CDPEndpoint(endpoint).url()), targetID_(std::move(targetID)), expectedURL_(std::move(expectedURL)),
      viewport_(viewport), focusEmulation_(focusEmulation), dragMode_(dragMode), appEvents_(appEvents),
      targetAttribute_(std::move(targetAttribute)), followNewTabs_(followNewTabs) {
    // The page's debugging socket is built from the normalised endpoint and the target id,
    // so only the id can make it name anything but that page.
    const CDPEndpoint checked(endpoint_);
    checked.validateWebSocket("ws:" + endpoint_.substr(5) + "/devtools/page/" + targetID_, targetID_);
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

CDPConfiguration CDPConfiguration::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    const std::string endpoint = reader.requiredString("endpoint");
    std::string targetID = reader.requiredString("target_id");
    std::string expectedURL = reader.requiredString("expected_url");
    const auto viewport = reader.requiredRecord<CoordinateRect>("viewport");
    const bool confirmed = reader.requiredBool("capture_binding_confirmed");
    const bool focusEmulation = reader.optionalBool("focus_emulation").value_or(true);
    const auto dragMode = reader.optionalWord<CDPDragMode>("drag_mode", parseCDPDragMode).value_or(CDPDragMode::pointer);
    const bool appEvents = reader.optionalBool("app_events").value_or(true);
    auto targetAttribute = reader.optionalString("target_attribute");
    const bool followNewTabs = reader.optionalBool("follow_new_tabs").value_or(false);
    return CDPConfiguration(endpoint, std::move(targetID), std::move(expectedURL), viewport, confirmed, focusEmulation,
                            dragMode, appEvents, std::move(targetAttribute), followNewTabs);
}

JSONValue CDPConfiguration::json() const {
    RecordWriter writer;
    writer.set("endpoint", endpoint_)
        .set("target_id", targetID_)
        .set("expected_url", expectedURL_)
        .set("viewport", viewport_.json())
        .set("capture_binding_confirmed", true)
        .set("focus_emulation", focusEmulation_)
        .set("drag_mode", std::string(toString(dragMode_)))
        .set("app_events", appEvents_)
        .setIfPresent("target_attribute", targetAttribute_);
    if (followNewTabs_)
        writer.set("follow_new_tabs", true);
    return writer;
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
