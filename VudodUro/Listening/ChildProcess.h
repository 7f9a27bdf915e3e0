#pragma once
// Runs an outside tool with arguments in a fixed, minimal environment, collecting its
// standard output and standard error while it runs, and ends it when its time runs out.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace VudodUro::ChildProcess {

struct Result {
    // The exit status; for a tool ended by a signal, the signal's number.
    std::int32_t status = 0;
    // Decoded as UTF-8, invalid bytes replaced.
    std::string standardOutput;
    std::string standardError;
    bool operator==(const Result&) const = default;
};

// The most of each output that is kept; the rest is read and dropped.
inline constexpr std::size_t maxOutputBytes = 64 * 1024 * 1024;
// How long a tool asked to end may take before it is killed.
inline constexpr std::chrono::seconds graceAfterTerminate{5};

// The bytes as UTF-8, each invalid byte replaced by U+FFFD.
std::string validUTF8(const std::string& bytes);

// Starts the tool (environment PATH=/usr/bin:/bin:/usr/sbin:/sbin and LANG=en_US.UTF-8
// only, standard input from /dev/null) and waits for it. After timeoutSeconds (at once when
// zero or less) it and what it started are sent SIGTERM (SIGKILL
// after the grace period). Throws the listening error "Could not start <name>:
// <reason>" when it cannot be started, and CancellationError on a stop request (the tool
// is ended first). A tool that ends badly gives its status.
Result run(const std::filesystem::path& tool, const std::vector<std::string>& arguments, double timeoutSeconds,
           std::stop_token stop = {});

} // namespace VudodUro::ChildProcess
