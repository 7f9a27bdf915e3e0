#include "Recorder/RecordingKit/CDPRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

namespace {

constexpr std::string_view bounds = "CDP recovery requires a bounded current-user-owned regular file.";

std::filesystem::path checkedPath() { return Files::checkedTicket(Files::cdpFile, "CDP recovery file must not be a symlink.", bounds); }

CDPRecoveryTicket stored(const std::filesystem::path& path) {
    return CDPRecoveryTicket::fromJSON(Files::read(path, bounds), "cdp-input.json");
}

} // namespace

bool CDPRecoveryTicket::validateFile() { return Files::exists(checkedPath()); }

void CDPRecoveryTicket::write() const {
    const auto path = checkedPath();
    if (Files::exists(path)) {
        if (stored(path) == *this)
            return;
        throw RecordingError::interrupted("A different CDP receiver still needs recovery.");
    }
    Files::write(path, json());
}

void CDPRecoveryTicket::clear() { Files::remove(checkedPath()); }

bool CDPRecoveryTicket::recover(bool manuallyReset) {
    const auto path = checkedPath();
    if (!Files::exists(path))
        return false;
    const auto ticket = stored(path);
    if (!manuallyReset && Files::sameReceiver(ticket.processID, ticket.receiverStart))
        throw RecordingError::interrupted(
            "A previous CDP action/drag has an unknown outcome. Reset the original page, then use "
            "recording_cdp_recover(manually_reset=true). No native input or CDP reconnect was attempted.");
    Files::remove(path);
    return true;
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
