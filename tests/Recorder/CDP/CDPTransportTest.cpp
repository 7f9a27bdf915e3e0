// The page socket and target discovery against scripted loopback peers, for what a real
// browser never sends: silence, stray replies, oversized messages, redirects, floods.
#include "CDPTestSupport.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "Recorder/RecordingCore/CDP/CDPDiscovery.h"

#include <boost/asio/detached.hpp>
#include <algorithm>
#include <numeric>
#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;
using namespace std::chrono_literals;

constexpr const char* timedOut = "CDP command timed out; delivery is unconfirmed. No automatic retry.";
constexpr const char* unavailable = "CDP connection unavailable or command queue full.";

// One command run as a task of its own, with its outcome.
struct Outcome {
    bool done = false;
    std::string failure = "(no failure)";
    CDPJSON result;
};

Task<void> runCommand(CDPTransport& transport, std::string method, JSONObject params, std::int64_t limit,
                      std::shared_ptr<Outcome> outcome) {
    try {
        auto sent = transport.command(std::move(method), std::move(params), limit);
        outcome->result = co_await std::move(sent);
    } catch (const RecordingError& error) {
        outcome->failure = error.message();
    } catch (const TaskCancelled&) {
        outcome->failure = "(cancelled)";
    }
    outcome->done = true;
}

std::shared_ptr<Outcome> spawnCommand(const asio::any_io_executor& executor, CDPTransport& transport,
                                      std::int64_t limit = 5000, asio::cancellation_slot slot = {},
                                      JSONObject params = {}) {
    auto outcome = std::make_shared<Outcome>();
    asio::co_spawn(executor, runCommand(transport, "Test.run", std::move(params), limit, outcome),
                   asio::bind_cancellation_slot(slot, asio::detached));
    return outcome;
}

TEST(CDPWebSocketTransport, RefusesBadSettingsAndLimitsWithoutTouchingTheConnection) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) { ScriptedPeer::reply(socket, peer.readCommand(socket)); });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        for (const std::int64_t limit : {99, 15001})
            EXPECT_EQ(failureOf([&] { CDPWebSocketTransport(on, peer.endpoint(), peer.target(), limit); }),
                      "Invalid CDP transport settings.");
        CDPTarget noSocket = peer.target();
        noSocket.webSocketDebuggerUrl.reset();
        EXPECT_EQ(failureOf([&] { CDPWebSocketTransport(on, peer.endpoint(), noSocket, 5000); }),
                  "Invalid CDP transport settings.");
        CDPTarget elsewhere = peer.target();
        elsewhere.webSocketDebuggerUrl = "ws://127.0.0.1:1/devtools/page/PAGE1";
        EXPECT_EQ(failureOf([&] { CDPWebSocketTransport(on, peer.endpoint(), elsewhere, 5000); }),
                  "CDP target WebSocket must name the exact page on the selected loopback endpoint.");
        CDPWebSocketTransport lowest(on, peer.endpoint(), peer.target("LOW"), 100);
        lowest.close();

        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 15000);
        for (const std::int64_t limit : {99, 60001}) {
            auto sent = transport.command("Test.run", {}, limit);
            EXPECT_EQ(co_await failureIn(std::move(sent)), "Invalid CDP command time limit.");
        }
        EXPECT_TRUE(transport.isConnected());
        auto accepted = transport.command("Test.run", {}, 60000);
        EXPECT_EQ(co_await failureIn(std::move(accepted)), "(no failure)");
        // The refused limits spent no id.
        EXPECT_EQ(peer.ids(), std::vector<std::int64_t>{1});
    });
}

TEST(CDPWebSocketTransport, ASilentPeerTimesOutEveryWaitingCommand) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        peer.readCommand(socket);
        peer.readCommand(socket);
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        auto quick = spawnCommand(on, transport, 300);
        auto slow = spawnCommand(on, transport, 15000);
        EXPECT_TRUE(co_await eventually([&] { return quick->done && slow->done; }));
        EXPECT_EQ(quick->failure, timedOut);
        EXPECT_EQ(slow->failure, timedOut);
        EXPECT_FALSE(transport.isConnected());
        auto later = transport.command("Test.run", {});
        EXPECT_EQ(co_await failureIn(std::move(later)), unavailable);
        EXPECT_TRUE(co_await eventually([&] { return peer.closeCode().has_value(); }));
    });
    EXPECT_EQ(peer.closeCode(), 1001);
    // Sent once each, never again.
    EXPECT_EQ(peer.ids(), (std::vector<std::int64_t>{1, 2}));
    const std::string opening = PlatformKit::asciiLowercased(peer.opening());
    EXPECT_EQ(opening.rfind("get /devtools/page/page1 http/1.1\r\n", 0), 0u) << opening;
    EXPECT_NE(opening.find("\r\nhost: 127.0.0.1:" + std::to_string(peer.endpoint().port()) + "\r\n"), std::string::npos);
    // No Origin (the browser refuses a foreign one) and no compression offered.
    EXPECT_EQ(opening.find("\r\norigin:"), std::string::npos);
    EXPECT_EQ(opening.find("\r\nsec-websocket-extensions:"), std::string::npos);
}

