#pragma once
// Which background route a take's input took and why. Most Chromium-family browsers are
// known by their application identities; ChromiumRuntimeIdentity recognises the other
// applications that run the Chromium runtime (an NW.js application, or one whose
// principal class is Chromium's application class) and answers the reason word that the
// routing report records.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

struct ChromiumRuntimeIdentity {
    // "nwjs-bundle" for the NW.js identity "io.nwjs.nwjs" or one below it, then
    // "chromium-principal-class" for Chromium's application class, in any letter case;
    // none otherwise. Linux applications have no principal class, so their identity
    // alone decides.
    static std::optional<std::string> match(const std::optional<std::string>& bundleIdentifier,
                                            const std::optional<std::string>& principalClass);
};

// For one take: the recorded process, its identity, its application family, the backend
// the take asked for, the one chosen and why. Never records an automatic fallback.
struct BackgroundRoutingReport {
    std::int32_t processID = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> principalClass;
    std::string appFamily;
    std::string selectionReason;
    std::string requestedBackend;
    std::string selectedBackend;

    bool automaticFallback() const { return false; }

    // "automaticFallback" is written as false and not read.
    static BackgroundRoutingReport fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const BackgroundRoutingReport&) const = default;
};

} // namespace RecordingCore
