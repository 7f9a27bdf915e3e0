// The debugging connection against a real headless Chromium showing local pages: target
// discovery and selection, the page bridge, app events through the binding, intercepted
// drag data, and the owner check of the debugging port.
#include "CDPTestSupport.h"

#include "Recorder/RecordingCore/CDP/CDPAppEventLog.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPDiscovery.h"
#include "Recorder/RecordingCore/CDP/CDPDragPayload.h"
#include "Recorder/RecordingCore/CDP/CDPEndpointOwner.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

// Sends a command and waits for it; the awaitable is named, since GCC 12 can destroy a
// temporary of a co_await expression twice.
#define SEND(...)                                                                                                      \
    do {                                                                                                               \
        auto sent_ = send(__VA_ARGS__);                                                                                \
        co_await std::move(sent_);                                                                                     \
    } while (false)

const char* bridgePage = R"HTML(<!doctype html>
<html><head><title>Bridge fixture</title>
<script>
window.bramelBridge = {
  protocol: 1,
  app: { id: "org.example.notes", name: "  Notes  ", version: "2.1" },
  targetAttribute: "data-testid",
  surfaces: [{ id: "editor", description: "The editor", frame: "iframe#editor" }, { id: "Bad" }],
  events: [{ type: "note.saved", description: "A note was saved", wait: 2000, marker: true },
           { type: "note.opened", startedBy: "note.saved" }],
  locate: function () { return null; },
  state: function () { return { notes: 3, title: "Inbox" }; },
  get reset() { throw new Error("no reset"); }
};
</script></head>
<body style="margin:0">
<div id="source" draggable="true" style="position:absolute;left:20px;top:20px;width:120px;height:60px;background:#48c">Drag me</div>
<div id="sink" style="position:absolute;left:300px;top:20px;width:120px;height:60px;background:#c84">Drop here</div>
<script>
document.getElementById("source").addEventListener("dragstart", function (event) {
  event.dataTransfer.setData("text/plain", "a note");
  event.dataTransfer.setData("text/uri-list", "https://example.org/notes/1");
});
</script>
</body></html>)HTML";

const char* legacyPage = R"HTML(<!doctype html><html><head><title>Legacy</title>
<script>window.fernhale = { tutorial: {} };</script></head><body>Legacy page</body></html>)HTML";

class CDPChromium : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pages_ = new RecordingHTTPServer([](const http::request<http::string_body>& request) {
            if (request.target() == "/legacy.html")
                return makeResponse(http::status::ok, legacyPage, "text/html");
            return makeResponse(http::status::ok, bridgePage, "text/html");
        });
        RecordingDesktopOptions options;
        options.chromium = bridgeURL();
        options.headlessChromium = true;
        desktop_ = new RecordingDesktop(options);
    }
    static void TearDownTestSuite() {
        delete desktop_;
        delete pages_;
    }

    static std::string bridgeURL() { return pages_->url("/bridge.html"); }
    static std::string endpointText() { return "http://127.0.0.1:" + std::to_string(desktop_->devtoolsPort()); }

    // The page showing the bridge fixture.
    static Task<CDPTarget> bridgeTarget() {
        auto listing = CDPDiscovery::targets(endpointText());
        const auto targets = co_await std::move(listing);
        for (const auto& target : targets)
            if (target.url == bridgeURL())
                co_return CDPEndpoint(endpointText()).select(targets, target.id, bridgeURL());
        throw std::runtime_error("Chromium does not list the fixture page");
    }

    static Task<CDPJSON> send(CDPTransport& transport, std::string method, std::string params = "{}") {
        auto sent = transport.command(std::move(method), *readCDPJSON(params).objectValue());
        co_return co_await std::move(sent);
    }

    // Waits until the fixture page has loaded: Chromium reports its debugging port before
    // the first page is done, and a document that is still loading is replaced.
    static Task<bool> fixtureLoaded(CDPTransport& transport) {
        for (int attempt = 0; attempt < 400; ++attempt) {
            auto asking = CDPBridgeProbe::evaluate(
                transport, "document.readyState === 'complete' && document.getElementById('sink') !== null", "Loading");
            const CDPJSON loaded = co_await std::move(asking);
            if (loaded == CDPJSON(true))
                co_return true;
            co_await sleepFor(std::chrono::milliseconds(50));
        }
        co_return false;
    }

    static RecordingHTTPServer* pages_;
    static RecordingDesktop* desktop_;
};

