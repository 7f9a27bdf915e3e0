#include "Recorder/RecordingKit/BramelCapture.h"

#include "Recorder/RecordingCore/BramelProcesses.h"

#include <unistd.h>
#include <unordered_map>

namespace RecordingKit::BramelCapture {

namespace BramelProcesses = RecordingCore::BramelProcesses;
using PlatformKit::RunningApplication;
using PlatformKit::SystemWindow;

namespace {

bool productID(const std::string& bundleID) {
    return bundleID.rfind(std::string(BramelProcesses::bundlePrefix), 0) == 0;
}

// The application id of each running process, for the windows' owners.
std::unordered_map<std::int32_t, std::string> bundleIDs(const std::vector<RunningApplication>& running) {
    std::unordered_map<std::int32_t, std::string> ids;
    for (const auto& app : running)
        ids.emplace(app.processID, app.bundleID);
    return ids;
}

} // namespace

bool includesBramel(const std::vector<RunningApplication>& filmed) {
    for (const auto& app : filmed)
        if (productID(app.bundleID))
            return true;
    return false;
}

std::unordered_set<std::int32_t> ownProcesses(const std::vector<RunningApplication>& running) {
    std::unordered_set<std::int32_t> own{std::int32_t(::getpid()), std::int32_t(::getppid())};
    for (const auto& app : running)
        if (!app.bundleID.empty() && productID(app.bundleID) && app.processID > 0 &&
            BramelProcesses::isOwn(app.processID, app.bundleID))
            own.insert(app.processID);
    return own;
}

std::vector<SystemWindow> ownWindows(const std::vector<SystemWindow>& windows,
                                     const std::vector<RunningApplication>& running,
                                     const std::vector<RunningApplication>& filmed) {
    if (!includesBramel(filmed))
        return {};
    const auto own = ownProcesses(running);
    std::vector<SystemWindow> result;
    for (const auto& window : windows)
        if (window.processID && own.count(*window.processID))
            result.push_back(window);
    return result;
}

std::vector<SystemWindow> otherInstanceWindows(const std::vector<SystemWindow>& windows,
                                               const std::vector<RunningApplication>& running,
                                               const std::vector<RunningApplication>& filmed) {
    std::unordered_set<std::string> identifiers;
    std::unordered_set<std::int32_t> processes;
    for (const auto& app : filmed) {
        if (!app.bundleID.empty())
            identifiers.insert(app.bundleID);
        processes.insert(app.processID);
    }
    if (identifiers.empty())
        return {};
    const auto ids = bundleIDs(running);
    std::vector<SystemWindow> result;
    for (const auto& window : windows) {
        if (!window.processID || processes.count(*window.processID))
            continue;
        const auto found = ids.find(*window.processID);
        if (found != ids.end() && identifiers.count(found->second))
            result.push_back(window);
    }
    return result;
}

std::vector<SystemWindow> excludedWindows(const std::vector<SystemWindow>& windows,
                                          const std::vector<RunningApplication>& running,
                                          const std::vector<RunningApplication>& filmed) {
    std::vector<SystemWindow> result;
    std::unordered_set<std::uint32_t> taken;
    for (auto& part : {ownWindows(windows, running, filmed), otherInstanceWindows(windows, running, filmed)})
        for (const auto& window : part)
            if (taken.insert(window.number).second)
                result.push_back(window);
    return result;
}

std::unordered_set<std::uint32_t> ownWindowIDs(const std::vector<SystemWindow>& windows,
                                               const std::vector<RunningApplication>& running) {
    const auto own = ownProcesses(running);
    std::unordered_set<std::uint32_t> result;
    for (const auto& window : windows)
        if (window.processID && own.count(*window.processID))
            result.insert(window.number);
    return result;
}

} // namespace RecordingKit::BramelCapture
