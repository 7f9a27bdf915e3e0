#pragma once
// The X test client as a child process on the current desktop: it opens windows on
// request and prints their ids. And a bounded wait for what the window manager does on
// its own time.
#include "tests/Support/ChildProcess.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace WendlorinTests {

// Waits until the condition holds, checking every 20 ms; false when it still does not
// after the limit.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

class TestClient {
public:
    TestClient() : process_({std::string(WENDLORIN_BINARY_DIR) + "/bin/x11-test-client"}) {}

    std::uint32_t open(const std::string& line) {
        process_.write("window " + line + "\n");
        const std::string id = process_.readLine();
        if (id.empty())
            throw std::runtime_error("the test client did not open: " + line);
        return std::uint32_t(std::stoul(id));
    }
    pid_t pid() const { return process_.pid(); }
    void kill() {
        ::kill(process_.pid(), SIGKILL);
        process_.finish();
    }

private:
    ChildProcess process_;
};

} // namespace WendlorinTests
