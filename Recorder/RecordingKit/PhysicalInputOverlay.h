#pragma once
// The small panel that asks the person before the recorder takes the real pointer: it names
// the purpose, counts down 5 seconds and then continues by itself unless the person presses
// Wait or Cancel; while the recorder works it hides or shows a Cancel button; at the end it
// shows the result with Dismiss and closes itself shortly after. It is an X window of its
// own (drawn with Cairo and Pango) that stays above the other windows, never takes the
// keyboard focus and keeps inside the display's work area.
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace RecordingKit {

class PhysicalInputOverlay {
public:
    struct Avoided {
        RecordingCore::CoordinateRect rect;
        double weight = 1;
    };

    // What the panel shows now, in root-window coordinates.
    struct View {
        bool visible = false;
        std::string heading;
        std::string detail;
        std::string countdown;
        bool countdownShown = false;
        bool progress = false;
        std::string primaryTitle;
        bool primaryShown = false;
        bool waitShown = false;
        bool cancelShown = false;
        bool cancelEnabled = true;
        PlatformKit::ScreenRect frame;
        PlatformKit::ScreenRect waitButton;
        PlatformKit::ScreenRect cancelButton;
        PlatformKit::ScreenRect primaryButton;
    };

    static constexpr double width = 350;
    static constexpr double height = 178;

    // A panel on the X server of DISPLAY whose handlers run on the executor; windows gives the
    // displays' work areas. Throws X11Error without a connection.
    PhysicalInputOverlay(RecordingCore::asio::any_io_executor executor, std::shared_ptr<PlatformKit::WindowSystem> windows);
    ~PhysicalInputOverlay();
    PhysicalInputOverlay(const PhysicalInputOverlay&) = delete;
    PhysicalInputOverlay& operator=(const PhysicalInputOverlay&) = delete;

    // Asks the person; returns when physical input may start. Throws RecordingError busy
    // when a request already waits, interrupted when the person cancels, and the caller's
    // cancellation.
    RecordingCore::Task<> request(std::string purpose, std::function<void()> onCancel);
    void working(const std::string& heading, const std::string& detail, std::function<void()> onCancel, bool shows);
    void finish(const std::string& heading, const std::string& detail, bool problem);
    void close();

    // Screen areas the panel should not cover, set before it is shown.
    std::vector<Avoided> avoiding;

    View view() const;
    // A request waits for the person's answer.
    bool isAwaitingApproval() const { return isAwaitingApproval_; }
    // Where the panel goes among the work area's corners and edges, given the avoided areas.
    static PlatformKit::ScreenRect placement(const PlatformKit::ScreenRect& usable, const std::vector<Avoided>& avoiding);

private:
    struct Window;
    // No countdown any more: the deadline is dropped, the countdown and Wait hidden.
    void stopCountdown();
    void primaryPressed();
    void cancelPressed();
    void waitPressed();
    void show();
    void hide();
    void redraw();
    void pressedAt(double x, double y);

    RecordingCore::asio::any_io_executor executor_;
    std::shared_ptr<PlatformKit::WindowSystem> windows_;
    std::shared_ptr<Window> window_;
    View view_;
    std::optional<bool> decision_;
    std::function<void()> onCancel_;
    std::string approvalPurpose_;
    std::optional<std::chrono::steady_clock::time_point> countdownDeadline_;
    bool isAwaitingApproval_ = false;
    // Each automatic close after a result belongs to one generation; a later show or close
    // makes it stale.
    std::uint64_t closeGeneration_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace RecordingKit