TEST(CDPWebSocketTransport, AReplyToAnAnsweredCommandEndsTheConnection) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        const auto first = peer.readCommand(socket);
        peer.readCommand(socket);
        ScriptedPeer::reply(socket, first, R"({"n":1})");
        ScriptedPeer::reply(socket, first);
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        auto answered = spawnCommand(on, transport);
        auto waiting = spawnCommand(on, transport);
        EXPECT_TRUE(co_await eventually([&] { return answered->done && waiting->done; }));
        EXPECT_EQ(answered->failure, "(no failure)");
        EXPECT_EQ(answered->result, readCDPJSON(R"({"n":1})"));
        EXPECT_EQ(waiting->failure, "Unexpected CDP reply; connection ownership is invalid.");
        EXPECT_FALSE(transport.isConnected());
    });
    EXPECT_EQ(peer.ids().size(), 2u);
}

TEST(CDPWebSocketTransport, MessagesAreBoundedAt32MillionBytes) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        std::string exact = R"({"id":1,"result":{"s":")";
        exact += std::string(32'000'000 - exact.size() - 3, 'a') + "\"}}";
        peer.readCommand(socket);
        ScriptedPeer::send(socket, exact);
        peer.readCommand(socket);
        ScriptedPeer::send(socket, exact.substr(0, 6) + "2" + exact.substr(7) + " ");
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 15000);
        auto exact = transport.command("Test.run", {});
        const CDPJSON result = co_await std::move(exact);
        EXPECT_EQ(cdpMember(result, "s").stringValue()->size(), 32'000'000u - 26u);
        auto over = transport.command("Test.run", {});
        EXPECT_EQ(co_await failureIn(std::move(over)), "CDP response exceeded size limit.");
        EXPECT_FALSE(transport.isConnected());
    });
}

TEST(CDPWebSocketTransport, AThirtyThirdWaitingCommandIsRefused) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < 32; ++i)
            ids.push_back(peer.readCommand(socket));
        for (const auto id : ids)
            ScriptedPeer::reply(socket, id);
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        std::vector<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < 32; ++i)
            outcomes.push_back(spawnCommand(on, transport));
        for (int i = 0; i < 3; ++i)
            co_await yieldTurn();
        auto refused = transport.command("Test.run", {});
        EXPECT_EQ(co_await failureIn(std::move(refused)), unavailable);
        EXPECT_TRUE(transport.isConnected());
        EXPECT_TRUE(co_await eventually([&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const auto& o) { return o->done; });
        }));
        for (const auto& outcome : outcomes)
            EXPECT_EQ(outcome->failure, "(no failure)");
    });
    std::vector<std::int64_t> expected(32);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(peer.ids(), expected); // sent in command order
}

TEST(CDPWebSocketTransport, ProtocolErrorsOversizedCommandsAndClosing) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        ScriptedPeer::send(socket, R"({"id":)" + std::to_string(peer.readCommand(socket)) +
                                       R"(,"error":{"code":-32601,"message":"'Test.run' wasn't found"}})");
        peer.readCommand(socket); // left unanswered
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        JSONObject huge;
        huge.set("text", JSONValue(std::string(8'000'000, 'x')));
        auto tooLarge = transport.command("Test.run", std::move(huge));
        EXPECT_EQ(co_await failureIn(std::move(tooLarge)), "CDP command exceeds size limit.");
        auto refused = transport.command("Test.run", {});
        EXPECT_EQ(co_await failureIn(std::move(refused)),
                  "CDP protocol error -32601; command outcome requires inspection.");
        EXPECT_TRUE(transport.isConnected());
        auto waiting = spawnCommand(on, transport);
        EXPECT_TRUE(co_await eventually([&] { return peer.ids().size() == 2; }));
        transport.close();
        transport.close();
        EXPECT_TRUE(co_await eventually([&] { return waiting->done; }));
        EXPECT_EQ(waiting->failure, "CDP connection closed.");
        EXPECT_TRUE(co_await eventually([&] { return peer.closeCode().has_value(); }));
    });
    // The oversized command spent id 1.
    EXPECT_EQ(peer.ids(), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(peer.closeCode(), 1001);
}

