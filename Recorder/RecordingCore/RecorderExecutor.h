#pragma once
// The recorder's one executor: a single thread running a Boost.Asio io_context, on which
// every recorder operation runs as a C++20 coroutine. Tasks interleave only at their
// co_awaits; sleeps and limits are steady_timers; cancelling a task emits Asio's terminal
// cancellation into it and surfaces in the task as TaskCancelled; blocking calls run on a
// small worker pool and resume their caller on the executor. There is no other scheduler
// in the recorder.
#include "Recorder/RecordingCore/TaskCancelled.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace RecordingCore {

namespace asio = boost::asio;

// An operation that runs on the executor.
template <class T = void>
using Task = asio::awaitable<T>;

using Duration = std::chrono::steady_clock::duration;

// A cancelled task sees TaskCancelled, whatever it was waiting for.

// The values that belong to one task and travel with it across its awaits: the
// transaction it serves and the action that owns the input while it runs.
struct TaskContext {
    TaskContext(std::string transactionID = {}, std::optional<std::string> inputOwner = std::nullopt)
        : transactionID(std::move(transactionID)), inputOwner(std::move(inputOwner)) {}

    std::string transactionID;
    std::optional<std::string> inputOwner;
};

// Sleeps on the calling task's executor; TaskCancelled when the task is cancelled.
Task<void> sleepFor(Duration duration);

// Fails with TaskCancelled when the calling task has been cancelled, for loops that do
// synchronous work between their awaits.
Task<void> checkCancellation();

// Runs operation with a limit: its result, or none when the limit passed first (the
// operation is then cancelled and has run its clean-up). A void operation gives whether it
// finished in time.
template <class T>
Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> withinLimit(Duration limit, Task<T> operation);

class RecorderExecutor;

// A spawned task, seen from outside: it can be cancelled from any thread, and its result
// waited for from any thread but the executor's.
template <class T>
class TaskHandle {
public:
    // Asks the task to stop; it sees TaskCancelled at its current or next await. Only while
    // the executor lives (its end cancels every task anyway).
    void cancel() const;
    // Blocks until the task has ended; its result or its failure (TaskCancelled when cancelled).
    T wait() const;
    // Whether the task has ended, without blocking.
    bool done() const;

private:
    friend class RecorderExecutor;
    struct State {
        asio::cancellation_signal signal;
        std::promise<T> promise;
        std::shared_future<T> future = promise.get_future().share();
        bool finished = false; // touched on the executor only
        std::thread::id executorThread;
    };
    TaskHandle(RecorderExecutor* executor, std::shared_ptr<State> state) : executor_(executor), state_(std::move(state)) {}

    RecorderExecutor* executor_;
    std::shared_ptr<State> state_;
};

class RecorderExecutor {
    // The result type of a task body: Task<T>(TaskContext&) gives T.
    template <class Body>
    struct TaskResult {
        using type = typename std::invoke_result_t<Body&, TaskContext&>::value_type;
    };

public:
    // Starts the executor's thread and workers blocking-call threads.
    explicit RecorderExecutor(std::size_t workers = 2);
    // Cancels every task still running, lets them run their clean-up, and joins the threads.
    ~RecorderExecutor();
    RecorderExecutor(const RecorderExecutor&) = delete;
    RecorderExecutor& operator=(const RecorderExecutor&) = delete;

    asio::any_io_executor executor() { return io_.get_executor(); }
    bool onExecutorThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    // Starts a task on the executor; body gets the task's own context, which lives as long
    // as the task. Callable from any thread.
    template <class Body>
    auto spawn(TaskContext context, Body body) -> TaskHandle<typename TaskResult<Body>::type>;

    // Runs a task and waits for its result from another thread; refused on the executor's
    // own thread, where waiting would stop every task.
    template <class Body>
    auto run(TaskContext context, Body body) -> typename TaskResult<Body>::type {
        if (onExecutorThread())
            throw std::logic_error("RecorderExecutor::run waits for a task and cannot be called from the executor.");
        return spawn(std::move(context), std::move(body)).wait();
    }

    // Runs a blocking call on a worker and resumes the caller on its executor with the call's
    // result or failure. Cancelling the caller ends its wait at once with TaskCancelled; the
    // call itself finishes on its worker and its result is dropped.
    template <class Call>
    Task<std::invoke_result_t<Call&>> onWorker(Call call);

private:
    template <class T>
    friend class TaskHandle;

