#include "Recorder/RecordingCore/CDP/CDPWebSocketTransport.h"

#include "Recorder/RecordingCore/CDP/CDPNetwork.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

#include <array>
#include <deque>
#include <map>

namespace RecordingCore {

namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;

namespace {

constexpr std::array<std::string_view, 11> observedEvents = {
    "Page.frameNavigated",     "Page.navigatedWithinDocument", "Page.javascriptDialogOpening", "Inspector.detached",
    "Inspector.targetCrashed", "Input.dragIntercepted",        "Page.frameStartedLoading",     "Page.frameStoppedLoading",
    "Page.loadEventFired",     "Page.windowOpen",              "Page.frameRequestedNavigation"};
constexpr std::array<std::string_view, 5> loadingEvents = {"Page.frameStartedLoading", "Page.frameStoppedLoading",
                                                           "Page.loadEventFired", "Page.windowOpen",
                                                           "Page.frameRequestedNavigation"};
constexpr std::array<std::string_view, 3> frameLevelEvents = {"Page.frameStartedLoading", "Page.frameStoppedLoading",
                                                              "Page.frameRequestedNavigation"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr const char* unavailableMessage = "CDP connection unavailable or command queue full.";

// One command waiting for its reply: its timer both limits the wait and wakes the
// command when the reply or the connection's end has settled it.
struct Pending {
    explicit Pending(const asio::any_io_executor& executor) : timer(executor) {}
    asio::steady_timer timer;
    bool settled = false;
    std::optional<CDPJSON> result;
    std::exception_ptr error;
};

} // namespace

struct CDPWebSocketTransport::Connection : std::enable_shared_from_this<Connection> {
    Connection(asio::any_io_executor executor, const CDPEndpoint& endpoint, std::string path, std::int64_t timeout,
               Clock now)
        : executor(executor), socket(executor), address(CDPNetwork::address(endpoint)),
          host(CDPNetwork::hostHeader(endpoint)), path(std::move(path)), timeoutMilliseconds(timeout),
          now(std::move(now)) {}

    asio::any_io_executor executor;
    websocket::stream<beast::tcp_stream> socket;
    asio::ip::tcp::endpoint address;
    std::string host;
    std::string path;
    std::int64_t timeoutMilliseconds;
    Clock now;

    bool connected = true;
    bool opened = false;
    bool writing = false;
    bool closing = false;
    std::map<std::int64_t, std::shared_ptr<Pending>> pending;
    std::deque<std::pair<std::int64_t, std::string>> outgoing; // in command order
    std::vector<CDPEvent> events;
    std::int64_t nextID = 0;
    BindingHandler bindingHandler;
    std::uint64_t droppedBindingCalls = 0;
    std::optional<std::string> loadingFrameID;

    void start() { asio::co_spawn(executor, run(shared_from_this()), asio::detached); }

    // Ends the connection once: every waiting command fails with error, the socket closes.
    void fail(std::exception_ptr error) {
        if (!connected)
            return;
        connected = false;
        auto taken = std::move(pending);
        pending.clear();
        outgoing.clear();
        for (auto& entry : taken) {
            entry.second->settled = true;
            entry.second->error = error;
            entry.second->timer.cancel();
        }
        closeSocket();
    }

    // Opens the socket, then reads until the connection ends.
    static Task<void> run(std::shared_ptr<Connection> self) {
        try {
            auto& lowest = beast::get_lowest_layer(self->socket);
            lowest.expires_after(std::chrono::seconds(5));
            co_await lowest.async_connect(self->address, asio::use_awaitable);
            websocket::stream_base::timeout timeouts{};
            timeouts.handshake_timeout = websocket::stream_base::none();
            timeouts.idle_timeout = websocket::stream_base::none();
            timeouts.keep_alive_pings = false;
            self->socket.set_option(timeouts);
            self->socket.read_message_max(CDPWireMessage::maximumBytes);
            co_await self->socket.async_handshake(self->host, self->path, asio::use_awaitable);
            lowest.expires_never();
            if (!self->connected)
                co_return;
            self->opened = true;
            self->startWriting();
            beast::flat_buffer buffer;
            while (self->connected) {
                buffer.clear();
                co_await self->socket.async_read(buffer, asio::use_awaitable);
                if (!self->connected)
                    break;
                const auto bytes = buffer.data();
                self->received(std::string_view(static_cast<const char*>(bytes.data()), bytes.size()));
            }
        } catch (const boost::system::system_error& error) {
            self->fail(socketFailure(error.code()));
        } catch (...) {
            self->fail(std::current_exception());
        }
    }

