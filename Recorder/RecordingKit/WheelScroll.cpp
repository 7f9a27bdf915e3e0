#include "Recorder/RecordingKit/WheelScroll.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

namespace RecordingKit {

using RecordingCore::CursorPoint;
using RecordingCore::RecordingError;
using RecordingCore::Task;
using RecordingCore::TaskContext;
using Phase = SyntheticEvent::ScrollPhase;

Task<> WheelScroll::sleep(std::int64_t deadline) {
    const std::int64_t remaining = deadline - VirtualInputController::now();
    if (remaining < 1) {
        co_await RecordingCore::checkCancellation();
        co_return;
    }
    co_await RecordingCore::sleepFor(std::chrono::nanoseconds(remaining));
}

Task<> WheelScroll::play(const RecordingCore::ScrollMotion& motion,
                         std::optional<std::pair<std::int64_t, std::int64_t>> refresh, Send send) {
    if (!(motion.distance() > 0))
        co_return;
    const std::int64_t now = VirtualInputController::now();
    const RecordingCore::WheelFrames frames(now, refresh ? refresh->first : now,
                                            refresh ? refresh->second : defaultPeriodNanoseconds);
    co_await sleep(frames.start);
    send(0, Phase::began);
    std::int64_t sent = 0;
    std::int64_t nextFrame = 1;
    std::int64_t deadline = frames.start + nextFrame * frames.period;
    const std::int64_t end = motion.durationMilliseconds() * 1'000'000;
    std::exception_ptr failure;
    try {
        for (;;) {
            if (deadline > VirtualInputController::now())
                co_await RecordingCore::sleepFor(std::chrono::nanoseconds(deadline - VirtualInputController::now()));
            else
                co_await RecordingCore::checkCancellation();
            const std::int64_t late = (VirtualInputController::now() - frames.start + frames.period / 2) / frames.period;
            const std::int64_t frame = std::max(nextFrame, late);
            const std::int64_t elapsed = frame * frames.period;
            const std::int64_t points = motion.wholePoints(elapsed);
            if (points != sent)
                send(points - sent, Phase::changed);
            if (elapsed >= end)
                break;
            sent = points;
            nextFrame = frame + 1;
            deadline = frames.start + nextFrame * frames.period;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            send(0, Phase::ended);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    send(0, Phase::ended);
}

std::optional<std::pair<std::int64_t, std::int64_t>> DisplayRefresh::latest(PlatformKit::WindowSystem& windows,
                                                                            std::uint32_t displayID) {
    for (const PlatformKit::SystemDisplay& display : windows.displays())
        if (display.id == displayID && display.refreshPeriodNanoseconds)
            return std::pair<std::int64_t, std::int64_t>(VirtualInputController::now(),
                                                         *display.refreshPeriodNanoseconds);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// The scroll verb of the virtual input controller.

Task<> VirtualInputController::scroll(const TaskContext& context, std::string direction,
                                      RecordingCore::ScrollDistance distance,
                                      std::optional<std::int64_t> durationMilliseconds) {
    const bool known = direction == "up" || direction == "down" || direction == "left" || direction == "right";
    if (!known || !distance.valid())
        throw RecordingError::invalid("Scroll requires a direction and 1–50 ticks or 1–2000 points.");
    if (validateAdmission_)
        validateAdmission_();
    target_.validateInteractionPoint(position_);
    std::int64_t lastCheck = now();
    const RecordingCore::ScrollMotion motion = distance.motion(pacing_.speed(), durationMilliseconds);
    const auto refresh = devices_.windows ? DisplayRefresh::latest(*devices_.windows, target_.displayID()) : std::nullopt;
    // X wheels move in clicks: each 40 points of the motion is one click, at most one a frame,
    // and a click still owed when the motion ends goes with the ended phase.
    std::int64_t travelled = 0;
    std::int64_t clicksSent = 0;
    const auto clicksOwed = [&] { return (travelled + 20) / RecordingCore::ScrollDistance::pointsPerTick - clicksSent; };
    auto wheelSend = [&](std::int64_t pixels, Phase phase) {
        if (now() - lastCheck > 99'999'999) {
            target_.validateInteractionPoint(position_);
            lastCheck = now();
        }
        const std::int32_t p = std::int32_t(std::clamp<std::int64_t>(pixels, std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max()));
        travelled += pixels;
        SyntheticEvent event;
        event.type = SyntheticEvent::Type::scrollWheel;
        event.phase = phase;
        event.location = position_;
        event.flags = flags();
        event.wheelVertical = direction == "up" ? p : direction == "down" ? -p : 0;
        event.wheelHorizontal = direction == "left" ? p : direction == "right" ? -p : 0;
        const std::int64_t owed = clicksOwed();
        event.wheelClicks = std::int32_t(phase == Phase::ended ? std::max<std::int64_t>(owed, 0) : std::clamp<std::int64_t>(owed, 0, 1));
        // The wheel button follows the direction word, also for a phase event with no delta.
        if (event.wheelVertical == 0 && event.wheelHorizontal == 0) {
            if (direction == "up")
                event.wheelVertical = event.wheelClicks ? 1 : 0;
            else if (direction == "down")
                event.wheelVertical = -(event.wheelClicks ? 1 : 0);
            else if (direction == "left")
                event.wheelHorizontal = event.wheelClicks ? 1 : 0;
            else
                event.wheelHorizontal = -(event.wheelClicks ? 1 : 0);
        }
        this->send(context, event, position_, false);
        clicksSent += event.wheelClicks;
        emit(context, "pointer.scroll");
    };
    co_await WheelScroll::play(motion, refresh, wheelSend);
    refreshShape(context, position_);
}

} // namespace RecordingKit
