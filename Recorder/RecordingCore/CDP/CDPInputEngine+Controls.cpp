// The controls the bound page shows, read in one page script under the admission of the
// action or of a read-only inspection, checked again after the reply.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

Task<CDPPageControls> CDPInputEngine::pageControls(CDPReadAdmission admission) {
    const auto admit = [this, admission]() -> Task<void> {
        if (admission == CDPReadAdmission::readOnly) {
            auto gate = requireReadOnlyConnection();
            co_await std::move(gate);
        } else {
            auto gate = requireReady(false);
            co_await std::move(gate);
        }
    };
    auto before = admit();
    co_await std::move(before);
    JSONObject params;
    params.set("expression", JSONValue(CDPPageScripts::pageControls));
    params.set("returnByValue", JSONValue(true));
    params.set("silent", JSONValue(true));
    params.set("userGesture", JSONValue(false));
    params.set("timeout", JSONValue(1000));
    params.set("awaitPromise", JSONValue(false));
    auto asking = transport_->command("Runtime.evaluate", std::move(params));
    const CDPJSON reply = co_await std::move(asking);
    auto after = admit();
    co_await std::move(after);
    const auto value = pageValue(reply);
    if (!value)
        throw RecordingError::interrupted("The page's controls could not be read.");
    co_return CDPPageControls::parse(*value);
}

} // namespace RecordingCore
