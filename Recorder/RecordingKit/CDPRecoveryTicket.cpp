#include "Recorder/RecordingKit/CDPRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

namespace {

constexpr std::string_view bounds = "CDP recovery requires a bounded current-user-owned regular file.";

std::filesystem::path checkedPath() { return Files::checkedTicket(Files::cdpFile, "CDP recovery file must not be a symlink.", bounds); }

} // namespace

bool CDPRecoveryTicket::validateFile() { return Files::exists(checkedPath()); }

void CDPRecoveryTicket::write() const {
    Files::writeOnce(
        checkedPath(), bounds, json(), [this](const JSONValue& stored) { return fromJSON(stored, "cdp-input.json") == *this; },
        "A different CDP receiver still needs recovery.");
}

void CDPRecoveryTicket::clear() { Files::remove(checkedPath()); }

bool CDPRecoveryTicket::recover(bool manuallyReset) {
    return Files::recover(
        checkedPath(), bounds, manuallyReset,
        [](const JSONValue& stored) -> Files::Receiver {
            const auto ticket = fromJSON(stored, "cdp-input.json");
            return {ticket.processID, ticket.receiverStart};
        },
        [](const Files::Receiver&) {
            return "A previous CDP action/drag has an unknown outcome. Reset the original page, then use "
                   "recording_cdp_recover(manually_reset=true). No native input or CDP reconnect was attempted.";
        });
}

CDPRecoveryTicket CDPRecoveryTicket::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPRecoveryTicket ticket;
    ticket.processID = reader.requiredInt32("processID");
    ticket.windowID = reader.requiredUInt32("windowID");
    ticket.receiverStart = reader.requiredDate("receiverStart", DateForm::referenceSeconds);
    ticket.endpoint = reader.requiredString("endpoint");
    ticket.targetID = reader.requiredString("targetID");
    return ticket;
}

JSONValue CDPRecoveryTicket::json() const {
    RecordWriter writer;
    writer.set("processID", jsonInteger(std::int64_t(processID)))
        .set("windowID", jsonInteger(std::int64_t(windowID)))
        .set("receiverStart", jsonDate(receiverStart, DateForm::referenceSeconds))
        .set("endpoint", endpoint)
        .set("targetID", targetID);
    return writer;
}

} // namespace RecordingKit
