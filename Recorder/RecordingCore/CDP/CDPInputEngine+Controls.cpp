// The controls the bound page shows, read in one page script under the admission of the
// action or of a read-only inspection, checked again after the reply.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

Task<CDPPageControls> CDPInputEngine::pageControls(CDPReadAdmission admission) {
    auto before = admit(admission);
    co_await std::move(before);
    auto asking = transport_->command("Runtime.evaluate", pageRead(std::string(CDPPageScripts::pageControls), 1000));
    const CDPJSON reply = co_await std::move(asking);
    auto after = admit(admission);
    co_await std::move(after);
    const auto value = pageValue(reply);
    if (!value)
        throw RecordingError::interrupted("The page's controls could not be read.");
    co_return CDPPageControls::parse(*value);
}

} // namespace RecordingCore
