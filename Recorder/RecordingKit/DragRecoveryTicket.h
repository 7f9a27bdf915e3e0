#pragma once
// held-drag.json: a pointer button of the synthetic input route is held down between
// calls for a drag. While the receiving process still runs, a ticket left by a crashed
// recorder stops the next take until the person has ended the drag in the application and
// the agent confirms with recording_recover_drag(manually_cancelled=true); a blind button
// release could drop the dragged thing somewhere unintended, so recovery never sends one.
#include "Recorder/RecordingCore/DragLease.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>

namespace RecordingKit {

struct DragRecoveryTicket {
    std::int32_t processID = 0;
    std::uint32_t windowID = 0;
    // The receiver's start, in seconds since 2001-01-01T00:00:00Z.
    double launchDate = 0;
    std::string recordingDirectory;
    RecordingCore::DragLease lease;
    std::optional<std::string> focusLeaseID;

    // Replaces any earlier ticket unread.
    void write() const;
    // The folder check that every recovery ticket runs first: the recorder's folder is no
    // link and exists, and no link stands at held-drag.json.
    static void ensureSafeDirectory();
    static void clear();
    // True when a ticket was found and removed, false when there was none; throws while
    // the ticket must stay (its receiver still runs and the flag is false).
    static bool recover(bool manuallyCancelled);

    static DragRecoveryTicket fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const DragRecoveryTicket&) const = default;
};

} // namespace RecordingKit
