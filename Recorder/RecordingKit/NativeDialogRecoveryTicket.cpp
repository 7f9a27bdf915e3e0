#include "Recorder/RecordingKit/NativeDialogRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

namespace {

constexpr std::string_view bounds = "Native dialog recovery needs a bounded current-user-owned regular file.";

std::filesystem::path checkedPath() { return Files::checkedTicket(Files::dialogFile, "Native dialog recovery file must not be a symlink.", bounds); }

} // namespace

bool NativeDialogRecoveryTicket::validateFile() { return Files::exists(checkedPath()); }

void NativeDialogRecoveryTicket::write() const {
    Files::writeOnce(
        checkedPath(), bounds, json(),
        [this](const JSONValue& stored) { return fromJSON(stored, "native-dialog.json") == *this; },
        "A previous native dialog requires manual recovery.");
}

void NativeDialogRecoveryTicket::clear() { Files::remove(checkedPath()); }

bool NativeDialogRecoveryTicket::recover(bool manuallyReset) {
    return Files::recover(
        checkedPath(), bounds, manuallyReset,
        [](const JSONValue& stored) -> Files::Receiver {
            const auto ticket = fromJSON(stored, "native-dialog.json");
            return {ticket.target.processID, ticket.target.processStart};
        },
        [](const Files::Receiver&) {
            return "An earlier native dialog interval ended unexpectedly. Manually release/reset its input and inspect "
                   "the dialog, then use recording_native_recover(manually_reset=true). No automatic release, "
                   "activation or cursor restoration was attempted.";
        });
}

NativeDialogRecoveryTicket NativeDialogRecoveryTicket::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    NativeDialogRecoveryTicket ticket;
    ticket.target = NativeDialogIdentity::fromJSON(reader.required("target"), reader.pathOf("target"),
                                                   DateForm::referenceSeconds);
    ticket.sessionID = reader.requiredString("sessionID");
    return ticket;
}

JSONValue NativeDialogRecoveryTicket::json() const {
    RecordWriter writer;
    writer.set("target", target.json(DateForm::referenceSeconds)).set("sessionID", sessionID);
    return writer;
}

} // namespace RecordingKit
