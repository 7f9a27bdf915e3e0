#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using namespace RecordingCore;
using namespace std::chrono_literals;

namespace {

// Gives the other tasks a turn, without a timer.
Task<void> yieldTurn() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// Sets a flag when it goes out of scope: the clean-up a cancelled task must still run.
struct CleanUp {
    std::atomic<bool>& ran;
    ~CleanUp() { ran = true; }
};

template <class T>
void expectCancelled(const TaskHandle<T>& task) {
    EXPECT_THROW(task.wait(), TaskCancelled);
}

} // namespace

TEST(RecorderExecutor, TasksInterleaveOnlyAtTheirAwaits) {
    RecorderExecutor executor;
    std::vector<std::string> log; // touched by tasks only, all on the executor thread
    std::atomic<int> offThread = 0;
    std::atomic<bool> go = false;
    auto body = [&](std::string name) {
        return [&, name](TaskContext&) -> Task<void> {
            // Both tasks are spawned before either begins its steps.
            while (!go)
                co_await yieldTurn();
            for (int step = 0; step < 3; ++step) {
                if (!executor.onExecutorThread())
                    ++offThread;
                log.push_back(name + " begins " + std::to_string(step));
                // Synchronous work between awaits is never split by the other task.
                volatile long sink = 0;
                for (long i = 0; i < 200000; ++i)
                    sink = sink + i;
                log.push_back(name + " ends " + std::to_string(step));
                co_await yieldTurn();
            }
        };
    };
    auto a = executor.spawn({"a"}, body("A"));
    auto b = executor.spawn({"b"}, body("B"));
    go = true;
    a.wait();
    b.wait();
    EXPECT_EQ(offThread, 0);
    ASSERT_EQ(log.size(), 12u);
    for (std::size_t i = 0; i < log.size(); i += 2)
        EXPECT_EQ(log[i + 1], log[i].substr(0, 1) + " ends " + log[i].substr(log[i].size() - 1)) << i;
    // Both ran before either finished: their turns alternate at the awaits.
    const std::string first = log[0].substr(0, 1);
    EXPECT_NE(log[2].substr(0, 1), first);
    EXPECT_EQ(log[4].substr(0, 1), first);
}

