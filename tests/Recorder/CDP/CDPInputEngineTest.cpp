// The page input engine on a page played by the test: binding and releasing the page,
// the readiness gate, the metrics check, the event drain and the status record.
#include "CDPScriptedTransport.h"
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const std::string pageAddress = "http://127.0.0.1:9/page.html";

// A page of 800 × 600 CSS pixels shown at one point per pixel.
struct ScriptedPage {
    std::shared_ptr<ScriptedTransport::State> state = std::make_shared<ScriptedTransport::State>();
    std::string url = pageAddress;
    std::optional<std::string> fragment;
    double width = 800;
    double height = 600;
    std::optional<double> devicePixelRatio = 2;
    // Fails these methods with the given text.
    std::map<std::string, std::string> failing;

    ScriptedPage() {
        state->handler = [this](const std::string& method, const CDPJSON& params) -> CDPJSON {
            if (const auto found = failing.find(method); found != failing.end())
                throw RecordingError::interrupted(found->second);
            if (method == "Page.getFrameTree") {
                JSONObject frame;
                frame.set("id", JSONValue("MAIN"));
                frame.set("loaderId", JSONValue("L1"));
                frame.set("url", JSONValue(url));
                if (fragment)
                    frame.set("urlFragment", JSONValue(*fragment));
                return JSONValue::object({{"frameTree", JSONValue::object({{"frame", JSONValue(frame)}})}});
            }
            if (method == "Runtime.evaluate" &&
                *cdpMember(params, "expression").stringValue() == CDPInputEngine::metricsExpression)
                return JSONValue::object({{"result", JSONValue::object({{"value", metrics()}})}});
            if (method == "Page.addScriptToEvaluateOnNewDocument")
                return JSONValue::object({{"identifier", JSONValue("G1")}});
            return JSONValue(JSONObject());
        };
    }

    JSONValue metrics() const {
        JSONObject values;
        values.set("width", JSONValue(width));
        values.set("height", JSONValue(height));
        if (devicePixelRatio)
            values.set("devicePixelRatio", JSONValue(*devicePixelRatio));
        values.set("scale", JSONValue(1));
        values.set("offsetX", JSONValue(0));
        values.set("offsetY", JSONValue(0));
        values.set("url", JSONValue(url + fragment.value_or("")));
        return JSONValue(values);
    }

    void queue(std::string method, const std::string& params) {
        state->events.push_back({std::move(method), readCDPJSON(params)});
    }
};

struct EngineSetup {
    bool focusEmulation = true;
    CDPDragMode dragMode = CDPDragMode::pointer;
    bool appEvents = false;
    std::string expectedURL = pageAddress;
    CoordinateRect viewport{0, 80, 800, 600};
};

std::unique_ptr<CDPInputEngine> makeEngine(ScriptedPage& page, std::vector<JournalEvent>& journal,
                                           const EngineSetup& setup = {}) {
    CDPConfiguration configuration("http://127.0.0.1:9222", "PAGE1", setup.expectedURL, setup.viewport, true,
                                   setup.focusEmulation, setup.dragMode, setup.appEvents, std::nullopt, false);
    return std::make_unique<CDPInputEngine>(
        configuration, std::make_unique<ScriptedTransport>(page.state), 100, 50, TutorialPacing::standard(), [] {},
        [&journal](const JournalEvent& event) { journal.push_back(event); }, [] { return std::int64_t{42}; }, [] {},
        [](std::int64_t) -> Task<void> { co_return; });
}

std::vector<std::string> kindsOf(const std::vector<JournalEvent>& journal) {
    std::vector<std::string> kinds;
    for (const auto& event : journal)
        kinds.push_back(event.kind);
    return kinds;
}

CDPPageChange pageChange(std::string from, std::string to, bool loaded, std::int64_t waited) {
    CDPPageChange change;
    change.from = std::move(from);
    change.to = std::move(to);
    change.loaded = loaded;
    change.waitedMilliseconds = waited;
    return change;
}

const std::string busy = "Another call of this session (a start, prepare, stop, inspection or action) is still running. Wait for its result, then try again.";

template <class Body>
auto onExecutor(Body body) {
    RecorderExecutor executor;
    return executor.run({}, [&](TaskContext&) { return body(); });
}

