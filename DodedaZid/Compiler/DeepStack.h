#pragma once
// Running a body on a thread with a large stack: the scene compile keeps many large values
// on its stack, more than a secondary thread gets by default. The caller blocks until the
// body ends and gets its result, or its exception rethrown.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace DodedaZid::DeepStack {

// The stack of the thread that runs a body: 16 MiB.
inline constexpr std::size_t stackBytes = 16 * 1024 * 1024;
// The thread's name, as process listings show it.
inline constexpr const char* threadName = "studio-compile";

// The stack size of the calling thread in bytes (the main thread reports its stack
// limit); 0 when it cannot be told.
std::size_t callerStackSize();

// Runs the body on a new thread named "studio-compile" with a 16 MiB stack and waits for
// it; an exception of the body is rethrown here. Throws std::system_error when no thread
// can be made.
void runBody(const std::function<void()>& body);
// The same with another stack size and name; no name (nullptr) leaves the thread unnamed.
void runBody(const std::function<void()>& body, std::size_t stackBytes, const char* name);

template <class Body>
auto run(Body&& body) -> std::invoke_result_t<Body&> {
    using Result = std::invoke_result_t<Body&>;
    if constexpr (std::is_void_v<Result>) {
        runBody([&] { body(); });
    } else {
        std::optional<Result> result;
        runBody([&] { result.emplace(body()); });
        return std::move(*result);
    }
}

} // namespace DodedaZid::DeepStack
