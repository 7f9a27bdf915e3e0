#pragma once
// The browser page binding of a take that sends its input through the debugging protocol:
// the loopback endpoint, the page (target id and the exact address it must show), where the
// page's viewport lies in the selected window, and the page input switches. A value exists
// only in a valid state.
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

class CDPConfiguration {
public:
    // Throws RecordingError invalid at the first check that fails: the endpoint, the
    // target id, the confirmation with the address and viewport, the target attribute.
    CDPConfiguration(std::string_view endpoint, std::string targetID, std::string expectedURL, CoordinateRect viewport,
                     bool captureBindingConfirmed, bool focusEmulation, CDPDragMode dragMode, bool appEvents,
                     std::optional<std::string> targetAttribute, bool followNewTabs);

    // The endpoint's normalised text.
    const std::string& endpoint() const { return endpoint_; }
    const std::string& targetID() const { return targetID_; }
    const std::string& expectedURL() const { return expectedURL_; }
    // The page's viewport in points relative to the window's top-left corner.
    const CoordinateRect& viewport() const { return viewport_; }
    bool captureBindingConfirmed() const { return true; }
    bool focusEmulation() const { return focusEmulation_; }
    CDPDragMode dragMode() const { return dragMode_; }
    bool appEvents() const { return appEvents_; }
    const std::optional<std::string>& targetAttribute() const { return targetAttribute_; }
    bool followNewTabs() const { return followNewTabs_; }

    // The configuration with the tab-follow switch set; unchanged when that would not check.
    CDPConfiguration following(bool newTabs) const;

    // 1 to 64 characters, a lower-case letter first, then lower-case letters, digits, "_",
    // ".", ":" and "-".
    static bool validAttribute(std::string_view name);

    // The agent's "cdp" object in lower snake case: "endpoint", "target_id", "expected_url",
    // "viewport" and "capture_binding_confirmed" required; "focus_emulation" (true),
    // "drag_mode" ("pointer"), "app_events" (true), "target_attribute" and
    // "follow_new_tabs" (false) optional. The same checks as construction follow.
    static CDPConfiguration fromJSON(const JSONValue& json, const std::string& path);
    // "target_attribute" only when present and "follow_new_tabs" only when true.
    JSONValue json() const;

    bool operator==(const CDPConfiguration&) const = default;

private:
    std::string endpoint_;
    std::string targetID_;
    std::string expectedURL_;
    CoordinateRect viewport_;
    bool focusEmulation_ = true;
    CDPDragMode dragMode_ = CDPDragMode::pointer;
    bool appEvents_ = true;
    std::optional<std::string> targetAttribute_;
    bool followNewTabs_ = false;
};

} // namespace RecordingCore