RecordingHTTPServer* CDPChromium::pages_ = nullptr;
RecordingDesktop* CDPChromium::desktop_ = nullptr;

TEST_F(CDPChromium, DiscoveryKeepsPagesAndSelectionIsExact) {
    ASSERT_GT(desktop_->devtoolsPort(), 0);
    // Chromium also lists its own interface; discovery keeps only pages.
    asio::io_context context;
    beast::tcp_stream stream(context);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(desktop_->devtoolsPort())));
    http::request<http::empty_body> request(http::verb::get, "/json/list", 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(desktop_->devtoolsPort()));
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::string_body> raw;
    http::read(stream, buffer, raw);
    std::set<std::string> listedTypes;
    const CDPJSON listed = readCDPJSON(raw.body());
    for (const auto& entry : *listed.arrayValue())
        listedTypes.insert(*cdpMember(entry, "type").stringValue());
    EXPECT_TRUE(listedTypes.count("browser_ui")) << raw.body();

    RecorderExecutor executor;
    const auto targets = executor.run({}, [&](TaskContext&) -> Task<std::vector<CDPTarget>> {
        auto listing = CDPDiscovery::targets(endpointText());
        co_return co_await std::move(listing);
    });
    ASSERT_FALSE(targets.empty());
    for (const auto& target : targets)
        EXPECT_EQ(target.type, "page");
    const auto page = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.url == bridgeURL(); });
    ASSERT_NE(page, targets.end());
    const CDPEndpoint endpoint(endpointText());
    EXPECT_EQ(endpoint.select(targets, page->id, bridgeURL()), *page);
    try {
        endpoint.select(targets, page->id, bridgeURL() + "#top");
        ADD_FAILURE() << "selected a page at another address";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(),
                  "CDP requires one exact page target_id with the expected_url. List targets again; no automatic tab "
                  "selection.");
    }
}

