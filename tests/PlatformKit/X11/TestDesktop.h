#pragma once
// A private X desktop for one test: Xvfb on a free display number and openbox on it, with
// DISPLAY pointed at it for the test's life. Everything is stopped when it goes.
#include "tests/Support/ChildProcess.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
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

class TestDesktop {
public:
    TestDesktop() {
        server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        const std::string number = server_->readLine();
        if (number.empty())
            throw std::runtime_error("Xvfb did not start");
        name_ = ":" + number;
        display_.emplace("DISPLAY", name_);
        config_.emplace("XDG_CONFIG_HOME", (folder_.path() / "config").string());
        windowManager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"});
        if (!waitUntil([this] { return windowManagerRunning(); }, std::chrono::seconds(30))) {
            ::kill(windowManager_->pid(), SIGTERM);
            const auto result = windowManager_->finish();
            windowManager_.reset();
            throw std::runtime_error("openbox did not start on " + name_ + ": " + result.err);
        }
    }
    // Stopped with SIGTERM so that Xvfb removes its socket and lock file.
    ~TestDesktop() {
        for (auto* process : {windowManager_.get(), server_.get()}) {
            if (!process)
                continue;
            ::kill(process->pid(), SIGTERM);
            process->finish();
        }
    }

    const std::string& name() const { return name_; }

    // Runs an X program of the system (xrandr, xprop) on this desktop.
    ProcessResult run(std::vector<std::string> arguments) const { return ChildProcess::run(arguments); }

private:
    // openbox announces itself before it manages new windows: wait for the root's
    // substructure redirect and the work area, which it sets once it is ready.
    bool windowManagerRunning() const {
        xcb_connection_t* x = xcb_connect(name_.c_str(), nullptr);
        bool running = false;
        if (!xcb_connection_has_error(x)) {
            const auto root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
            auto* attributes = xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, root), nullptr);
            running = attributes && (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT);
            free(attributes);
            for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA"}) {
                auto* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 1, std::strlen(name), name), nullptr);
                if (!atom || atom->atom == XCB_ATOM_NONE) {
                    running = false;
                } else {
                    auto* property = xcb_get_property_reply(
                        x, xcb_get_property(x, 0, root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4), nullptr);
                    running = running && property && xcb_get_property_value_length(property) >= 4;
                    free(property);
                }
                free(atom);
            }
        }
        xcb_disconnect(x);
        return running;
    }

    TemporaryFolder folder_;
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
    std::optional<ScopedEnvironment> display_;
    std::optional<ScopedEnvironment> config_;
    std::unique_ptr<ChildProcess> windowManager_;
};

// The X test client as a child process: opens windows on request and prints their ids.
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
    void kill() { ::kill(process_.pid(), SIGKILL); process_.finish(); }

private:
    ChildProcess process_;
};

} // namespace WendlorinTests
