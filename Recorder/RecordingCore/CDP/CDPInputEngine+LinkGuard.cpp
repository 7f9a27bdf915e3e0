// The page guard: installed on every page connection the engine drives, so that the
// browser's link-address bubble stays out of the film, and removed from it again.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

namespace RecordingCore {

Task<void> CDPInputEngine::installLinkGuard(CDPTransport& on) {
    if (!on.isConnected())
        co_return;
    std::optional<std::string> problem;
    try {
        JSONObject params;
        params.set("source", JSONValue(std::string(CDPPageScripts::pageGuard)));
        auto adding = on.command("Page.addScriptToEvaluateOnNewDocument", std::move(params));
        const CDPJSON added = co_await std::move(adding);
        if (const std::string* identifier = cdpMember(added, "identifier").stringValue())
            linkGuardScripts_[&on] = *identifier;
        JSONObject evaluation;
        evaluation.set("expression", JSONValue(std::string(CDPPageScripts::pageGuard)));
        evaluation.set("returnByValue", JSONValue(true));
        auto running = on.command("Runtime.evaluate", std::move(evaluation));
        co_await std::move(running);
    } catch (const TaskCancelled&) {
        co_return;
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (problem)
        emit("session.cdp-link-guard-unavailable", std::nullopt,
             "Chrome's link address may show at the bottom left of the page: " + *problem);
}

Task<void> CDPInputEngine::removeLinkGuard(CDPTransport& from) {
    std::optional<std::string> identifier;
    if (const auto found = linkGuardScripts_.find(&from); found != linkGuardScripts_.end()) {
        identifier = found->second;
        linkGuardScripts_.erase(found);
    }
    if (!from.isConnected())
        co_return;
    try {
        if (identifier) {
            JSONObject params;
            params.set("identifier", JSONValue(*identifier));
            auto removing = from.command("Page.removeScriptToEvaluateOnNewDocument", std::move(params));
            co_await std::move(removing);
        }
    } catch (const std::exception&) {
        // The page keeps a guard that does nothing harmful; closing goes on.
    }
    try {
        JSONObject evaluation;
        evaluation.set("expression", JSONValue(std::string(CDPPageScripts::pageGuardStop)));
        evaluation.set("returnByValue", JSONValue(true));
        auto stopping = from.command("Runtime.evaluate", std::move(evaluation));
        co_await std::move(stopping);
    } catch (const std::exception&) {
    }
}

} // namespace RecordingCore
