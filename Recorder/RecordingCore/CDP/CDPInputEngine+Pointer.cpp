// The page's pointer: paced moves along eased paths (sixty samples a second, timed on
// one reading of the clock so that a slow browser thins the path out instead of
// stretching it), hover paths, and single, double and triple clicks with held modifiers.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cmath>

namespace RecordingCore {

namespace {

constexpr std::int64_t samplesPerSecond = 60;
constexpr std::int64_t longestMove = 10000;
constexpr std::int64_t betweenClicks = 80;

} // namespace

Task<void> CDPInputEngine::move(CursorPoint to, std::optional<std::int64_t> requestedMilliseconds) {
    if (hasStagedButton())
        throw RecordingError::invalid("Use drag_to while a CDP drag is held.");
    auto ready = requireReady(false);
    co_await std::move(ready);
    if (!mapping_)
        throw RecordingError::invalid("CDP is not connected.");
    mapping_->cssPoint(to);
    const double distance = std::hypot(to.x - position_.x, to.y - position_.y);
    // Nothing to travel: the current point and the target at once.
    const std::int64_t duration =
        distance < 0.25 ? 0 : std::min(pacing_.moveMilliseconds(distance, requestedMilliseconds), longestMove);
    auto samples = CursorPath::make(position_, to, duration, samplesPerSecond, pacing_.motion(),
                                    mapping_->globalViewport);
    auto following = follow(std::move(samples));
    co_await std::move(following);
}

Task<void> CDPInputEngine::follow(std::vector<CursorSample> samples) {
    const std::int64_t start = now_();
    std::size_t next = 0;
    while (next < samples.size()) {
        const std::int64_t wait = start + samples[next].offsetNanoseconds - now_();
        if (wait >= 1'000'000) {
            auto sleeping = sleep_(wait / 1'000'000);
            co_await std::move(sleeping);
        }
        auto ready = requireReady(false);
        co_await std::move(ready);
        auto checking = checkMetadata();
        co_await std::move(checking);
        std::size_t reached = 0;
        CursorPoint point = samples[0].point;
        if (next > 0) {
            const auto [index, at] =
                CursorPath::position(samples, now_() - start, static_cast<std::int64_t>(next));
            reached = static_cast<std::size_t>(index);
            point = at;
        }
        if (!dragData_) {
            auto moving = mouse("mouseMoved", point, mouseButton_, 0, false);
            co_await std::move(moving);
        } else {
            if (!dragEntered_) {
                auto entering = dragEvent("dragEnter", point, false);
                co_await std::move(entering);
                dragEntered_ = true;
            }
            auto over = dragEvent("dragOver", point, false);
            co_await std::move(over);
        }
        next = reached + 1;
    }
}

Task<void> CDPInputEngine::hover(std::vector<CursorSample> samples) {
    if (samples.empty() || hasOwnedInput())
        throw RecordingError::invalid("Hover needs a path with no owned input.");
    for (const auto& sample : samples) {
        if (!mapping_)
            throw RecordingError::invalid("CDP is not connected.");
        mapping_->cssPoint(sample.point);
    }
    auto moving = move(samples.front().point);
    co_await std::move(moving);
    if (samples.size() == 2 && samples[0].point == samples[1].point) {
        auto dwelling = dwell(samples[1].offsetNanoseconds / 1'000'000);
        co_await std::move(dwelling);
    } else {
        auto following = follow(std::move(samples));
        co_await std::move(following);
    }
}

Task<void> CDPInputEngine::click(CursorPoint at, std::int64_t button, std::int64_t count,
                                 std::vector<std::string> modifierNames, std::optional<std::int64_t> preClickDelay) {
    if (hasOwnedInput() || button < 0 || button > 2 || count < 1 || count > 3 ||
        (preClickDelay && (*preClickDelay < 0 || *preClickDelay > 10000)))
        throw RecordingError::invalid("Invalid CDP click or unresolved owned input.");
    auto modifiers = CDPKeys::modifiers(modifierNames);
    auto moving = move(at);
    co_await std::move(moving);
    auto approaching = dwell(preClickDelay.value_or(pacing_.approachHoldMilliseconds()));
    co_await std::move(approaching);
    auto pressing = pressModifiers(std::move(modifiers));
    co_await std::move(pressing);
    for (std::int64_t click = 1; click <= count; ++click) {
        auto ready = requireReady(false);
        co_await std::move(ready);
        auto checking = checkMetadata();
        co_await std::move(checking);
        auto down = mouse("mousePressed", at, button, click, false);
        co_await std::move(down);
        auto holding = dwell(pacing_.clickHoldMilliseconds());
        co_await std::move(holding);
        auto up = mouse("mouseReleased", at, button, click, false);
        co_await std::move(up);
        mouseButton_.reset();
        if (click == count)
            break;
        // The next press would land on another document or tab.
        if (pageLoad_)
            throw CDPPageLoaded(pageLoad_->to);
        if (newTab_)
            throw CDPPageLoaded(newTab_->to, CDPTabChange::opened);
        if (tabGone_)
            throw CDPPageLoaded("", CDPTabChange::closed);
        auto pausing = dwell(betweenClicks);
        co_await std::move(pausing);
    }
    const bool moved = pageMoved();
    while (!keys_.empty()) {
        const CDPKey last = keys_.back();
        auto releasing = key(last, false, {}, modifierMask_ & ~static_cast<std::int64_t>(last.modifier), moved);
        co_await std::move(releasing);
    }
}

} // namespace RecordingCore
