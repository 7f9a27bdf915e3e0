#pragma once
// background-focus.json: a synthetic focus lease exists on a background window. The
// ticket is rewritten with the lease at every change and cleared just before the lease is
// forgotten. While the receiving process still runs with the same start, a ticket left by
// a crashed recorder stops the next take until the person has reset the application and
// the agent confirms with recording_recover_focus(manually_reset=true).
#include "Recorder/RecordingCore/BackgroundFocusLease.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <filesystem>
#include <string>

namespace RecordingKit {

struct BackgroundFocusRecoveryTicket {
    RecordingCore::BackgroundFocusLease lease;

    // Replaces any earlier ticket unread.
    void write() const;
    // The folder check and the refusal of a link at background-focus.json; the ticket's path.
    static std::filesystem::path safePath();
    static void clear();
    // True when a ticket was found and removed, false when there was none; throws while
    // the ticket must stay. Works on the file only.
    static bool recover(bool manuallyReset);

    static BackgroundFocusRecoveryTicket fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const BackgroundFocusRecoveryTicket&) const = default;
};

} // namespace RecordingKit
