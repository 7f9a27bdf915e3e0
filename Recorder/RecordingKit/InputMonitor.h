#pragma once
// The monitor of the pointer and keys while a take records: every pointer, wheel and key
// event of the X server, the person's and the recorder's own alike, becomes one journal
// event for the owner, with whether it is the recorder's own synthetic input (it came
// through the server's XTEST devices, the ones the recorder posts through) and whether it
// is the emergency stop chord, Escape with Control, Alt (the recorder's Option) and Shift held.
#include "PlatformKit/X11/InputEvents.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace RecordingKit {

// One observed event in the recorder's terms: the event type numbers of the journal's
// rawEventType (1 and 2 left down and up, 3 and 4 right, 25 and 26 other, 5 moved, 6, 7 and
// 27 dragged, 22 wheel, 10 and 11 key down and up, 12 modifier change), the recorder's key
// code (a key the recorder has no code for is 0x8000 plus its X key code) and flags.
struct ObservedInput {
    std::uint64_t flags = 0;
    RecordingCore::CursorPoint location;
    std::int64_t buttonNumber = 0;
    std::int64_t keyCode = 0;
    // Host-clock nanoseconds of the event; 0 when it has none.
    std::int64_t timestamp = 0;
    std::int64_t sourceUserData = 0;
    std::int64_t sourceProcessID = 0;
    std::int64_t targetProcessID = 0;
};

class InputMonitorState {
public:
    using Handler = std::function<void(const RecordingCore::JournalEvent& event, bool synthetic, bool emergencyStop)>;

    InputMonitorState(std::int32_t processID, bool trackOwnedInputs, Handler handler);

    void receive(std::uint32_t type, const ObservedInput& event, std::optional<std::int32_t> foregroundPID);
    // Releases the buttons and keys the recorder's own events still hold, through input.
    void releaseOwnedInputs(PlatformKit::SyntheticInput* input);
    // The modifier flag of a modifier key code; none for other keys and Caps Lock.
    static std::optional<std::uint64_t> modifierFlag(std::uint16_t keyCode);

    std::set<std::int64_t> heldButtons() const;
    std::set<std::uint16_t> heldKeys() const;

private:
    std::int32_t processID_;
    bool trackOwnedInputs_;
    Handler handler_;
    mutable std::mutex lock_;
    std::set<std::int64_t> heldButtons_;
    std::set<std::uint16_t> heldKeys_;
};

class InputMonitor {
public:
    // The handler runs on the executor; failure gets one sentence when the monitor stops
    // seeing events. input posts the releases of stop(); windows gives the front application.
    InputMonitor(std::shared_ptr<InputMonitorState> state, std::function<void(const std::string&)> failure,
                 RecordingCore::asio::any_io_executor executor,
                 std::shared_ptr<PlatformKit::SyntheticInput> input = nullptr,
                 std::shared_ptr<PlatformKit::WindowSystem> windows = nullptr);
    ~InputMonitor();

    // Throws RecordingError invalid when the X server's input cannot be listened to.
    void start();
    void stop();
    bool isHealthy() const;

private:
    struct Translator;
    void deliver(const PlatformKit::RawInputEvent& raw);

    std::shared_ptr<InputMonitorState> state_;
    std::function<void(const std::string&)> failure_;
    RecordingCore::asio::any_io_executor executor_;
    std::shared_ptr<PlatformKit::SyntheticInput> input_;
    std::shared_ptr<PlatformKit::WindowSystem> windows_;
    std::shared_ptr<Translator> translator_;
    std::unique_ptr<PlatformKit::X11InputListener> listener_;
    std::shared_ptr<std::atomic<bool>> healthy_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace RecordingKit
