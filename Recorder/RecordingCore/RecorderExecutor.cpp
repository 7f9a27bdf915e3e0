#include "Recorder/RecordingCore/RecorderExecutor.h"

#include <boost/asio/multiple_exceptions.hpp>

namespace RecordingCore {

namespace detail {

bool isAborted(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const boost::system::system_error& failure) {
        return failure.code() == asio::error::operation_aborted;
    } catch (...) {
        return false;
    }
}

void rethrowFirst(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const asio::multiple_exceptions& several) {
        failure = several.first_exception();
    } catch (...) {
    }
    if (isAborted(failure))
        throw TaskCancelled();
    std::rethrow_exception(failure);
}

} // namespace detail

Task<void> sleepFor(Duration duration) {
    asio::steady_timer timer(co_await asio::this_coro::executor, duration);
    const auto [error] = co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (error == asio::error::operation_aborted)
        throw TaskCancelled();
}

Task<void> checkCancellation() {
    const auto state = co_await asio::this_coro::cancellation_state;
    if (state.cancelled() != asio::cancellation_type::none)
        throw TaskCancelled();
}

RecorderExecutor::RecorderExecutor(std::size_t workers)
    : work_(io_.get_executor()), workers_(workers == 0 ? 1 : workers), thread_([this] { io_.run(); }) {}

RecorderExecutor::~RecorderExecutor() {
    asio::post(io_, [this] { cancelAll(); });
    work_.reset();
    thread_.join();
    // Blocking calls still running finish on their workers; their callers are gone.
    workers_.join();
}

void RecorderExecutor::cancelAll() {
    stopping_ = true;
    // Emitting can end a task at once, which removes it from the set: emit on a copy.
    const auto running = running_;
    for (const auto& [signal, state] : running)
        if (running_.contains(signal))
            signal->emit(asio::cancellation_type::terminal);
}

} // namespace RecordingCore
