#pragma once
// What the input tests share: the take options of a window, a capture target of one window
// that answers the input checks from the window's frame, the lines the GTK test app prints,
// read on a thread so that a test can wait for one with a limit, and a journal kept in memory.
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/VirtualInputTarget.h"
#include "tests/Support/ChildProcess.h"

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WendlorinTests {

inline RecordingKit::RivavuviVurordingOptions inputOptions(std::int32_t processID, std::uint32_t windowID,
                                                           RecordingCore::TutorialInputMode mode,
                                                           bool allowDrag = true) {
    using namespace RecordingCore;
    return RecordingKit::RivavuviVurordingOptions(
        "/tmp/take", processID, windowID, CaptureMode::window, mode, RecordingCodec::h264,
        RecordingKit::VirtualEventBackend::publicCGEvent, 30, 250, TutorialPacing::standard(), allowDrag, std::nullopt,
        30000, std::nullopt, BackgroundConfiguration(), TutorialInputBackendKind::native, std::nullopt,
        RecordingValidationMode::standard, CaptureFraming(), 200, 1500, std::nullopt, std::nullopt);
}

// A capture target of one window whose frame is given: a point must lie inside it, pointer
// events go to it, keys to its process. The checks can be told to fail.
class WindowInputTarget : public RecordingKit::VirtualInputTarget {
public:
    WindowInputTarget(RecordingKit::RivavuviVurordingOptions options, RecordingCore::CoordinateRect frame)
        : options_(std::move(options)), frame_(frame) {}

    const RecordingKit::RivavuviVurordingOptions& options() const override { return options_; }
    RecordingCore::CoordinateRect windowBounds() const override { return frame_; }
    std::optional<double> launchDate() const override { return 123.5; }
    bool hybridDragActive() const override { return hybridDrag; }
    bool physicalActionActive() const override { return physicalAction; }
    std::vector<RecordingCore::CoordinateRect> displayBounds() const override { return {{0, 0, 1920, 1080}}; }
    std::uint32_t displayID() const override { return display; }
    RecordingCore::Task<void> beginHybridDrag() override {
        if (options_.inputMode == RecordingCore::TutorialInputMode::hybrid)
            hybridDrag = true;
        co_return;
    }
    void endHybridDrag() override { hybridDrag = false; }
    bool originalProcessAlive() const override { return alive; }

    void validateInteractionPoint(const RecordingCore::CursorPoint& point) override { check(point); }
    void validate(const std::optional<RecordingCore::CursorPoint>& pointer, bool) override {
        if (pointer)
            check(*pointer);
    }
    void validateKeyboardTarget() override {
        if (keyboardRefusal)
            throw RecordingCore::RecordingError::invalid(*keyboardRefusal);
    }
    void validateCleanupReceiver() override {}
    std::pair<RecordingCore::CursorShape, std::string> cursorShape(const RecordingCore::CursorPoint&,
                                                                   std::optional<RecordingCore::CursorShape> hint) override {
        return {hint.value_or(RecordingCore::CursorShape::arrow), hint ? "hint" : "window"};
    }
    RecordingKit::PointerReceiver pointerReceiver(const RecordingCore::CursorPoint& point) override {
        for (const auto& [area, receiver] : overlays)
            if (PlatformKit::ScreenRect{area.x, area.y, area.width, area.height}.contains(point.x, point.y))
                return receiver;
        return {options_.processID, options_.windowID, {frame_.x, frame_.y}};
    }
    RecordingKit::KeyboardReceiver keyboardReceiver() override { return keyboard.value_or(
        RecordingKit::KeyboardReceiver{options_.processID, options_.windowID}); }

    bool hybridDrag = false;
    bool physicalAction = false;
    bool alive = true;
    std::uint32_t display = 0;
    std::optional<std::string> keyboardRefusal;
    std::optional<RecordingKit::KeyboardReceiver> keyboard;
    // Windows drawn over the recorded one (menus, dialogs) and the areas they cover.
    std::vector<std::pair<RecordingCore::CoordinateRect, RecordingKit::PointerReceiver>> overlays;

private:
    void check(const RecordingCore::CursorPoint& point) const {
        if (!(point.x >= frame_.x && point.y >= frame_.y && point.x < frame_.x + frame_.width &&
              point.y < frame_.y + frame_.height))
            throw RecordingCore::RecordingError::invalid("The point is outside the recorded window. No input was sent.");
    }

    RecordingKit::RivavuviVurordingOptions options_;
    RecordingCore::CoordinateRect frame_;
};

// The sentence of the RecordingError a call throws, else "accepted".
inline std::string refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const RecordingCore::RecordingError& error) {
        return error.description();
    }
    return "accepted";
}

// The journal lines a controller wrote.
struct Journal {
    std::vector<RecordingCore::JournalEvent> events;
    std::function<void(const RecordingCore::JournalEvent&)> writer() {
        return [this](const RecordingCore::JournalEvent& event) { events.push_back(event); };
    }
    // The kinds in order, leaving out the hand-off lines.
    std::vector<std::string> kinds(bool withHandoffs = false) const {
        std::vector<std::string> result;
        for (const auto& event : events)
            if (withHandoffs || event.kind != "input.handoff-attempted")
                result.push_back(event.kind);
        return result;
    }
    std::size_t count(const std::string& kind) const {
        std::size_t n = 0;
        for (const auto& event : events)
            n += event.kind == kind;
        return n;
    }
};

// Every line a child prints, collected on a thread.
class OutputLines {
public:
    // Ends the child when it goes, so that its reader ends too.
    explicit OutputLines(ChildProcess& child)
        : child_(child), reader_([this, &child] {
              for (;;) {
                  std::string line = child.readLine();
                  std::lock_guard lock(mutex_);
                  if (line.empty()) {
                      ended_ = true;
                      changed_.notify_all();
                      return;
                  }
                  lines_.push_back(std::move(line));
                  changed_.notify_all();
              }
          }) {}
    ~OutputLines() {
        ::kill(child_.pid(), SIGKILL);
        reader_.join();
    }

    // Waits for a line that matches, taking it and every line before it; none after the limit.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& matches,
                                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (!lines_.empty()) {
                std::string line = std::move(lines_.front());
                lines_.pop_front();
                seen_.push_back(line);
                if (matches(line))
                    return line;
            }
            if (ended_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout)
                if (lines_.empty())
                    return std::nullopt;
        }
    }
    std::optional<std::string> waitForLine(const std::string& wanted,
                                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return waitFor([&](const std::string& line) { return line == wanted; }, limit);
    }
    // Every line taken so far, for failure messages.
    std::string seen() {
        std::lock_guard lock(mutex_);
        std::string text;
        for (const auto& line : seen_)
            text += line + "\n";
        return text;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    std::vector<std::string> seen_;
    bool ended_ = false;
    ChildProcess& child_;
    std::thread reader_;
};

} // namespace WendlorinTests
