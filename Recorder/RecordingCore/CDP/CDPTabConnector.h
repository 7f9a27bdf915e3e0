#pragma once
// What a browser take needs to follow its page into other tabs: a way to list and reach
// the page targets of its browser, a pending request for a new tab, and the tabs it came
// from.
#include "Recorder/RecordingCore/CDP/CDPTarget.h"
#include "Recorder/RecordingCore/CDP/CDPTransport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RecordingCore {

// Lists the page targets of the take's endpoint now, and opens a new connection to one.
struct CDPTabConnector {
    std::function<Task<std::vector<CDPTarget>>()> targets;
    std::function<std::unique_ptr<CDPTransport>(const CDPTarget&)> connect;

    CDPTabConnector(std::function<Task<std::vector<CDPTarget>>()> targets,
                    std::function<std::unique_ptr<CDPTransport>(const CDPTarget&)> connect)
        : targets(std::move(targets)), connect(std::move(connect)) {}
};

// A tab the page asked to open during input: the address the take was on, and the one
// asked for (empty when the page did not say).
struct CDPPendingNewTab {
    std::string from;
    std::string to;

    bool operator==(const CDPPendingNewTab&) const = default;
};

// A tab the take left: its target and the address it showed then.
struct CDPTabPlace {
    std::string targetID;
    std::string address;

    bool operator==(const CDPTabPlace&) const = default;
};

} // namespace RecordingCore
