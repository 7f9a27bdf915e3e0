#pragma once
// A bound page played by the test for the page input engine: an 800 × 600 page at one
// point per CSS pixel whose keyboard focus is a text field, with failures, zoom,
// screenshots and notices set by the test, and an engine on it with a virtual clock.
#include "tests/Recorder/CDP/CDPScriptedTransport.h"
#include "tests/Recorder/CDP/CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace WendlorinTests {

inline const std::string address = "http://127.0.0.1:9/form.html";

// A page of 800 × 600 CSS pixels at one point per pixel, whose keyboard focus is a text
// field; commands named in `failing` fail.
struct Page {
    std::shared_ptr<ScriptedTransport::State> state = std::make_shared<ScriptedTransport::State>();
    std::map<std::string, std::string> failing;
    // Fails the presses of the mouse button with this text.
    std::optional<std::string> failingPress;
    double devicePixelRatio = 1;
    std::string screenshot = "iVBORw0KGgpub3RoaW5n"; // the PNG signature and a few bytes
    std::optional<CDPJSON> notices;

    Page() {
        state->handler = [this](const std::string& method, const CDPJSON& params) -> CDPJSON {
            if (const auto found = failing.find(method); found != failing.end())
                throw RecordingError::interrupted(found->second);
            if (failingPress && cdpMember(params, "type") == CDPJSON("mousePressed"))
                throw RecordingError::interrupted(*failingPress);
            const std::string* expression = cdpMember(params, "expression").stringValue();
            if (method == "Page.getFrameTree")
                return readCDPJSON(R"({"frameTree":{"frame":{"id":"MAIN","loaderId":"L1","url":")" + address + R"("}}})");
            if (expression && *expression == CDPInputEngine::metricsExpression)
                return readCDPJSON(R"({"result":{"value":{"width":800,"height":600,"devicePixelRatio":)" +
                                   writeCDPJSON(JSONValue(devicePixelRatio)) + R"(,"scale":1,)"
                                   R"("offsetX":0,"offsetY":0,"url":")" +
                                   address + R"("}}})");
            if (method == "Page.captureScreenshot")
                return JSONValue::object({{"data", screenshot}});
            if (expression && notices && *expression == PageNotices::expression)
                return JSONValue::object({{"result", JSONValue::object({{"value", *notices}})}});
            if (expression && *expression == CDPPageScripts::keyboard())
                return readCDPJSON(R"({"result":{"value":{"focused":true,"editable":true,"secure":false,)"
                                   R"("opaque":false,"path":"HTML:0/BODY:1/INPUT:0"}}})");
            return CDPJSON(JSONObject());
        };
    }

    std::vector<SentCommand> sent(const std::string& method) const {
        std::vector<SentCommand> found;
        for (const auto& command : state->sent)
            if (command.method == method)
                found.push_back(command);
        return found;
    }
};

struct EngineSetup {
    CDPDragMode dragMode = CDPDragMode::pointer;
    bool focusEmulation = false;
    TutorialPacing pacing = TutorialPacing::standard();
};

inline std::unique_ptr<CDPInputEngine> makeEngine(Page& page, VirtualClock& clock, std::vector<JournalEvent>& journal,
                                           const EngineSetup& setup = {}) {
    CDPConfiguration configuration("http://127.0.0.1:9222", "PAGE1", address, {0, 80, 800, 600}, true,
                                   setup.focusEmulation, setup.dragMode, false, std::nullopt, false);
    return std::make_unique<CDPInputEngine>(
        configuration, std::make_unique<ScriptedTransport>(page.state), 100, 50, setup.pacing, [] {},
        [&journal](const JournalEvent& event) { journal.push_back(event); }, clock.now(), [] {}, clock.sleep());
}

inline TutorialPacing straightPacing() {
    return {1, 120, 15, CursorMotionSettings::straightLine(), 0, std::nullopt, std::nullopt};
}

template <class Body>
void onExecutor(Body body) {
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto running = body();
        co_await std::move(running);
    });
}

inline std::vector<std::string> kindsOf(const std::vector<JournalEvent>& journal) {
    std::vector<std::string> kinds;
    for (const auto& event : journal)
        kinds.push_back(event.kind);
    return kinds;
}

} // namespace WendlorinTests
