#pragma once
// The pointer and key input of the whole X server, listened to and never changed: XInput2
// raw events selected on the root window, read on a connection and thread of their own,
// each with the device it came from, so that input faked through XTEST is told from the
// person's own mouse and keyboard.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace PlatformKit {

struct RawInputEvent {
    enum class Kind { keyPress, keyRelease, buttonPress, buttonRelease, motion };
    Kind kind = Kind::motion;
    // The X key code or pointer button.
    std::uint32_t detail = 0;
    // Server time in milliseconds (the server's monotonic clock, 32 bits).
    std::uint32_t time = 0;
    // The device that made the event, and whether it is one of the server's XTEST devices.
    std::uint16_t sourceDevice = 0;
    bool fromXTest = false;
    // Where the pointer is, read when the event arrived.
    double x = 0;
    double y = 0;
};

class X11InputListener {
public:
    using Handler = std::function<void(const RawInputEvent&)>;
    // Called once when the connection to the server is lost.
    using Failure = std::function<void()>;

    // Connects to the display named (DISPLAY when empty) and starts listening. Throws
    // X11Error without a connection or without XInput 2.
    X11InputListener(Handler handler, Failure failure, const std::string& displayName = std::string());
    // Stops the thread and closes the connection.
    ~X11InputListener();
    X11InputListener(const X11InputListener&) = delete;
    X11InputListener& operator=(const X11InputListener&) = delete;

    // The thread still reads events.
    bool listening() const { return listening_; }

private:
    void run();

    struct Connection;
    std::unique_ptr<Connection> connection_;
    Handler handler_;
    Failure failure_;
    std::atomic<bool> listening_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace PlatformKit
