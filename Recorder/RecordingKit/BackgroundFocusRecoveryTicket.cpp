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
    return Files::recover(
        safePath(), "Invalid focus recovery ticket.", manuallyReset,
        [](const JSONValue& stored) -> Files::Receiver {
            const auto ticket = fromJSON(stored, "background-focus.json");
            return {ticket.lease.processID(), ticket.lease.receiverStart()};
        },
        [](const Files::Receiver&) {
            return "A previous synthetic-focus lease is unresolved. Manually reset the target, then "
                   "recording_recover_focus(manually_reset=true). No new take started.";
        });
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
