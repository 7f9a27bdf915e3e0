#pragma once
// A page connection played in the test process: each command is answered by the test's
// handler (or with an empty result), events are queued by the test, and every command is
// kept for the test to read. A virtual clock and sleep let timing rules run without waiting.
#include "Recorder/RecordingCore/CDP/CDPTransport.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WendlorinTests {

using namespace RecordingCore;

struct SentCommand {
    std::string method;
    CDPJSON params;
    std::optional<std::int64_t> timeoutMilliseconds;
};

class ScriptedTransport final : public CDPTransport {
public:
    // Answers a command: its result, or throws to fail it.
    using Handler = std::function<CDPJSON(const std::string& method, const CDPJSON& params)>;

    struct State {
        Handler handler;
        std::vector<SentCommand> sent;
        std::vector<CDPEvent> events;
        bool connected = true;
        std::vector<std::string> observedFrames;
    };

    explicit ScriptedTransport(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool isConnected() const override { return state_->connected; }
    Task<CDPJSON> command(std::string method, JSONObject params) override {
        co_return answer(std::move(method), CDPJSON(std::move(params)), std::nullopt);
    }
    Task<CDPJSON> command(std::string method, JSONObject params, std::int64_t timeoutMilliseconds) override {
        co_return answer(std::move(method), CDPJSON(std::move(params)), timeoutMilliseconds);
    }
    std::vector<CDPEvent> drainEvents() override { return std::exchange(state_->events, {}); }
    void close() override { state_->connected = false; }
    void observeLoading(std::string frameID) override { state_->observedFrames.push_back(std::move(frameID)); }

private:
    CDPJSON answer(std::string method, CDPJSON params, std::optional<std::int64_t> timeout) {
        if (!state_->connected)
            throw RecordingError::interrupted("CDP connection closed.");
        state_->sent.push_back({method, params, timeout});
        if (state_->handler)
            return state_->handler(method, params);
        return CDPJSON(JSONObject());
    }

    std::shared_ptr<State> state_;
};

// The methods of the commands sent, in order.
inline std::vector<std::string> methodsOf(const std::vector<SentCommand>& sent) {
    std::vector<std::string> methods;
    for (const auto& command : sent)
        methods.push_back(command.method);
    return methods;
}

// A clock that only sleeps move: each sleep is recorded and advances it.
struct VirtualClock {
    std::int64_t nanoseconds = 1'000'000'000;
    std::vector<std::int64_t> sleeps;

    std::function<std::int64_t()> now() {
        return [this] { return nanoseconds; };
    }
    std::function<Task<void>(std::int64_t)> sleep() {
        return [this](std::int64_t milliseconds) -> Task<void> {
            sleeps.push_back(milliseconds);
            nanoseconds += milliseconds * 1'000'000;
            co_return;
        };
    }
};

} // namespace WendlorinTests