TEST_F(CDPChromium, AppEventsAndTheBridgeReachTheRecorder) {
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        auto finding = bridgeTarget();
        const CDPTarget page = co_await std::move(finding);
        CDPWebSocketTransport transport(on, CDPEndpoint(endpointText()), page, 5000);
        CO_ASSERT_TRUE(co_await fixtureLoaded(transport));
        std::vector<CDPBindingCall> calls;
        CDPAppEventLog log;
        transport.setBindingHandler([&](const CDPBindingCall& call) {
            calls.push_back(call);
            log.admit(call);
        });
        SEND(transport, "Runtime.enable");
        SEND(transport, "Runtime.addBinding", R"({"name":"__bramelBridgeEmit"})");
        auto emitted = CDPBridgeProbe::evaluate(
            transport,
            R"(window.__bramelBridgeEmit(JSON.stringify({v: 1, type: "note.saved", seq: 1, label: " Saved ", detail: {z: 1, a: 2}, target: {ui_id: "save"}})))",
            "Emitting");
        co_await std::move(emitted);
        EXPECT_TRUE(co_await eventually([&] { return !calls.empty(); }));
        CO_ASSERT_TRUE(calls.size() == 1u);
        EXPECT_EQ(calls[0].name(), "__bramelBridgeEmit");
        CO_ASSERT_TRUE(calls[0].executionContextId());
        // The context the call names is the page's own: scripts run in it.
        auto inContext = send(transport, "Runtime.evaluate",
                              R"({"expression":"document.title","returnByValue":true,"contextId":)" +
                                  std::to_string(*calls[0].executionContextId()) + "}");
        const CDPJSON titleReply = co_await std::move(inContext);
        EXPECT_EQ(cdpMember(cdpMember(titleReply, "result"), "value"), CDPJSON("Bridge fixture"));
        CO_ASSERT_TRUE(log.events().size() == 1u);
        const CDPAppEvent& event = log.events()[0];
        EXPECT_EQ(event.type, "note.saved");
        EXPECT_EQ(event.detail, R"({"a":2,"z":1})");
        EXPECT_EQ(event.label, "Saved");
        EXPECT_EQ(event.target, (CDPAppEventTarget{"save", std::nullopt, std::nullopt}));
        EXPECT_EQ(event.executionContextId, calls[0].executionContextId());
        EXPECT_EQ(log.counters().at("admitted"), 1u);
        EXPECT_EQ(transport.droppedBindingCalls(), 0u);

        auto describing = CDPBridgeProbe::describe(transport);
        const CDPBridgeDescriptor bridge = co_await std::move(describing);
        EXPECT_EQ(writeCDPJSON(bridge.json()),
                  R"({"present":true,"legacyFernhale":false,"protocolVersion":1,)"
                  R"("app":{"id":"org.example.notes","name":"Notes","version":"2.1"},"targetAttribute":"data-testid",)"
                  R"("surfaces":[{"id":"editor","description":"The editor","frame":"iframe#editor"}],)"
                  R"("events":[{"type":"note.saved","description":"A note was saved","wait":2000,"marker":true},)"
                  R"({"type":"note.opened","startedBy":"note.saved"}],"functions":["locate","state"],)"
                  R"("problems":["surfaces[1].id must match ^[a-z][a-z0-9_-]{0,31}$"]})");
        auto asking = CDPBridgeProbe::state(transport);
        const CDPBridgeState state = co_await std::move(asking);
        EXPECT_EQ(state, (CDPBridgeState{true, readCDPJSON(R"({"notes":3,"title":"Inbox"})"), std::nullopt}));

        auto breaking = CDPBridgeProbe::evaluate(
            transport, R"(window.bramelBridge.state = function () { throw new Error("broken"); }; 1)", "Breaking");
        const CDPJSON one = co_await std::move(breaking);
        EXPECT_EQ(one, CDPJSON(1));
        auto broken = CDPBridgeProbe::state(transport);
        const CDPBridgeState brokenState = co_await std::move(broken);
        EXPECT_TRUE(brokenState.available);
        EXPECT_FALSE(brokenState.state);
        EXPECT_EQ(brokenState.problem->substr(0, 43), "bramelBridge.state() threw: Error: broken\n ");
        auto undefinedValue = CDPBridgeProbe::evaluate(transport, "undefined", "Nothing");
        const CDPJSON nothing = co_await std::move(undefinedValue);
        EXPECT_TRUE(nothing.isNull());
        auto longThrow = CDPBridgeProbe::evaluate(transport, R"(throw new Error("x".repeat(1000)))", "Long");
        auto longFailure = failureIn(std::move(longThrow));
        const std::string longMessage = co_await std::move(longFailure);
        // The exception's description, cut to 300 characters.
        EXPECT_EQ(longMessage, "Long threw: Error: " + std::string(293, 'x'));

        SEND(transport, "Page.enable");
        SEND(transport, "Page.navigate", R"({"url":")" + pages_->url("/legacy.html") + R"("})");
        EXPECT_TRUE(co_await eventually([&] {
            for (const auto& queued : transport.drainEvents())
                if (queued.method == "Page.loadEventFired")
                    return true;
            return false;
        }));
        auto legacy = CDPBridgeProbe::describe(transport);
        const CDPBridgeDescriptor legacyBridge = co_await std::move(legacy);
        EXPECT_EQ(legacyBridge, CDPBridgeDescriptor::absent(true, std::nullopt));
        auto noState = CDPBridgeProbe::state(transport);
        const CDPBridgeState absentState = co_await std::move(noState);
        EXPECT_EQ(absentState, CDPBridgeState{});
        SEND(transport, "Page.navigate", R"({"url":")" + bridgeURL() + R"("})");
        EXPECT_TRUE(co_await eventually([&] {
            for (const auto& queued : transport.drainEvents())
                if (queued.method == "Page.loadEventFired")
                    return true;
            return false;
        }));
    });
}

