#include "Recorder/RecordingKit/ElectronAccessibility.h"

#include "Recorder/RecordingCore/WindowLayers.h"
#include "Recorder/RecordingKit/CaptureTargetDesktop.h"
#include "Recorder/RecordingKit/ProcessStart.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace RecordingKit {

namespace {

// Elements of the app's tree looked at for a web area.
constexpr std::size_t webContentBudget = 400;

} // namespace

bool ElectronAccessibility::isElectron(std::int32_t processID) {
    if (processID <= 0)
        return false;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/" + std::to_string(processID) + "/exe", error);
    if (error || executable.empty())
        return false;
    struct stat info {};
    return ::stat((executable.parent_path() / "resources" / "app.asar").c_str(), &info) == 0;
}

bool ElectronAccessibility::showsWebContent(std::int32_t processID) {
    const auto application = bus_.application(processID);
    if (!application)
        return false;
    for (const auto& item : bus_.items(*application, webContentBudget))
        if (PlatformKit::accessibilityWords({item.role, item.states, std::nullopt}).role == "AXWebArea")
            return true;
    return false;
}

void ElectronAccessibility::enable(std::int32_t processID, std::chrono::milliseconds limit) {
    const auto started = ProcessStart::date(processID);
    if (const auto found = asked_.find(processID); found != asked_.end() && found->second == started)
        return;
    asked_[processID] = started;
    if (!isElectron(processID))
        return;
    if (!bus_.switchOnAccessibility())
        return;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && !showsWebContent(processID))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

double ElectronAccessibility::coveredShare(const PlatformKit::ScreenRect& rectangle,
                                           const std::vector<PlatformKit::ScreenRect>& by) {
    if (!(rectangle.width > 0) || !(rectangle.height > 0) || by.empty())
        return 0;
    int covered = 0;
    for (int j = 0; j < 12; ++j)
        for (int k = 0; k < 12; ++k) {
            const double x = rectangle.x + (k + 0.5) * rectangle.width / 12;
            const double y = rectangle.y + (j + 0.5) * rectangle.height / 12;
            for (const auto& cover : by)
                if (x >= cover.x && y >= cover.y && x < cover.x + cover.width && y < cover.y + cover.height) {
                    ++covered;
                    break;
                }
        }
    return covered / 144.0;
}

std::optional<std::string> ElectronAccessibility::stalePictureNote(
    std::int32_t processID, std::uint32_t windowID, const std::vector<PlatformKit::SystemWindow>& windowsFrontFirst,
    const std::vector<PlatformKit::SystemDisplay>& displays) {
    if (!isElectron(processID))
        return std::nullopt;
    std::vector<PlatformKit::ScreenRect> covering;
    const PlatformKit::SystemWindow* window = nullptr;
    for (const auto& candidate : windowsFrontFirst) {
        if (candidate.number == windowID) {
            window = &candidate;
            break;
        }
        // Other apps' ordinary windows in front of it.
        if (candidate.viewable && candidate.processID && *candidate.processID != processID &&
            RecordingCore::windowLayer(candidate, displayFrameAt(displays, candidate.frame)) == 0)
            covering.push_back(candidate.frame);
    }
    if (!window || coveredShare(window->frame, covering) < 0.9)
        return std::nullopt;
    return "Other windows cover this window, and an Electron app stops drawing a covered window: the picture may show "
           "what it drew before, while its controls are current. Bring the app to the front off camera to see it now; "
           "a take shows it as it is.";
}

} // namespace RecordingKit