TEST(CDPWebSocketTransport, CancellingAWaitingCallerEndsTheConnection) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        peer.readCommand(socket);
        peer.readCommand(socket);
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        asio::cancellation_signal signal;
        auto cancelled = spawnCommand(on, transport, 15000, signal.slot());
        auto other = spawnCommand(on, transport, 15000);
        EXPECT_TRUE(co_await eventually([&] { return peer.ids().size() == 2; }));
        signal.emit(asio::cancellation_type::terminal);
        EXPECT_TRUE(co_await eventually([&] { return cancelled->done && other->done; }));
        EXPECT_EQ(cancelled->failure, "(cancelled)");
        EXPECT_EQ(other->failure, "(cancelled)");
        EXPECT_FALSE(transport.isConnected());
        EXPECT_TRUE(co_await eventually([&] { return peer.closeCode().has_value(); }));
    });
    EXPECT_EQ(peer.closeCode(), 1001);
}

std::string event(const std::string& method, const std::string& params = "{}") {
    return R"({"method":")" + method + R"(","params":)" + params + "}";
}

TEST(CDPWebSocketTransport, QueuesWatchedEventsAndCountsDroppedBindingCalls) {
    RecorderExecutor executor;
    ScriptedPeer peer([&](PeerSocket& socket) {
        auto id = peer.readCommand(socket);
        for (int i = 0; i < 3; ++i)
            ScriptedPeer::send(socket, event("Runtime.bindingCalled", R"({"name":"__bramelBridgeEmit","payload":"{}"})"));
        ScriptedPeer::send(socket, event("Page.frameStartedLoading", R"({"frameId":"F"})"));
        ScriptedPeer::send(socket, event("Page.frameStoppedLoading", R"({"frameId":"G"})"));
        ScriptedPeer::send(socket, event("Network.requestWillBeSent"));
        ScriptedPeer::send(socket, event("Page.loadEventFired", R"({"timestamp":1})"));
        ScriptedPeer::reply(socket, id);
        id = peer.readCommand(socket);
        for (int i = 0; i < 300; ++i)
            ScriptedPeer::send(socket, event("Page.loadEventFired"));
        for (int i = 0; i < 256; ++i)
            ScriptedPeer::send(socket, event("Page.frameNavigated"));
        ScriptedPeer::reply(socket, id);
        peer.readCommand(socket);
        ScriptedPeer::send(socket, event("Page.frameNavigated"));
    });
    executor.run({}, [&](TaskContext&) -> Task<void> {
        const auto on = co_await asio::this_coro::executor;
        CDPWebSocketTransport transport(on, peer.endpoint(), peer.target(), 5000);
        transport.observeLoading("F");
        auto first = transport.command("Test.run", {});
        co_await std::move(first);
        EXPECT_EQ(transport.droppedBindingCalls(), 3u);
        EXPECT_EQ(transport.drainEvents(),
                  (std::vector<CDPEvent>{{"Page.frameStartedLoading", readCDPJSON(R"({"frameId":"F"})")},
                                         {"Page.loadEventFired", readCDPJSON(R"({"timestamp":1})")}}));
        EXPECT_TRUE(transport.drainEvents().empty());

        auto second = transport.command("Test.run", {});
        co_await std::move(second);
        auto third = transport.command("Test.run", {});
        EXPECT_EQ(co_await failureIn(std::move(third)), "CDP lifecycle event queue overflow; input is suspended.");
        EXPECT_FALSE(transport.isConnected());
        // Loading events filled 256 places; the other 256 went to the navigations.
        const auto queued = transport.drainEvents();
        CO_ASSERT_TRUE(queued.size() == 512u);
        EXPECT_EQ(queued[255].method, "Page.loadEventFired");
        EXPECT_EQ(queued[256].method, "Page.frameNavigated");
    });
}

// --- Target discovery ---------------------------------------------------------------

// A loopback HTTP server that answers each request with raw response text and keeps the
// request heads it read.
class RawHTTPServer {
public:
    using Respond = std::function<std::string()>;
    explicit RawHTTPServer(Respond respond)
        : respond_(std::move(respond)), server_([this](tcp::socket& socket, std::stop_token) {
              asio::streambuf request;
              const auto end = asio::read_until(socket, request, "\r\n\r\n");
              {
                  std::lock_guard lock(mutex_);
                  heads_.emplace_back(asio::buffers_begin(request.data()), asio::buffers_begin(request.data()) + end);
              }
              asio::write(socket, asio::buffer(respond_()));
          }) {}
    unsigned short port() const { return server_.port(); }
    std::vector<std::string> heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    Respond respond_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    LocalServer server_;
};