TEST_F(CDPChromium, InterceptedDragDataPassesTheCheck) {
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        auto finding = bridgeTarget();
        const CDPTarget page = co_await std::move(finding);
        CDPWebSocketTransport transport(on, CDPEndpoint(endpointText()), page, 5000);
        CO_ASSERT_TRUE(co_await fixtureLoaded(transport));
        SEND(transport, "Input.setInterceptDrags", R"({"enabled":true})");
        SEND(transport, "Input.dispatchMouseEvent", R"({"type":"mouseMoved","x":60,"y":40,"button":"none","buttons":0})");
        SEND(transport, "Input.dispatchMouseEvent", R"({"type":"mousePressed","x":60,"y":40,"button":"left","buttons":1,"clickCount":1})");
        std::optional<CDPJSON> data;
        for (int step = 1; step <= 20 && !data; ++step) {
            SEND(transport, "Input.dispatchMouseEvent",
                          R"({"type":"mouseMoved","x":)" + std::to_string(60 + step * 15) + R"(,"y":40,"button":"left","buttons":1})");
            for (const auto& queued : transport.drainEvents())
                if (queued.method == "Input.dragIntercepted")
                    data = cdpMember(queued.params, "data");
        }
        if (!data)
            co_await eventually([&] {
                for (const auto& queued : transport.drainEvents())
                    if (queued.method == "Input.dragIntercepted")
                        data = cdpMember(queued.params, "data");
                return data.has_value();
            });
        CO_ASSERT_TRUE(data);
        EXPECT_NO_THROW(CDPDragPayload::validate(*data)) << writeCDPJSON(*data);
        const auto& items = *cdpMember(*data, "items").arrayValue();
        EXPECT_EQ(items.size(), 2u) << writeCDPJSON(*data);
        SEND(transport, "Input.dispatchDragEvent", R"({"type":"dragCancel","x":300,"y":40,"data":)" + writeCDPJSON(*data) + "}");
        SEND(transport, "Input.dispatchMouseEvent", R"({"type":"mouseReleased","x":300,"y":40,"button":"left","buttons":0,"clickCount":1})");
    });
}

TEST_F(CDPChromium, TheDebuggingPortBelongsToItsBrowser) {
    const CDPEndpoint endpoint(endpointText());
    const auto chromium = desktop_->pidOf("chromium");
    const auto sibling = desktop_->pidOf("openbox");
    ASSERT_TRUE(chromium && sibling);
    const auto listeners = CDPEndpointOwner::listeners(endpoint.port());
    EXPECT_EQ(listeners, (std::vector<CDPListener>{{*chromium, endpoint.port(), "127.0.0.1"}}));
    EXPECT_EQ(CDPEndpointOwner::listeners(*chromium, endpoint.port()), listeners);
    EXPECT_NO_THROW(CDPEndpointOwner::verify(endpoint, *chromium));
    try {
        CDPEndpointOwner::verify(endpoint, *sibling);
        ADD_FAILURE() << "a sibling process was taken for the port's owner";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(),
                  "The debugging endpoint " + endpoint.url() + " belongs to chromium (PID " + std::to_string(*chromium) +
                      "), not to the selected window's app, openbox (PID " + std::to_string(*sibling) +
                      "): another browser already held this port when yours was launched, so its pages are not the "
                      "ones in this window. Nothing was changed. Launch the dedicated instance again on a free port "
                      "(quit the other browser only if it is yours), then list targets on the new endpoint.");
    }

    // A listener on the IPv6 wildcard alone does not hold a 127.0.0.1 endpoint.
    asio::io_context context;
    tcp::acceptor wildcard(context, tcp::endpoint(asio::ip::make_address("::"), 0));
    const int port = wildcard.local_endpoint().port();
    const auto own = CDPEndpointOwner::listeners(port);
    EXPECT_EQ(own, (std::vector<CDPListener>{{::getpid(), port, "::"}}));
    EXPECT_NO_THROW(CDPEndpointOwner::verify(CDPEndpoint("http://127.0.0.1:" + std::to_string(port)), *sibling));
    EXPECT_EQ(CDPEndpointOwner::verdict(CDPEndpoint("http://127.0.0.1:" + std::to_string(port)), *sibling, own,
                                        CDPEndpointOwner::parentProcessID)
                  .kind,
              CDPEndpointOwner::Verdict::Kind::unknown);
}

} // namespace
