#include "Recorder/RecordingKit/CaptureTargetDesktop.h"

#include "Recorder/RecordingCore/WindowLayers.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace RecordingKit {

std::vector<PlatformKit::SystemWindow> listWindows(CaptureDesktop desktop) {
    if (!desktop.windows)
        return {};
    try {
        return desktop.windows->windows();
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<PlatformKit::SystemDisplay> listDisplays(CaptureDesktop desktop) {
    if (!desktop.windows)
        return {};
    try {
        return desktop.windows->displays();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<PlatformKit::RunningApplication> runningApplication(const std::vector<PlatformKit::SystemWindow>& windows,
                                                                  std::int32_t processID) {
    for (const auto& app : PlatformKit::runningApplications(windows))
        if (app.processID == processID)
            return app;
    return std::nullopt;
}

bool isTerminated(std::int32_t processID) {
    if (processID <= 0)
        return true;
    std::ifstream stat("/proc/" + std::to_string(processID) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(") ");
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' || text[close + 2] == 'X';
}

bool isRegularApplication(const std::vector<PlatformKit::SystemWindow>& windows, std::int32_t processID) {
    for (const auto& window : windows)
        if (!window.overrideRedirect && window.processID == processID && !window.hasState("_NET_WM_STATE_SKIP_TASKBAR"))
            return true;
    return false;
}

std::optional<PlatformKit::ScreenRect> displayFrameAt(const std::vector<PlatformKit::SystemDisplay>& displays,
                                                      const PlatformKit::ScreenRect& frame) {
    for (const auto& display : displays)
        if (display.frame.contains(frame.midX(), frame.midY()))
            return display.frame;
    return std::nullopt;
}

std::optional<RecordingCore::AppDialogPolicy::WindowRow> rowOf(const PlatformKit::SystemWindow& window,
                                                               const std::vector<PlatformKit::SystemDisplay>& displays) {
    if (!window.processID)
        return std::nullopt;
    return RecordingCore::AppDialogPolicy::WindowRow{window.number, *window.processID,
                                                     RecordingCore::windowLayer(window, displayFrameAt(displays, window.frame)),
                                                     rectOf(window.frame)};
}

bool isPanelService(std::int32_t processID) {
    if (processID <= 0)
        return false;
    char path[4096];
    const auto length = ::readlink(("/proc/" + std::to_string(processID) + "/exe").c_str(), path, sizeof path);
    if (length <= 0 || std::size_t(length) >= sizeof path)
        return false;
    return RecordingCore::AppDialogPolicy::isPanelService(std::string_view(path, std::size_t(length)));
}

std::string decimalText(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace RecordingKit