TEST(CDPInputEngine, BindsThePageAndUndoesEverySettingWhenClosed) {
    ScriptedPage page;
    std::vector<JournalEvent> journal;
    EngineSetup setup;
    setup.dragMode = CDPDragMode::html5;
    setup.appEvents = true;
    auto engine = makeEngine(page, journal, setup);
    EXPECT_EQ(engine->position(), (CursorPoint{500, 430}));
    EXPECT_EQ(engine->status().state, "closed");

    const auto closed = onExecutor([&]() -> Task<std::optional<std::string>> {
        auto opening = engine->open();
        co_await std::move(opening);
        EXPECT_EQ(engine->status().state, "ready");
        auto again = failureIn(engine->open());
        EXPECT_EQ(co_await std::move(again), busy);
        auto closing = engine->close();
        co_return co_await std::move(closing);
    });
    EXPECT_EQ(closed, std::nullopt);
    EXPECT_EQ(methodsOf(page.state->sent),
              (std::vector<std::string>{"Page.enable", "Page.getFrameTree", "Runtime.evaluate",
                                        "Emulation.setFocusEmulationEnabled", "Input.setInterceptDrags",
                                        "Runtime.addBinding", "Runtime.addBinding", "Runtime.evaluate",
                                        "Page.addScriptToEvaluateOnNewDocument", "Runtime.evaluate",
                                        "Input.setInterceptDrags", "Emulation.setFocusEmulationEnabled",
                                        "Page.removeScriptToEvaluateOnNewDocument", "Runtime.evaluate",
                                        "Runtime.removeBinding", "Runtime.removeBinding"}));
    EXPECT_EQ(page.state->observedFrames, std::vector<std::string>{"MAIN"});
    EXPECT_EQ(*cdpMember(page.state->sent[12].params, "identifier").stringValue(), "G1");
    EXPECT_EQ(*cdpMember(page.state->sent[13].params, "expression").stringValue(), CDPPageScripts::pageGuardStop);
    ASSERT_EQ(kindsOf(journal), std::vector<std::string>{"cdp.connected"});
    EXPECT_EQ(journal[0].modifiers, std::optional<std::uint64_t>(0));
    EXPECT_EQ(journal[0].inputRoute, std::optional<std::string>("cdp"));
    EXPECT_EQ(journal[0].sourceNanoseconds, 42);

    const auto status = engine->status();
    EXPECT_EQ(status.state, "closed");
    EXPECT_FALSE(status.setupEffectsPossible);
    EXPECT_EQ(status.appEvents, CDPAppEventsState::installed);
    ASSERT_TRUE(status.mapping);
    EXPECT_EQ(status.mapping->globalViewport, (CoordinateRect{100, 130, 800, 600}));
    EXPECT_EQ(engine->devicePixelRatio(), std::optional<double>(2));
    ASSERT_TRUE(status.bridge);
    EXPECT_FALSE(status.bridge->present);
    // A fresh take's status leaves the page-move fields out.
    const CDPJSON written = status.json();
    for (const char* key : {"url", "pageLoads", "firstTargetID", "tabChanges", "failure"})
        EXPECT_TRUE(cdpMember(written, key).isNull()) << key;
    EXPECT_EQ(CDPSessionStatus::fromJSON(written, "status"), status);
}

