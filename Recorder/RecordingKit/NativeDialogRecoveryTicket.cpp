#include "Recorder/RecordingKit/NativeDialogRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

namespace {

constexpr std::string_view bounds = "Native dialog recovery needs a bounded current-user-owned regular file.";

std::filesystem::path checkedPath() { return Files::checkedTicket(Files::dialogFile, "Native dialog recovery file must not be a symlink.", bounds); }

NativeDialogRecoveryTicket stored(const std::filesystem::path& path) {
    return NativeDialogRecoveryTicket::fromJSON(Files::read(path, bounds), "native-dialog.json");
}

} // namespace

bool NativeDialogRecoveryTicket::validateFile() { return Files::exists(checkedPath()); }

void NativeDialogRecoveryTicket::write() const {
    const auto path = checkedPath();
    if (Files::exists(path)) {
        if (stored(path) == *this)
            return;
        throw RecordingError::interrupted("A previous native dialog requires manual recovery.");
    }
    Files::write(path, json());
}

void NativeDialogRecoveryTicket::clear() { Files::remove(checkedPath()); }

bool NativeDialogRecoveryTicket::recover(bool manuallyReset) {
    const auto path = checkedPath();
    if (!Files::exists(path))
        return false;
    const auto ticket = stored(path);
    if (!manuallyReset && Files::sameReceiver(ticket.target.processID, ticket.target.processStart))
        throw RecordingError::interrupted(
            "An earlier native dialog interval ended unexpectedly. Manually release/reset its input and inspect the "
            "dialog, then use recording_native_recover(manually_reset=true). No automatic release, activation or "
            "cursor restoration was attempted.");
    Files::remove(path);
    return true;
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
