#include "PlatformKit/System/SerialQueue.h"

#include <future>
#include <pthread.h>

namespace PlatformKit {

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), thread_([this](std::stop_token stop) { run(stop); }) {
    // Thread names hold at most 15 bytes: the label's end says most about it.
    const std::string name = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
    ::pthread_setname_np(thread_.native_handle(), name.c_str());
}

SerialQueue::~SerialQueue() {
    thread_.request_stop();
    ready_.notify_all();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        work_.push_back(std::move(work));
    }
    ready_.notify_one();
}

void SerialQueue::sync(std::function<void()> work) {
    std::promise<void> done;
    auto finished = done.get_future();
    async([&] {
        try {
            work();
        } catch (...) {
            done.set_exception(std::current_exception());
            return;
        }
        done.set_value();
    });
    finished.get();
}

void SerialQueue::asyncAfter(std::chrono::nanoseconds delay, std::function<void()> work) {
    {
        std::lock_guard guard(lock_);
        delayed_.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
    }
    ready_.notify_one();
}

void SerialQueue::run(std::stop_token stop) {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock guard(lock_);
            for (;;) {
                // Delayed work that is due joins the queue in the order of its times.
                const auto now = std::chrono::steady_clock::now();
                while (!delayed_.empty() && delayed_.begin()->first <= now) {
                    work_.push_back(std::move(delayed_.begin()->second));
                    delayed_.erase(delayed_.begin());
                }
                if (!work_.empty())
                    break;
                if (stop.stop_requested())
                    return; // stopped, and nothing is left to do
                if (delayed_.empty())
                    ready_.wait(guard, stop, [&] { return !work_.empty(); });
                else
                    ready_.wait_until(guard, stop, delayed_.begin()->first, [&] { return !work_.empty(); });
            }
            next = std::move(work_.front());
            work_.pop_front();
        }
        try {
            next();
        } catch (...) {
        }
    }
}

} // namespace PlatformKit