TEST(CDPInputEngine, RefusesToBindAnotherDocumentOrViewport) {
    struct Case {
        std::string name;
        std::function<void(ScriptedPage&, EngineSetup&)> change;
        std::string message;
    };
    const std::string changed = "The selected CDP document changed since discovery. No input was sent.";
    const std::string geometry =
        "CDP viewport dimensions do not match the supplied page rectangle. Verify toolbar offsets and browser zoom.";
    const std::vector<Case> cases = {
        {"another address", [](ScriptedPage& p, EngineSetup&) { p.url += "?x"; }, changed},
        {"a fragment not expected", [](ScriptedPage& p, EngineSetup&) { p.fragment = "#top"; }, changed},
        {"the expected fragment",
         [](ScriptedPage& p, EngineSetup& s) {
             p.fragment = "#top";
             s.expectedURL = pageAddress + "#top";
         },
         "(no failure)"},
        {"width 15",
         [](ScriptedPage& p, EngineSetup& s) {
             p.width = 15;
             p.height = 15;
             s.viewport = {0, 0, 30, 30};
         },
         geometry},
        {"width 16",
         [](ScriptedPage& p, EngineSetup& s) {
             p.width = 16;
             p.height = 16;
             s.viewport = {0, 0, 32, 32};
         },
         "(no failure)"},
        {"width 32769",
         [](ScriptedPage& p, EngineSetup& s) {
             p.width = 32769;
             p.height = 32769;
             s.viewport = {0, 0, 16384.5, 16384.5};
         },
         geometry},
        {"axes just under 0.02 apart",
         [](ScriptedPage& p, EngineSetup& s) {
             p.width = 800;
             p.height = 500;
             s.viewport = {0, 0, 800, 509.999};
         },
         "(no failure)"},
        {"axes 0.05 apart", [](ScriptedPage&, EngineSetup& s) { s.viewport = {0, 0, 800, 630}; }, geometry},
        {"no width", [](ScriptedPage& p, EngineSetup&) { p.width = std::nan(""); }, geometry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPage page;
        EngineSetup setup;
        c.change(page, setup);
        std::vector<JournalEvent> journal;
        auto engine = makeEngine(page, journal, setup);
        const auto message = onExecutor([&]() -> Task<std::string> { return failureIn(engine->open()); });
        EXPECT_EQ(message, c.message);
        if (c.message != "(no failure)") {
            EXPECT_EQ(engine->failure(), std::optional<std::string>(c.message));
            EXPECT_EQ(engine->status().state, "suspended");
            EXPECT_FALSE(page.state->connected);
            const auto again = onExecutor([&]() -> Task<std::string> { return failureIn(engine->open()); });
            EXPECT_EQ(again, busy);
        }
    }
}

TEST(CDPInputEngine, AppEventBindingsThatCannotBeAddedLeaveANote) {
    for (const bool legacyOnly : {false, true}) {
        SCOPED_TRACE(legacyOnly ? "the legacy binding fails" : "the first binding fails");
        ScriptedPage page;
        int bindings = 0;
        auto base = page.state->handler;
        page.state->handler = [&](const std::string& method, const CDPJSON& params) -> CDPJSON {
            if (method == "Runtime.addBinding" && (++bindings == 2 || !legacyOnly))
                throw RecordingError::interrupted("No such domain.");
            return base(method, params);
        };
        EngineSetup setup;
        setup.appEvents = true;
        std::vector<JournalEvent> journal;
        auto engine = makeEngine(page, journal, setup);
        onExecutor([&]() -> Task<void> { return engine->open(); });
        EXPECT_EQ(engine->appEvents(), legacyOnly ? CDPAppEventsState::installed : CDPAppEventsState::unavailable);
        const std::string note = legacyOnly ? "Legacy app-event binding unavailable: No such domain."
                                            : "App events unavailable: No such domain.";
        EXPECT_EQ(engine->appEventsFailure(), std::optional<std::string>(note));
        ASSERT_EQ(kindsOf(journal), (std::vector<std::string>{"session.cdp-app-events-unavailable", "cdp.connected"}));
        EXPECT_EQ(journal[0].details, std::optional<std::string>(note));
    }
}

TEST(CDPInputEngine, ClosingReportsWhatCouldNotBeUndone) {
    {
        SCOPED_TRACE("drag interception stays on");
        ScriptedPage page;
        EngineSetup setup;
        setup.dragMode = CDPDragMode::html5;
        std::vector<JournalEvent> journal;
        auto engine = makeEngine(page, journal, setup);
        const auto result = onExecutor([&]() -> Task<std::optional<std::string>> {
            auto opening = engine->open();
            co_await std::move(opening);
            page.failing["Input.setInterceptDrags"] = "Not allowed.";
            auto closing = engine->close();
            co_return co_await std::move(closing);
        });
        EXPECT_EQ(result, std::optional<std::string>("CDP emulation cleanup unconfirmed: Not allowed."));
        // The focus step is skipped, so focus emulation still counts as set.
        EXPECT_TRUE(engine->status().setupEffectsPossible);
        EXPECT_TRUE(engine->focusEmulationAcknowledged());
    }
    {
        SCOPED_TRACE("the connection is gone");
        ScriptedPage page;
        std::vector<JournalEvent> journal;
        auto engine = makeEngine(page, journal);
        const auto result = onExecutor([&]() -> Task<std::optional<std::string>> {
            auto opening = engine->open();
            co_await std::move(opening);
            page.state->connected = false;
            const auto before = page.state->sent.size();
            auto closing = engine->close();
            auto text = co_await std::move(closing);
            EXPECT_EQ(page.state->sent.size(), before);
            co_return text;
        });
        EXPECT_EQ(result, std::optional<std::string>("CDP disconnected before emulation cleanup could be confirmed."));
    }
}

TEST(CDPInputEngine, MetricsMustStillDescribeTheBoundPage) {
    struct Case {
        std::string name;
        std::function<void(JSONObject&)> change;
        std::string message;
    };
    const std::string metadata = "CDP target URL or viewport metadata changed. Rebind the document.";
    const std::string zoom = "CDP zoom or display scale changed. Prepare a new take.";
    const std::string viewport =
        "CDP viewport/zoom changed or pinch zoom is active. Stop and rebind instead of reusing stale coordinates.";
    const std::vector<Case> cases = {
        {"unchanged", [](JSONObject&) {}, "(no failure)"},
        {"another address", [](JSONObject& m) { m.set("url", JSONValue("http://127.0.0.1:9/other")); }, metadata},
        {"no scale", [](JSONObject& m) { m.remove("scale"); }, metadata},
        {"a device pixel ratio where there was none", [](JSONObject& m) { m.set("devicePixelRatio", JSONValue(1)); },
         zoom},
        {"width 0.4 off", [](JSONObject& m) { m.set("width", JSONValue(800.4)); }, "(no failure)"},
        {"width 0.5 off", [](JSONObject& m) { m.set("width", JSONValue(800.5)); }, viewport},
        {"pinch zoom", [](JSONObject& m) { m.set("scale", JSONValue(1.5)); }, viewport},
        {"visual offset", [](JSONObject& m) { m.set("offsetY", JSONValue(0.01)); }, viewport},
    };
    ScriptedPage page;
    page.devicePixelRatio.reset();
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, journal);
    onExecutor([&]() -> Task<void> { return engine->open(); });
    EXPECT_EQ(engine->devicePixelRatio(), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSONObject metrics = *page.metrics().objectValue();
        c.change(metrics);
        EXPECT_EQ(failureOf([&] { engine->validateMetrics(JSONValue(metrics)); }), c.message);
    }
}

