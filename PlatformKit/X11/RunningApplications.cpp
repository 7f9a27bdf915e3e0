#include "PlatformKit/X11/RunningApplications.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace PlatformKit {

bool SystemWindow::hasType(std::string_view name) const {
    return std::find(types.begin(), types.end(), name) != types.end();
}

bool SystemWindow::hasState(std::string_view name) const {
    return std::find(states.begin(), states.end(), name) != states.end();
}

std::optional<std::int32_t> frontmostProcess(const std::vector<SystemWindow>& windows) {
    for (const auto& window : windows)
        if (!window.overrideRedirect)
            return window.processID;
    return std::nullopt;
}

std::vector<RunningApplication> runningApplications(const std::vector<SystemWindow>& windows) {
    const auto front = frontmostProcess(windows);
    std::vector<RunningApplication> apps;
    std::unordered_map<std::int32_t, std::size_t> indexOf;
    std::unordered_set<std::int32_t> announced;
    for (const auto& window : windows) {
        if (window.overrideRedirect || !window.processID || *window.processID <= 0)
            continue;
        const auto [at, added] = indexOf.emplace(*window.processID, apps.size());
        if (added) {
            RunningApplication app;
            app.processID = *window.processID;
            app.name = window.className;
            app.bundleID = window.className;
            app.active = front && *front == app.processID;
            apps.push_back(std::move(app));
        }
        // Toolkits announce the id on the application's main windows, not on its dialogs.
        if (!window.applicationID.empty() && announced.insert(*window.processID).second)
            apps[at->second].bundleID = window.applicationID;
    }
    return apps;
}

} // namespace PlatformKit
