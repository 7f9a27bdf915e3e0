#include "Recorder/RecordingCore/CompletionLatch.h"

#include <chrono>
#include <future>
#include <thread>
#include <time.h>

namespace RecordingCore {

namespace {

// Nanoseconds of CLOCK_BOOTTIME: monotonic, and counting through suspend.
std::int64_t bootTimeNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

void CompletionLatch::whenFinished(std::function<void()> resume) {
    {
        std::lock_guard lock(mutex_);
        if (!finished_) {
            waiters_.push_back(std::move(resume));
            return;
        }
    }
    resume();
}

void CompletionLatch::wait() {
    std::promise<void> released;
    auto done = released.get_future();
    whenFinished([&released] { released.set_value(); });
    done.wait();
}

bool CompletionLatch::wait(std::int64_t timeoutMilliseconds) {
    if (timeoutMilliseconds < 1 || timeoutMilliseconds > 30000)
        return false;
    const std::int64_t deadline = bootTimeNanoseconds() + timeoutMilliseconds * 1'000'000;
    for (;;) {
        if (finished())
            return true;
        if (bootTimeNanoseconds() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CompletionLatch::finish() {
    std::vector<std::function<void()>> released;
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return;
        finished_ = true;
        released.swap(waiters_);
    }
    // Resumed outside the lock, so a waiter may use the latch again.
    for (auto& resume : released)
        resume();
}

bool CompletionLatch::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

} // namespace RecordingCore
