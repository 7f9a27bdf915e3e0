#pragma once
// How the recorder talks to one browser page: commands with their results, the queued
// page events, and the end of the connection. Everything runs on the recorder's executor.
#include "Recorder/RecordingCore/CDP/CDPWireMessage.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RecordingCore {

class CDPTransport {
public:
    virtual ~CDPTransport() = default;

    // True until the transport has failed or been closed.
    virtual bool isConnected() const = 0;
    // Sends one command and returns its reply's result (an object), with the transport's
    // own time limit.
    virtual Task<CDPJSON> command(std::string method, JSONObject params) = 0;
    // The same with a limit of its own; a transport without per-command limits ignores it.
    virtual Task<CDPJSON> command(std::string method, JSONObject params, std::int64_t timeoutMilliseconds) {
        (void)timeoutMilliseconds;
        auto sent = command(std::move(method), std::move(params));
        co_return co_await std::move(sent);
    }
    // The queued events, oldest first; the queue is left empty.
    virtual std::vector<CDPEvent> drainEvents() = 0;
    // Ends the transport; commands still waiting fail.
    virtual void close() = 0;
    // Names the frame whose frame-level loading events are queued.
    virtual void observeLoading(std::string frameID) { (void)frameID; }
};

} // namespace RecordingCore
