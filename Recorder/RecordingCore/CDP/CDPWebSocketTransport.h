#pragma once
// The WebSocket connection to one page of a loopback debugging endpoint: numbered
// commands matched to their replies, each bounded by a time limit; the few page events
// the input engine watches, queued; app-event binding calls handed to a handler. Every
// irregularity (a time-out, an unexpected reply, a malformed message, a socket error, a
// cancelled caller) ends the whole connection: every waiting command fails with the same
// error and the socket closes with 1001. Nothing is retried and nothing reconnects.
#include "Recorder/RecordingCore/CDP/CDPAppEvent.h"
#include "Recorder/RecordingCore/CDP/CDPEndpoint.h"
#include "Recorder/RecordingCore/CDP/CDPTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RecordingCore {

class CDPWebSocketTransport final : public CDPTransport {
public:
    using Clock = std::function<std::int64_t()>;
    using BindingHandler = std::function<void(const CDPBindingCall&)>;

    static constexpr std::size_t maximumPending = 32;
    static constexpr std::size_t maximumEvents = 512;
    static constexpr std::size_t maximumLoadingEvents = 256;
    static constexpr std::size_t maximumCommandBytes = 8'000'000;

    // The monotonic clock in nanoseconds.
    static std::int64_t monotonicNanoseconds();

    // Checks the settings (a default limit of 100 to 15000 ms, a debugger address that
    // names this target on this endpoint) and starts connecting on the executor; a refused
    // connection shows as the failure of the commands. Throws RecordingError invalid.
    // Every operation, construction and destruction included, runs on that executor.
    CDPWebSocketTransport(asio::any_io_executor executor, const CDPEndpoint& endpoint, const CDPTarget& target,
                          std::int64_t timeoutMilliseconds, Clock now = monotonicNanoseconds);
    // Closes the connection.
    ~CDPWebSocketTransport() override;
    CDPWebSocketTransport(const CDPWebSocketTransport&) = delete;
    CDPWebSocketTransport& operator=(const CDPWebSocketTransport&) = delete;

    bool isConnected() const override;
    Task<CDPJSON> command(std::string method, JSONObject params) override;
    // A limit of 100 to 60000 ms.
    Task<CDPJSON> command(std::string method, JSONObject params, std::int64_t timeoutMilliseconds) override;
    std::vector<CDPEvent> drainEvents() override;
    void close() override;
    void observeLoading(std::string frameID) override;

    // Receives the app-event binding calls; without one they are counted as dropped.
    void setBindingHandler(BindingHandler handler);
    const BindingHandler& bindingHandler() const;
    std::uint64_t droppedBindingCalls() const;

    struct Connection;

private:
    std::shared_ptr<Connection> connection_;
};

} // namespace RecordingCore
