#include "Recorder/RecordingKit/DragRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

void DragRecoveryTicket::ensureSafeDirectory() { Files::ensureSafeDirectory(); }

void DragRecoveryTicket::write() const { Files::write(Files::ensureSafeDirectory() / Files::dragFile, json()); }

void DragRecoveryTicket::clear() { Files::remove(Files::ensureSafeDirectory() / Files::dragFile); }

bool DragRecoveryTicket::recover(bool manuallyCancelled) {
    return Files::recover(
        Files::ensureSafeDirectory() / Files::dragFile,
        "Invalid drag recovery ticket: require a bounded current-user-owned regular file.", manuallyCancelled,
        [](const JSONValue& stored) -> Files::Receiver {
            const auto ticket = fromJSON(stored, "held-drag.json");
            return {ticket.processID, ticket.launchDate};
        },
        [](const Files::Receiver& receiver) {
            return "A previous drag is unresolved in PID " + std::to_string(receiver.processID) +
                   ". Cancel/reset it in the app, then call recording_recover_drag with manually_cancelled=true. A "
                   "blind mouse-up could insert the element. No new take was started.";
        });
}

DragRecoveryTicket DragRecoveryTicket::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    DragRecoveryTicket ticket;
    ticket.processID = reader.requiredInt32("processID");
    ticket.windowID = reader.requiredUInt32("windowID");
    ticket.launchDate = reader.requiredDate("launchDate", DateForm::referenceSeconds);
    ticket.recordingDirectory = reader.requiredString("recordingDirectory");
    ticket.lease = reader.requiredRecord<DragLease>("lease");
    ticket.focusLeaseID = reader.optionalString("focusLeaseID");
    return ticket;
}

JSONValue DragRecoveryTicket::json() const {
    RecordWriter writer;
    writer.set("processID", jsonInteger(std::int64_t(processID)))
        .set("windowID", jsonInteger(std::int64_t(windowID)))
        .set("launchDate", jsonDate(launchDate, DateForm::referenceSeconds))
        .set("recordingDirectory", recordingDirectory)
        .set("lease", lease.json())
        .setIfPresent("focusLeaseID", focusLeaseID);
    return writer;
}

} // namespace RecordingKit