    static std::exception_ptr socketFailure(const boost::system::error_code& error) {
        if (error == websocket::error::message_too_big)
            return std::make_exception_ptr(RecordingError::interrupted("CDP response exceeded size limit."));
        return std::make_exception_ptr(CDPNetwork::failure("The page's debugging connection failed", error));
    }

    void received(std::string_view bytes) {
        CDPWireMessage message = CDPWireMessage::decode(bytes);
        if (auto* reply = std::get_if<CDPWireMessage::Reply>(&message.message)) {
            const auto found = pending.find(reply->id);
            if (found == pending.end())
                throw RecordingError::interrupted("Unexpected CDP reply; connection ownership is invalid.");
            auto waiting = found->second;
            pending.erase(found);
            waiting->settled = true;
            if (reply->error)
                waiting->error = std::make_exception_ptr(RecordingError::interrupted(*reply->error));
            else
                waiting->result = std::move(*reply->result);
            waiting->timer.cancel();
            return;
        }
        auto& event = std::get<CDPEvent>(message.message);
        if (event.method == "Runtime.bindingCalled") {
            const std::int64_t at = now();
            std::optional<CDPBindingCall> call;
            if (bindingHandler) {
                try {
                    call = CDPBindingCall::fromNotification(event.params, at);
                } catch (const RecordingError&) {
                }
            }
            if (call)
                bindingHandler(*call);
            else
                ++droppedBindingCalls;
            return;
        }
        if (!among(observedEvents, event.method))
            return;
        if (!among(loadingEvents, event.method)) {
            if (events.size() >= maximumEvents)
                throw RecordingError::interrupted("CDP lifecycle event queue overflow; input is suspended.");
            events.push_back(std::move(event));
            return;
        }
        if (among(frameLevelEvents, event.method)) {
            const std::string* frame = cdpMember(event.params, "frameId").stringValue();
            if (!loadingFrameID || !frame || *frame != *loadingFrameID)
                return;
        }
        if (events.size() < maximumLoadingEvents)
            events.push_back(std::move(event));
    }

    // One write in flight: the queued messages go out in command order.
    void startWriting() {
        if (!opened || writing || closing || outgoing.empty())
            return;
        writing = true;
        asio::co_spawn(executor, write(shared_from_this()), asio::detached);
    }

    static Task<void> write(std::shared_ptr<Connection> self) {
        boost::system::error_code error;
        while (self->connected && !self->outgoing.empty()) {
            auto [id, text] = std::move(self->outgoing.front());
            self->outgoing.pop_front();
            if (!self->pending.count(id))
                continue;
            self->socket.text(true);
            co_await self->socket.async_write(asio::buffer(text), asio::redirect_error(asio::use_awaitable, error));
            if (error)
                break;
        }
        self->writing = false;
        if (error)
            self->fail(socketFailure(error));
        if (!self->connected)
            self->closeSocket();
    }