// A response that announces its length, or one that ends with the connection.
std::string response(const std::string& status, const std::string& body, bool announced = true,
                     const std::string& extra = "") {
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\n" + extra +
           (announced ? "Content-Length: " + std::to_string(body.size()) + "\r\n" : "") + "Connection: close\r\n\r\n" +
           body;
}

std::string pageEntry(const std::string& id, unsigned short port, const std::string& type = "page") {
    return R"({"id":")" + id + R"(","type":")" + type + R"(","title":"T","url":"about:blank","webSocketDebuggerUrl":"ws://127.0.0.1:)" +
           std::to_string(port) + "/devtools/page/" + id + R"("})";
}

std::string discoveryFailure(RecorderExecutor& executor, const std::string& endpoint) {
    return executor.run({}, [&](TaskContext&) -> Task<std::string> {
        co_return co_await failureIn(CDPDiscovery::targets(endpoint));
    });
}

TEST(CDPDiscovery, ListsOnlyPagesWithinItsBounds) {
    RecorderExecutor executor;
    std::string body;
    RawHTTPServer server([&] { return response("200 OK", body); });
    const std::string endpoint = "http://localhost:" + std::to_string(server.port()) + "/";
    const auto port = server.port();

    body = "[" + pageEntry("A", port) + "," + pageEntry("B", port, "Page") + "," + pageEntry("C", port, "browser_ui") +
           R"(,{"id":"D","type":"page","title":"","url":"about:blank"}])";
    const auto pages = executor.run({}, [&](TaskContext&) -> Task<std::vector<CDPTarget>> {
        co_return co_await CDPDiscovery::targets(endpoint);
    });
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].id, "A");
    EXPECT_EQ(pages[1], (CDPTarget{"D", "page", "", "about:blank", std::nullopt}));
    const std::string head = PlatformKit::asciiLowercased(server.heads().at(0));
    EXPECT_EQ(head.rfind("get /json/list http/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\naccept: application/json\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nhost: 127.0.0.1:" + std::to_string(port) + "\r\n"), std::string::npos) << head;

    std::string others = "[";
    for (int i = 0; i < 512; ++i)
        others += (i ? "," : "") + pageEntry("W" + std::to_string(i), port, "worker");
    body = others + "]";
    EXPECT_EQ(discoveryFailure(executor, endpoint), "(no failure)");
    body = others + "," + pageEntry("P", port) + "]";
    EXPECT_EQ(discoveryFailure(executor, endpoint), "Too many CDP targets.");

    body = "[" + pageEntry("A", port) + R"(,{"id":"B","type":"page","title":"","url":"u","webSocketDebuggerUrl":"ws://127.0.0.1:)" +
           std::to_string(port + 1) + R"(/devtools/page/B"}])";
    EXPECT_EQ(discoveryFailure(executor, endpoint),
              "CDP target WebSocket must name the exact page on the selected loopback endpoint.");

    body = "[" + std::string(2'000'000 - 2, ' ') + "]";
    EXPECT_EQ(discoveryFailure(executor, endpoint), "(no failure)");
    body = "[" + std::string(2'000'000 - 1, ' ') + "]";
    EXPECT_EQ(discoveryFailure(executor, endpoint), "Invalid or oversized CDP discovery response.");

    const auto requests = server.heads().size();
    EXPECT_EQ(discoveryFailure(executor, "http://192.168.0.2:" + std::to_string(port)),
              "CDP requires an explicit loopback HTTP endpoint and port, without credentials, path, query or fragment.");
    EXPECT_EQ(server.heads().size(), requests);
}

TEST(CDPDiscovery, FollowsNoRedirectAndBoundsAnUnannouncedBody) {
    RecorderExecutor executor;
    RawHTTPServer target([] { return response("200 OK", "[]"); });
    RawHTTPServer redirecting([&] {
        return response("302 Found", "", true, "Location: http://127.0.0.1:" + std::to_string(target.port()) + "/json/list\r\n");
    });
    EXPECT_EQ(discoveryFailure(executor, "http://127.0.0.1:" + std::to_string(redirecting.port())),
              "Invalid or oversized CDP discovery response.");
    EXPECT_EQ(target.heads().size(), 0u);

    // A body whose length is not announced ends with the connection.
    std::atomic<std::size_t> size = 0;
    RawHTTPServer raw([&] { return response("200 OK", "[" + std::string(size - 2, ' ') + "]", false); });
    const std::string endpoint = "http://127.0.0.1:" + std::to_string(raw.port());
    size = 2'000'000;
    EXPECT_EQ(discoveryFailure(executor, endpoint), "(no failure)");
    size = 2'000'001;
    EXPECT_EQ(discoveryFailure(executor, endpoint), "CDP discovery exceeded the response limit.");
}

} // namespace
