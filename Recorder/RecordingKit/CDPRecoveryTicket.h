#pragma once
// cdp-input.json: input was sent, or a drag is held, on one browser page through the
// debugging protocol and its outcome is not known yet. While the same browser process
// runs, a ticket left by a crashed recorder stops the next take until the person has reset
// the page and the agent confirms with recording_cdp_recover(manually_reset=true). The
// first ticket of a bound page stays as written until it is cleared.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <string>

namespace RecordingKit {

struct CDPRecoveryTicket {
    std::int32_t processID = 0;
    std::uint32_t windowID = 0;
    // The browser's start, in seconds since 2001-01-01T00:00:00Z.
    double receiverStart = 0;
    std::string endpoint;
    std::string targetID;

    // Writes the ticket; the same ticket on disk is left untouched, another one is
    // refused and kept.
    void write() const;
    // The folder check and the checks of cdp-input.json (no link; when present, a bounded
    // regular file of the current user). Returns whether a ticket file exists.
    static bool validateFile();
    static void clear();
    // True when a ticket was found and removed, false when there was none; throws while
    // the ticket must stay.
    static bool recover(bool manuallyReset);

    static CDPRecoveryTicket fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const CDPRecoveryTicket&) const = default;
};

} // namespace RecordingKit
