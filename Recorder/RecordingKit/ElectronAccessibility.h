#pragma once
// Electron apps expose their web content to accessibility only when asked. The recorder
// asks once per process instance, when a take opens, and waits briefly for the content.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/WindowSystem.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class ElectronAccessibility {
public:
    explicit ElectronAccessibility(PlatformKit::AccessibilityBus& bus) : bus_(bus) {}

    // An app built on Electron: its executable has resources/app.asar beside it.
    static bool isElectron(std::int32_t processID);

    // Asks for the app's web content once per process instance (told by its start time),
    // and waits up to the limit for a web area in its tree. Never fails.
    void enable(std::int32_t processID, std::chrono::milliseconds limit = std::chrono::seconds(2));

    // A note for the agent when an Electron app's window is almost wholly covered by other
    // apps' ordinary windows (90 % or more), since such an app stops drawing it; none
    // otherwise, and for a window not in the list.
    static std::optional<std::string> stalePictureNote(std::int32_t processID, std::uint32_t windowID,
                                                       const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
                                                       const std::vector<PlatformKit::SystemDisplay>& displays);

    // How much of a rectangle the others cover, from 0 to 1, counted on a 12 × 12 grid of
    // cell centres (a rectangle holds its minimum edges, not its maximum ones).
    static double coveredShare(const PlatformKit::ScreenRect& rectangle, const std::vector<PlatformKit::ScreenRect>& by);

private:
    bool showsWebContent(std::int32_t processID);

    PlatformKit::AccessibilityBus& bus_;
    // Process id → the start time of the instance last asked (none when it could not be read).
    std::map<std::int32_t, std::optional<std::uint64_t>> asked_;
};

} // namespace RecordingKit