TEST(RecorderExecutor, CancellingAWaitGivesTheCancellationErrorAndRunsCleanUp) {
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<bool> workerReturned = false;
    RecorderExecutor executor; // ends first: its worker still uses the values above

    struct Case {
        std::string name;
        std::function<Task<void>()> wait;
    };
    const std::vector<Case> cases = {
        {"timer", [] { return sleepFor(1h); }},
        {"worker call",
         [&]() -> Task<void> {
             co_await executor.onWorker([&] {
                 released.wait_for(10s);
                 workerReturned = true;
             });
         }},
        {"limited wait", [] { return [] () -> Task<void> { co_await withinLimit(1h, sleepFor(1h)); }(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> cleanedUp = false;
        std::atomic<bool> waiting = false;
        std::promise<void> started;
        auto task = executor.spawn({"t-" + c.name}, [&](TaskContext&) -> Task<void> {
            CleanUp guard{cleanedUp};
            started.set_value();
            co_await c.wait();
            waiting = true; // never reached
        });
        started.get_future().wait();
        task.cancel();
        expectCancelled(task);
        EXPECT_TRUE(cleanedUp);
        EXPECT_FALSE(waiting);
    }
    // The cancelled caller did not wait for its blocking call, which finishes on its own.
    EXPECT_FALSE(workerReturned);
    release.set_value();
}

TEST(RecorderExecutor, ABlockingCallDoesNotDelayAnotherTasksTimer) {
    std::promise<void> timerFired;
    auto fired = timerFired.get_future().share();
    RecorderExecutor executor;
    // The worker call blocks until the other task's timer has fired; were it run on the
    // executor, that timer could never fire and the call would give up.
    auto blocking = executor.spawn({"blocking"}, [&](TaskContext&) -> Task<bool> {
        co_return co_await executor.onWorker([&] { return fired.wait_for(10s) == std::future_status::ready; });
    });
    auto timed = executor.spawn({"timed"}, [&](TaskContext&) -> Task<void> {
        co_await sleepFor(5ms);
        timerFired.set_value();
    });
    timed.wait();
    EXPECT_TRUE(blocking.wait());
}

TEST(RecorderExecutor, WorkerResultsAndFailuresReachTheCallerOnTheExecutor) {
    RecorderExecutor executor;
    const auto result = executor.run({"w"}, [&](TaskContext&) -> Task<std::string> {
        const auto text = co_await executor.onWorker([] { return std::string("from a worker"); });
        EXPECT_TRUE(executor.onExecutorThread());
        try {
            co_await executor.onWorker([]() -> int { throw std::runtime_error("disk full"); });
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(executor.onExecutorThread());
            co_return text + ", then " + error.what();
        }
        co_return text;
    });
    EXPECT_EQ(result, "from a worker, then disk full");
}

TEST(RecorderExecutor, ATasksContextStaysWithItAcrossAwaits) {
    RecorderExecutor executor;
    auto body = [](std::string owner) {
        return [owner](TaskContext& context) -> Task<std::vector<std::string>> {
            std::vector<std::string> seen;
            context.inputOwner = owner;
            for (int i = 0; i < 4; ++i) {
                if (i % 2)
                    co_await yieldTurn();
                else
                    co_await sleepFor(1ms);
                seen.push_back(context.transactionID + "/" + context.inputOwner.value_or("none"));
            }
            co_return seen;
        };
    };
    auto first = executor.spawn({"tx-1"}, body("click-1"));
    auto second = executor.spawn({"tx-2", "type-2"}, body("type-2"));
    EXPECT_EQ(first.wait(), std::vector<std::string>(4, "tx-1/click-1"));
    EXPECT_EQ(second.wait(), std::vector<std::string>(4, "tx-2/type-2"));
}

TEST(RecorderExecutor, LimitsEndSlowOperationsAndKeepQuickResults) {
    RecorderExecutor executor;
    std::atomic<bool> cleanedUp = false;
    const auto outcome = executor.run({"limit"}, [&](TaskContext&) -> Task<std::pair<std::optional<int>, std::optional<int>>> {
        auto quick = co_await withinLimit(1h, []() -> Task<int> { co_return 7; }());
        auto slow = co_await withinLimit(1ms, [&]() -> Task<int> {
            CleanUp guard{cleanedUp};
            co_await sleepFor(1h);
            co_return 8;
        }());
        co_return std::pair{quick, slow};
    });
    EXPECT_EQ(outcome.first, 7);
    EXPECT_EQ(outcome.second, std::nullopt);
    EXPECT_TRUE(cleanedUp);
    EXPECT_TRUE(executor.run({"void"}, [](TaskContext&) -> Task<bool> { co_return co_await withinLimit(1h, sleepFor(0ms)); }));
}

TEST(RecorderExecutor, FailuresReachTheWaiterAndRunRefusesTheExecutorThread) {
    RecorderExecutor executor;
    EXPECT_THROW(executor.run({"f"}, [](TaskContext&) -> Task<int> {
        throw std::invalid_argument("bad step");
        co_return 0;
    }), std::invalid_argument);
    const bool refused = executor.run({"r"}, [&](TaskContext&) -> Task<bool> {
        try {
            executor.run({"inner"}, [](TaskContext&) -> Task<void> { co_return; });
        } catch (const std::logic_error&) {
            co_return true;
        }
        co_return false;
    });
    EXPECT_TRUE(refused);
}

TEST(RecorderExecutor, ShuttingDownCancelsRunningTasks) {
    std::atomic<bool> cleanedUp = false;
    std::optional<TaskHandle<void>> task;
    {
        RecorderExecutor executor;
        std::promise<void> started;
        task = executor.spawn({"long"}, [&](TaskContext&) -> Task<void> {
            CleanUp guard{cleanedUp};
            started.set_value();
            co_await sleepFor(1h);
        });
        started.get_future().wait();
    }
    EXPECT_TRUE(cleanedUp);
    EXPECT_TRUE(task->done());
}
