#pragma once
// A serial queue: work items run one at a time, in the order they were queued, on one
// thread of the queue's own. The thread ends when the queue goes away, after the work
// already queued.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace PlatformKit {

class SerialQueue {
public:
    // The label names the thread for debuggers and process listings.
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // Queues the work and returns at once. An exception that escapes the work is dropped:
    // work that must report a failure catches it itself.
    void async(std::function<void()> work);
    // Queues the work and returns when it has run. Must not be called from the queue.
    void sync(std::function<void()> work);
    // Queues the work once the delay has passed and returns at once. Delayed work that is
    // not due when the queue goes away is dropped.
    void asyncAfter(std::chrono::nanoseconds delay, std::function<void()> work);

private:
    void run(std::stop_token stop);

    std::string label_;
    std::mutex lock_;
    std::condition_variable_any ready_;
    std::deque<std::function<void()>> work_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;
    std::jthread thread_;
};

} // namespace PlatformKit