TEST(CDPInputEngine, EventDrainTurnsPageEventsIntoState) {
    ScriptedPage page;
    EngineSetup setup;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, journal, setup);
    onExecutor([&]() -> Task<void> { return engine->open(); });

    // Events of other frames and repeats of the bound document change nothing.
    page.queue("Page.frameNavigated", R"({"frame":{"id":"CHILD","loaderId":"L9","url":"http://x/child"}})");
    page.queue("Page.frameNavigated", R"({"frame":{"id":"MAIN","loaderId":"L1","url":"http://x/same"}})");
    page.queue("Page.windowOpen", R"({"url":"http://x/popup","userGesture":false})");
    page.queue("Page.frameRequestedNavigation", R"({"frameId":"MAIN","disposition":"currentTab","url":"http://x/"})");
    page.queue("Page.navigatedWithinDocument", R"({"frameId":"MAIN","url":")" + pageAddress + R"("})");
    engine->checkEvents();
    EXPECT_EQ(engine->pageLoad(), std::nullopt);
    EXPECT_TRUE(journal.size() == 1);

    // A same-document move changes the bound address and is journalled.
    page.queue("Page.navigatedWithinDocument", R"({"frameId":"MAIN","url":"http://127.0.0.1:9/page.html#two"})");
    engine->checkEvents();
    EXPECT_EQ(engine->boundURL(), "http://127.0.0.1:9/page.html#two");
    ASSERT_EQ(journal.back().kind, "cdp.url-changed");
    EXPECT_EQ(journal.back().details,
              std::optional<std::string>("The page changed its address within the same document, from " + pageAddress +
                                         " to http://127.0.0.1:9/page.html#two. Input continues on the same page."));

    // Two navigations before adoption: the first from, the last to.
    page.queue("Page.frameNavigated", R"({"frame":{"id":"MAIN","loaderId":"L2","url":"http://x/a"}})");
    page.queue("Page.frameStoppedLoading", R"({"frameId":"MAIN"})");
    page.queue("Page.frameNavigated",
               R"({"frame":{"id":"MAIN","loaderId":"L3","url":"http://x/b","urlFragment":"#f"}})");
    engine->checkEvents();
    EXPECT_EQ(engine->pageLoad(),
              (CDPPendingPageLoad{"http://127.0.0.1:9/page.html#two", "http://x/b#f", "L3", false}));
    page.queue("Page.navigatedWithinDocument", R"({"frameId":"MAIN","url":"http://x/b#g"})");
    page.queue("Page.loadEventFired", "{}");
    engine->checkEvents();
    EXPECT_EQ(engine->pageLoad()->to, "http://x/b#g");
    EXPECT_TRUE(engine->pageLoad()->finished);
    EXPECT_TRUE(engine->pageMoved());

    // The gate of new input refuses with the page change; clean-up input passes.
    const auto refusal = onExecutor([&]() -> Task<std::string> {
        try {
            auto ready = engine->requireReady(false);
            co_await std::move(ready);
        } catch (const CDPPageLoaded& loaded) {
            co_return loaded.errorDescription();
        }
        co_return "(no failure)";
    });
    EXPECT_EQ(refusal, "The page loaded a new document (http://x/b#g) before this action's input was complete. What "
                       "was still to come was not sent, so nothing aimed at the old page reached the new one. Look at "
                       "the page before going on.");
    EXPECT_EQ(onExecutor([&]() -> Task<std::string> { return failureIn(engine->requireReady(true)); }), "(no failure)");

    // A new tab without following ends the take's input.
    page.queue("Page.windowOpen", R"({"url":"http://x/popup","userGesture":true})");
    EXPECT_EQ(failureOf([&] { engine->checkEvents(); }),
              "The page opened a new tab or window (http://x/popup). A take stays on its first tab, so input stops "
              "here; the footage so far is kept. Stop the take (it can be imported). To show that page, close the new "
              "tab, open its address in the first tab, and prepare and start a new take there.");
    EXPECT_EQ(engine->status().state, "suspended");
    // A recorded failure fails every later drain.
    EXPECT_EQ(failureOf([&] { engine->checkEvents(); }), *engine->failure());
}

TEST(CDPInputEngine, EventDrainFailures) {
    struct Case {
        std::string method;
        std::string params;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Inspector.detached", "{}", "CDP target detached or crashed. Start a new bound session."},
        {"Inspector.targetCrashed", "{}", "CDP target detached or crashed. Start a new bound session."},
        {"Page.javascriptDialogOpening", R"({"type":"alert"})",
         "A JavaScript dialog opened. Resolve it manually; CDP does not auto-dismiss dialogs."},
        {"Input.dragIntercepted", R"({"data":{"items":[],"dragOperationsMask":1}})",
         "Unexpected CDP drag interception. No fabricated drag data will be sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        ScriptedPage page;
        std::vector<JournalEvent> journal;
        auto engine = makeEngine(page, journal);
        onExecutor([&]() -> Task<void> { return engine->open(); });
        page.queue(c.method, c.params);
        EXPECT_EQ(onExecutor([&]() -> Task<std::string> { return failureIn(engine->prepareAction()); }), c.message);
        EXPECT_EQ(engine->status().failure, std::optional<std::string>(c.message));
    }
}

TEST(CDPInputEngine, PageChangesInWords) {
    CDPPageChange first = pageChange("http://a/1", "http://a/2", false, 300);
    first.inputCutShort = true;
    CDPPageChange second = pageChange("http://a/2", "http://a/3", true, 200);
    second.note = "Still loading.";
    const auto merged = first.merged(second);
    CDPPageChange expected = pageChange("http://a/1", "http://a/3", true, 500);
    expected.inputCutShort = true;
    expected.note = "Still loading.";
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(CDPPageChange::fromJSON(merged.json(), "change"), merged);
    EXPECT_EQ(CDPInputEngine::pageLoadedDetails(merged),
              R"({"from":"http://a/1","inputCutShort":true,"loaded":true,"note":"Still loading.","to":"http://a/3","waitedMilliseconds":500})");

    CDPPageChange again = pageChange("http://a/1", "http://a/1", true, 0);
    again.note = "A note.";
    EXPECT_EQ(again.sentence(), "The page loaded again (http://a/1). The take follows it; pictures, coordinates and "
                                "located elements from before the load no longer apply. A note.");
    CDPPageChange closed = pageChange("http://a/9", "http://a/1", true, 0);
    closed.tab = CDPTabChange::closed;
    EXPECT_EQ(closed.sentence(), "The tab was closed. The take is back on the tab it came from (http://a/1); pictures, "
                                 "coordinates and located elements from before no longer apply.");

    EXPECT_EQ(CDPPageLoaded("http://a/1", CDPTabChange::closed).errorDescription().rfind("The tab the take was on "
                                                                                        "closed before",
                                                                                        0),
              0u);
    EXPECT_EQ(CDPPageLoaded("").errorDescription().rfind("The page loaded a new document before this", 0), 0u);

    EXPECT_EQ(CDPInputEngine::zoomChangedMessage("http://a/", 2, 1.25).substr(0, 103),
              "The new page (http://a/) shows at another zoom or display scale than the take (device pixel ratio 2.0, ");
    EXPECT_NE(CDPInputEngine::zoomChangedMessage("http://a/", std::nullopt, 1.2345).find(
                  "(device pixel ratio unknown, the take's is 1.235)"),
              std::string::npos);

    // Addresses a page sets can be huge: texts and journal details show 2,048 characters.
    const std::string huge = "http://a/" + std::string(100'000, 'x');
    const std::string shown = shownAddress(huge);
    EXPECT_EQ(shown, huge.substr(0, 2048) + "\u2026");
    EXPECT_EQ(shownAddress(huge.substr(0, 2048)), huge.substr(0, 2048));
    const std::string details = CDPInputEngine::pageLoadedDetails(pageChange(huge, huge, true, 0));
    EXPECT_LT(details.size(), 5000u);
    EXPECT_LT(CDPInputEngine::newTabMessage(huge).size(), 2500u);
}

} // namespace

namespace {

TEST(CDPInputEngine, APageLoadArrivingMidLocateRefusesTheAnswer) {
    ScriptedPage page;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, journal);
    onExecutor([&]() -> Task<void> { return engine->open(); });
    auto base = page.state->handler;
    page.state->handler = [&](const std::string& method, const CDPJSON& params) -> CDPJSON {
        if (method == "Runtime.evaluate" &&
            cdpMember(params, "expression").stringValue()->rfind("(function bramelBridgeLocate", 0) == 0) {
            page.queue("Page.frameNavigated", R"({"frame":{"id":"MAIN","loaderId":"L7","url":"http://x/next"}})");
            return readCDPJSON(R"({"result":{"type":"object","value":{"found":true,"visible":true,"occluded":false}}})");
        }
        return base(method, params);
    };
    const CDPDOMQuery query(CDPDOMQuery::Kind::selector, "#a");
    const auto readOnly = onExecutor([&]() -> Task<std::string> {
        return failureIn(engine->locate(query, CDPReadAdmission::readOnly));
    });
    EXPECT_EQ(readOnly, "The page loaded a new document (http://x/next). Look at the page again (recording_observe) "
                        "before locating elements on it.");
    const auto action = onExecutor([&]() -> Task<std::string> {
        try {
            auto locating = engine->locate(query, CDPReadAdmission::action);
            co_await std::move(locating);
        } catch (const CDPPageLoaded& loaded) {
            co_return loaded.errorDescription();
        }
        co_return "(no failure)";
    });
    EXPECT_EQ(action.substr(0, 47), "The page loaded a new document (http://x/next) ");
    // A query too large for the page is refused before the connection is looked at.
    page.state->connected = false;
    const CDPJSON huge = JSONValue::object({{"selector", JSONValue(std::string(4100, 'a'))}});
    EXPECT_EQ(onExecutor([&]() -> Task<std::string> {
                  return failureIn(engine->evaluateLocate(huge, CDPReadAdmission::readOnly));
              }),
              "DOM query is too large.");
    EXPECT_EQ(onExecutor([&]() -> Task<std::string> { return failureIn(engine->locate(query, CDPReadAdmission::readOnly)); }),
              "CDP disconnected. No reconnect/retry or native fallback is permitted.");
}

} // namespace
