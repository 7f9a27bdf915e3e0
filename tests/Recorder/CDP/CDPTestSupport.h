#pragma once
// Running recorder tasks from a test, reading their failures, and a scripted debugging
// peer for what a browser never sends.
#include "Recorder/RecordingCore/CDP/CDPWebSocketTransport.h"
#include "Recorder/RecordingCore/RecordingError.h"
// GCC 12 warns, wrongly, that Beast's request parser may read an unset optional length
// once its WebSocket handshake is inlined here (the scripted peer accepts sockets).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "tests/Support/LocalServer.h"
#pragma GCC diagnostic pop

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// ASSERT_TRUE for coroutine bodies, which cannot return.
#define CO_ASSERT_TRUE(condition)                                                                                      \
    if (!(condition)) {                                                                                                \
        ADD_FAILURE() << "Expected: " #condition;                                                                      \
        co_return;                                                                                                     \
    }

namespace WendlorinTests {

using namespace RecordingCore;

// The message of the RecordingError a call fails with (its kind too, when asked), or
// "(no failure)".
template <class F>
std::string failureOf(F&& f, RecordingError::Kind* kind = nullptr) {
    try {
        f();
    } catch (const RecordingError& error) {
        if (kind)
            *kind = error.kind();
        return error.message();
    }
    return "(no failure)";
}

// The message a task fails with, "(cancelled)" for the cancellation, "(no failure)" when it succeeds.
template <class T>
Task<std::string> failureIn(Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const RecordingError& error) {
        co_return error.message();
    } catch (const TaskCancelled&) {
        co_return "(cancelled)";
    }
    co_return "(no failure)";
}

// Gives the other tasks a turn.
inline Task<void> yieldTurn() { co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable); }

// Waits (a short sleep at a time, at most 20 s) until the condition holds.
template <class Condition>
Task<bool> eventually(Condition condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            co_return true;
        co_await sleepFor(std::chrono::milliseconds(10));
    }
    co_return condition();
}

using PeerSocket = websocket::stream<tcp::socket&>;

// A page's debugging socket played by the test: it accepts the WebSocket, records the
// opening request, runs the script, then reads until the client closes.
class ScriptedPeer {
public:
    using Script = std::function<void(PeerSocket&)>;

    explicit ScriptedPeer(Script script)
        : script_(std::move(script)), server_([this](tcp::socket& socket, std::stop_token) { serve(socket); }) {}

    CDPEndpoint endpoint() const { return CDPEndpoint("http://127.0.0.1:" + std::to_string(server_.port())); }
    CDPTarget target(const std::string& id = "PAGE1") const {
        return {id, "page", "Page", "about:blank",
                "ws://127.0.0.1:" + std::to_string(server_.port()) + "/devtools/page/" + id};
    }
    std::optional<std::uint16_t> closeCode() const {
        std::lock_guard lock(mutex_);
        return closeCode_;
    }
    // The opening request's head, as sent.
    std::string opening() const {
        std::lock_guard lock(mutex_);
        return opening_;
    }
    std::vector<std::int64_t> ids() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }

    // Reads one command and returns its id.
    std::int64_t readCommand(PeerSocket& socket) {
        beast::flat_buffer buffer;
        socket.read(buffer);
        const auto command = readCDPJSON(beast::buffers_to_string(buffer.data()));
        const auto id = *cdpMember(command, "id").integerValue();
        std::lock_guard lock(mutex_);
        ids_.push_back(id);
        return id;
    }
    static void send(PeerSocket& socket, const std::string& text) {
        socket.text(true);
        socket.write(asio::buffer(text));
    }
    static void reply(PeerSocket& socket, std::int64_t id, const std::string& result = "{}") {
        send(socket, R"({"id":)" + std::to_string(id) + R"(,"result":)" + result + "}");
    }

private:
    void serve(tcp::socket& tcpSocket) {
        PeerSocket socket(tcpSocket);
        socket.read_message_max(64 << 20);
        // The opening request is kept as text, and handed to the handshake as it came.
        asio::streambuf buffer;
        const auto headEnd = asio::read_until(tcpSocket, buffer, "\r\n\r\n");
        const std::string head(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + headEnd);
        {
            std::lock_guard lock(mutex_);
            opening_ = head;
        }
        socket.accept(asio::buffer(head));
        script_(socket);
        try {
            for (;;) {
                beast::flat_buffer rest;
                socket.read(rest);
                readCDPJSON(beast::buffers_to_string(rest.data())); // commands after the script are ignored
            }
        } catch (const boost::system::system_error& error) {
            if (error.code() == websocket::error::closed) {
                std::lock_guard lock(mutex_);
                closeCode_ = socket.reason().code;
            }
        }
    }

    Script script_;
    mutable std::mutex mutex_;
    std::string opening_;
    std::optional<std::uint16_t> closeCode_;
    std::vector<std::int64_t> ids_;
    LocalServer server_;
};

} // namespace WendlorinTests
