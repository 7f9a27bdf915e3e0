#pragma once
// Releases waiters once something has finished: the drain of a running action, which
// stopping the take waits on with a bounded time-out. Its operations run one at a time;
// waiters resume in arrival order, each once.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace RecordingCore {

class CompletionLatch {
public:
    CompletionLatch() = default;
    CompletionLatch(const CompletionLatch&) = delete;
    CompletionLatch& operator=(const CompletionLatch&) = delete;

    // Runs resume once the latch is finished: at once when it already is, else from the
    // thread that calls finish(). A waiter that is never finished stays registered.
    void whenFinished(std::function<void()> resume);
    // Blocks the calling thread until the latch is finished.
    void wait();
    // Whether the latch is finished within the time-out, polled every 5 ms against a
    // deadline on the clock that keeps counting while the machine sleeps. A time-out
    // outside 1 to 30000 ms answers false at once. A timed waiter is never registered.
    bool wait(std::int64_t timeoutMilliseconds);
    // Finishes the latch and resumes every waiter; later calls do nothing.
    void finish();

    bool finished() const;

private:
    mutable std::mutex mutex_;
    bool finished_ = false;
    std::vector<std::function<void()>> waiters_;
};

} // namespace RecordingCore