    // Ends every task still running (on the executor).
    void cancelAll();

    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    // Cancellation of each running task, reachable for shutdown; touched on the executor only.
    // Each entry keeps its task's state alive while the signal is emitted.
    std::unordered_map<asio::cancellation_signal*, std::shared_ptr<void>> running_;
    bool stopping_ = false;
    asio::thread_pool workers_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------
// Templates.

namespace detail {

// Whether an exception is the operation_aborted error Asio gives an interrupted wait.
bool isAborted(const std::exception_ptr& error);
// Rethrows the failure, or the first of several that Asio gathered; an interrupted wait
// becomes TaskCancelled.
[[noreturn]] void rethrowFirst(std::exception_ptr failure);

template <class T>
struct Outcome {
    std::optional<T> value;
};
template <>
struct Outcome<void> {};

} // namespace detail

template <class T>
void TaskHandle<T>::cancel() const {
    asio::post(executor_->io_, [state = state_] {
        if (!state->finished)
            state->signal.emit(asio::cancellation_type::terminal);
    });
}

template <class T>
T TaskHandle<T>::wait() const {
    if (std::this_thread::get_id() == state_->executorThread)
        throw std::logic_error("A task's result cannot be waited for on the executor.");
    return state_->future.get();
}

template <class T>
bool TaskHandle<T>::done() const {
    return state_->future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

template <class Body>
auto RecorderExecutor::spawn(TaskContext context, Body body) -> TaskHandle<typename TaskResult<Body>::type> {
    using T = typename TaskResult<Body>::type;
    auto state = std::make_shared<typename TaskHandle<T>::State>();
    state->executorThread = thread_.get_id();
    // The wrapper owns the context and the body for the task's whole life.
    auto wrapper = [](TaskContext context, Body body) -> Task<T> {
        try {
            co_return co_await body(context);
        } catch (const boost::system::system_error& error) {
            if (error.code() == asio::error::operation_aborted)
                throw TaskCancelled();
            throw;
        }
    };
    asio::post(io_, [this, state, task = wrapper(std::move(context), std::move(body))]() mutable {
        running_.emplace(&state->signal, state);
        auto finish = [this, state](std::exception_ptr error, auto... value) {
            state->finished = true;
            running_.erase(&state->signal);
            if (error) {
                try {
                    detail::rethrowFirst(error);
                } catch (...) {
                    state->promise.set_exception(std::current_exception());
                }
            } else {
                state->promise.set_value(std::move(value)...);
            }
        };
        asio::co_spawn(io_, std::move(task), asio::bind_cancellation_slot(state->signal.slot(), std::move(finish)));
        // A task that arrives while the executor shuts down is cancelled before it starts.
        if (stopping_)
            state->signal.emit(asio::cancellation_type::terminal);
    });
    return TaskHandle<T>(this, std::move(state));
}

template <class Call>
Task<std::invoke_result_t<Call&>> RecorderExecutor::onWorker(Call call) {
    using R = std::invoke_result_t<Call&>;
    auto outcome = std::make_shared<detail::Outcome<R>>();
    // A named initiation: GCC 12 can destroy a temporary of a co_await expression twice.
    auto initiation = [this, &call, outcome](auto handler) {
            using Handler = decltype(handler);
            struct Pending {
                std::optional<Handler> handler;
                asio::cancellation_slot slot;
                asio::any_io_executor resumeOn;
                // Resumes the waiting caller once, from a handler posted to its executor:
                // the first of the call's end and the caller's cancellation wins.
                void complete(std::exception_ptr error) {
                    if (!handler)
                        return;
                    if (slot.is_connected())
                        slot.clear();
                    Handler resume = std::move(*handler);
                    handler.reset();
                    std::move(resume)(error);
                }
            };
            auto pending = std::make_shared<Pending>();
            pending->resumeOn = asio::get_associated_executor(handler, io_.get_executor());
            pending->slot = asio::get_associated_cancellation_slot(handler);
            pending->handler.emplace(std::move(handler));
            // Resuming the caller inside the cancellation signal would let it reassign the
            // slot whose handler is running; the resumption is posted instead.
            if (pending->slot.is_connected())
                pending->slot.assign([pending](asio::cancellation_type) {
                    asio::post(pending->resumeOn,
                               [pending] { pending->complete(std::make_exception_ptr(TaskCancelled())); });
                });
            asio::post(workers_, [pending, outcome, call = std::move(call)]() mutable {
                std::exception_ptr error;
                try {
                    if constexpr (std::is_void_v<R>)
                        call();
                    else
                        outcome->value.emplace(call());
                } catch (...) {
                    error = std::current_exception();
                }
                auto resumeOn = pending->resumeOn;
                asio::post(resumeOn, [pending = std::move(pending), error] { pending->complete(error); });
            });
        };
    co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr)>(std::move(initiation),
                                                                                           asio::use_awaitable);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*outcome->value);
}

template <class T>
Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> withinLimit(Duration limit, Task<T> operation) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, limit);
    std::exception_ptr failure;
    try {
        auto result = co_await (std::move(operation) || timer.async_wait(asio::use_awaitable));
        if constexpr (std::is_void_v<T>) {
            co_return result.index() == 0;
        } else {
            if (result.index() == 0)
                co_return std::optional<T>(std::move(std::get<0>(result)));
            co_return std::optional<T>();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Both sides failed: the caller itself was cancelled while it waited, or the operation
    // failed and the timer was cancelled with it.
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none)
        throw TaskCancelled();
    detail::rethrowFirst(failure);
}

} // namespace RecordingCore