    // The closing handshake with 1001 and a second's grace; the socket is shut either way.
    void closeSocket() {
        if (closing || writing)
            return; // a write in flight closes once it is done
        closing = true;
        auto& lowest = beast::get_lowest_layer(socket);
        if (!opened) {
            lowest.close();
            return;
        }
        lowest.expires_after(std::chrono::seconds(1));
        socket.async_close(websocket::close_code::going_away, [self = shared_from_this()](boost::system::error_code) {
            beast::get_lowest_layer(self->socket).close();
        });
    }
};

std::int64_t CDPWebSocketTransport::monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CDPWebSocketTransport::CDPWebSocketTransport(asio::any_io_executor executor, const CDPEndpoint& endpoint,
                                             const CDPTarget& target, std::int64_t timeoutMilliseconds, Clock now) {
    if (timeoutMilliseconds < 100 || timeoutMilliseconds > 15000 || !target.webSocketDebuggerUrl)
        throw RecordingError::invalid("Invalid CDP transport settings.");
    // The address must name this page on this endpoint; the path opened is built from it.
    endpoint.validateWebSocket(*target.webSocketDebuggerUrl, target.id);
    connection_ = std::make_shared<Connection>(std::move(executor), endpoint, "/devtools/page/" + target.id,
                                               timeoutMilliseconds, std::move(now));
    connection_->start();
}

CDPWebSocketTransport::~CDPWebSocketTransport() { close(); }

bool CDPWebSocketTransport::isConnected() const { return connection_->connected; }

Task<CDPJSON> CDPWebSocketTransport::command(std::string method, JSONObject params) {
    auto sent = command(std::move(method), std::move(params), connection_->timeoutMilliseconds);
    co_return co_await std::move(sent);
}

Task<CDPJSON> CDPWebSocketTransport::command(std::string method, JSONObject params, std::int64_t timeoutMilliseconds) {
    if (timeoutMilliseconds < 100 || timeoutMilliseconds > 60000)
        throw RecordingError::invalid("Invalid CDP command time limit.");
    const auto cancellation = co_await asio::this_coro::cancellation_state;
    if (cancellation.cancelled() != asio::cancellation_type::none)
        throw TaskCancelled();
    const std::shared_ptr<Connection> c = connection_;
    if (!c->connected || c->pending.size() >= maximumPending || c->nextID >= 2147483647)
        throw RecordingError::interrupted(unavailableMessage);
    const std::int64_t id = ++c->nextID; // spent even if the command fails below

    JSONObject message;
    message.set("id", JSONValue::integer(id));
    message.set("method", JSONValue(std::move(method)));
    message.set("params", JSONValue(std::move(params)));
    std::string text = writeCDPJSON(JSONValue(std::move(message)));
    if (text.size() > maximumCommandBytes || !isValidUTF8(text))
        throw RecordingError::invalid("CDP command exceeds size limit.");

    auto waiting = std::make_shared<Pending>(c->executor);
    waiting->timer.expires_after(std::chrono::milliseconds(timeoutMilliseconds));
    c->pending.emplace(id, waiting);
    c->outgoing.emplace_back(id, std::move(text));
    c->startWriting();

    boost::system::error_code error;
    co_await waiting->timer.async_wait(asio::redirect_error(asio::use_awaitable, error));
    if (!waiting->settled) {
        // The limit passed, or the caller was cancelled while it waited: either ends the
        // whole connection, since whether the command was delivered is unknown.
        if (!error)
            c->fail(std::make_exception_ptr(
                RecordingError::interrupted("CDP command timed out; delivery is unconfirmed. No automatic retry.")));
        else
            c->fail(std::make_exception_ptr(TaskCancelled()));
    }
    if (waiting->error)
        std::rethrow_exception(waiting->error);
    co_return std::move(*waiting->result);
}

std::vector<CDPEvent> CDPWebSocketTransport::drainEvents() { return std::exchange(connection_->events, {}); }

void CDPWebSocketTransport::close() {
    connection_->fail(std::make_exception_ptr(RecordingError::interrupted("CDP connection closed.")));
}

void CDPWebSocketTransport::observeLoading(std::string frameID) { connection_->loadingFrameID = std::move(frameID); }

void CDPWebSocketTransport::setBindingHandler(BindingHandler handler) { connection_->bindingHandler = std::move(handler); }

const CDPWebSocketTransport::BindingHandler& CDPWebSocketTransport::bindingHandler() const {
    return connection_->bindingHandler;
}

std::uint64_t CDPWebSocketTransport::droppedBindingCalls() const { return connection_->droppedBindingCalls; }

} // namespace RecordingCore
