#include "Recorder/RecordingKit/BackgroundFocusRecoveryTicket.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecoveryTicketFiles.h"

namespace RecordingKit {

using namespace RecordingCore;
namespace Files = RecoveryTicketFiles;

std::filesystem::path BackgroundFocusRecoveryTicket::safePath() {
    return Files::checkedTicket(Files::focusFile, "Focus recovery ticket must not be a symlink.", std::nullopt);
}

void BackgroundFocusRecoveryTicket::write() const { Files::write(safePath(), json()); }

void BackgroundFocusRecoveryTicket::clear() { Files::remove(safePath()); }

bool BackgroundFocusRecoveryTicket::recover(bool manuallyReset) {
    const auto path = safePath();
    if (!Files::exists(path))
        return false;
    const char* const bounds = "Invalid focus recovery ticket.";
    Files::checkBounds(path, bounds);
    const auto ticket = fromJSON(Files::read(path, bounds), "background-focus.json");
    if (!manuallyReset && Files::sameReceiver(ticket.lease.processID(), ticket.lease.receiverStart()))
        throw RecordingError::interrupted(
            "A previous synthetic-focus lease is unresolved. Manually reset the target, then "
            "recording_recover_focus(manually_reset=true). No new take started.");
    Files::remove(path);
    return true;
}

BackgroundFocusRecoveryTicket BackgroundFocusRecoveryTicket::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {BackgroundFocusLease::fromJSON(reader.required("lease"), reader.pathOf("lease"), DateForm::referenceSeconds)};
}

JSONValue BackgroundFocusRecoveryTicket::json() const {
    RecordWriter writer;
    writer.set("lease", lease.json(DateForm::referenceSeconds));
    return writer;
}

} // namespace RecordingKit
