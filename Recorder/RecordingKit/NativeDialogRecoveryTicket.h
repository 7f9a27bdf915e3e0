#pragma once
// native-dialog.json: a native dialog is handed over to the person's pointer and keys.
// Only the person can safely undo that state, so while the dialog's process runs, a
// ticket left by a crashed recorder stops the next take until the agent confirms with
// recording_native_recover(manually_reset=true). The first ticket stays as written until
// it is cleared; a ticket of another dialog or take refuses the write.
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/RecordJSON.h"

#include <string>

namespace RecordingKit {

struct NativeDialogRecoveryTicket {
    RecordingCore::NativeDialogIdentity target;
    // The name of the take folder that began the handoff.
    std::string sessionID;

    void write() const;
    // The folder check and the checks of native-dialog.json. Returns whether it exists.
    static bool validateFile();
    static void clear();
    // True when a ticket was found and removed, false when there was none; throws while
    // the ticket must stay.
    static bool recover(bool manuallyReset);

    static NativeDialogRecoveryTicket fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
    RecordingCore::JSONValue json() const;

    bool operator==(const NativeDialogRecoveryTicket&) const = default;
};

} // namespace RecordingKit
