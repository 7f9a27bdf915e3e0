#pragma once
// The take's status item in the desktop's tray, so that the person can see at a glance
// whether the agent is filming, paused, holding a drag or recovering, and is reminded of
// the emergency stop. It is a StatusNotifierItem on the session bus: its title is the
// short status, its tool tip the sentence with the emergency stop (the accessible label
// is the tool tip's description); a tray (a StatusNotifierWatcher) shows it. WENDLORIN_STATUS_INDICATOR=0 turns it off.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingKit {

class RecordingStatusIndicator {
public:
    // Shows the item with the status "Paused for inspection", unless turned off. Without
    // a session bus the indicator is inert.
    RecordingStatusIndicator();
    // Removes the item.
    ~RecordingStatusIndicator();
    RecordingStatusIndicator(const RecordingStatusIndicator&) = delete;
    RecordingStatusIndicator& operator=(const RecordingStatusIndicator&) = delete;

    // Changes the item's title, tool tip and accessible label; nothing when inert. Never fails.
    void update(const std::string& status, const std::optional<std::string>& background = std::nullopt);

    // Whether an item is shown.
    bool isShown() const;
    // The bus name under which the item is registered with the tray; empty when inert.
    std::string serviceName() const;

    // "● REC", "! RECOVERY", "↔ DRAG HELD", "↶ RESET · NOT REC" or "Ⅱ TUTORIAL".
    static std::string title(std::string_view status);
    static std::string toolTip(std::string_view status, const std::optional<std::string>& background);
    static std::string accessibilityLabel(std::string_view status);

private:
    struct Item;
    std::unique_ptr<Item> item_;
};

} // namespace RecordingKit
