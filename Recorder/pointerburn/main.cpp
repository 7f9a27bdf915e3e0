// pointerburn: draws the recorded pointer, clicks and menus into a finished take's clean
// tutorial.mov, from the take's own cursor-track.json or an edited track, as a new movie
// beside it. Prints the new movie's path; on failure the reason, with exit status 1.
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/CursorMovieRenderer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using RecordingCore::RecordingError;

const char* const usage = "Usage: pointerburn --directory SESSION [--track EDITED.json] [--output new.mov] "
                          "[--codec hevc|h264] [--fps 30|60]";

// A decimal integer with an optional sign and nothing else.
std::optional<std::int64_t> integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A path as the file-URL constructor makes it: relative to the working folder.
std::filesystem::path absolute(const std::string& path) {
    std::filesystem::path result = std::filesystem::absolute(path);
    // A folder given with a final "/" names the same folder.
    while (result.has_relative_path() && result.filename().empty())
        result = result.parent_path();
    return result;
}

std::filesystem::path run(const std::vector<std::string>& arguments, std::stop_token stop) {
    if (arguments.size() % 2 != 0)
        throw RecordingError::invalid("Arguments must be --name value pairs.");
    std::map<std::string, std::string> values;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
        const std::string& name = arguments[i];
        const bool known = name == "--directory" || name == "--track" || name == "--output" ||
                           name == "--codec" || name == "--fps";
        if (!known || values.contains(name))
            throw RecordingError::invalid("Unknown or duplicate renderer argument.");
        values[name] = arguments[i + 1];
    }
    // An empty path names no folder or file; it gets the usage, not a library's text.
    if (!values.contains("--directory") || values["--directory"].empty() ||
        (values.contains("--track") && values["--track"].empty()))
        throw RecordingError::invalid(usage);
    const auto codec =
        RecordingCore::parseRecordingCodec(values.contains("--codec") ? values["--codec"] : "hevc");
    if (!codec || !RecordingCore::takeCodecs().contains(*codec))
        throw RecordingError::invalid("Invalid codec or FPS.");
    const auto fps = integer(values.contains("--fps") ? values["--fps"] : "60");
    if (!fps)
        throw RecordingError::invalid("Invalid codec or FPS.");

    std::optional<std::filesystem::path> track;
    if (values.contains("--track"))
        track = std::filesystem::absolute(values["--track"]);
    const std::string output = values.contains("--output") ? values["--output"] : "tutorial-with-cursor.mov";
    // Validation warnings stay in the movie's report; the command does not print them.
    return RecordingKit::CursorMovieRenderer::render(absolute(values["--directory"]), track, output, *codec,
                                                     *fps, RecordingCore::RecordingValidationMode::standard,
                                                     {}, std::move(stop));
}

} // namespace

// libx265 keeps one parameter block of every encoder it opens, and fontconfig its font
// lists, until the process ends. A build with the leak checker must not turn every
// finished render into a failed run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\nleak:libx264.so\nleak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace {

// Ctrl-C, SIGTERM and SIGHUP cancel the render, which then removes its unfinished movie;
// the signal is raised again once that is done, so that the caller sees how the command
// ended. The signals are blocked in every thread and taken by one waiting thread, which
// may do what a signal handler may not.
class InterruptionWatch {
public:
    InterruptionWatch() {
        sigemptyset(&signals_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&signals_, signal);
        // Before any other thread exists, so that each one inherits the mask.
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        std::thread([this] {
            int signal = 0;
            while (sigwait(&signals_, &signal) != 0) {
            }
            received_ = signal;
            source_.request_stop();
        }).detach();
    }

    std::stop_token token() const { return source_.get_token(); }
    int received() const { return received_; }

    // Ends the process the way the received signal would have.
    [[noreturn]] void endBySignal() const {
        const int signal = received_;
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::raise(signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        std::_Exit(128 + signal);
    }

private:
    sigset_t signals_{};
    std::stop_source source_;
    std::atomic<int> received_{0};
};

} // namespace

int main(int argc, char** argv) {
    // The command reports failures itself, one line each; the movie libraries' own
    // messages go to the movie library's log, which stays silent.
    av_log_set_level(AV_LOG_QUIET);
    // A closed standard output is reported like any other failed write.
    std::signal(SIGPIPE, SIG_IGN);
    // Lives until the process ends: its thread waits for a signal to the very end.
    static InterruptionWatch interruption;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        const std::filesystem::path movie = run(arguments, interruption.token());
        const std::string line = movie.string() + "\n";
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0) {
            const int error = errno;
            std::fprintf(stderr, "The movie was written to %s, but its path could not be printed: %s.\n",
                         movie.c_str(), PlatformKit::errnoText(error).c_str());
            return 1;
        }
        return 0;
    } catch (const RecordingKit::CancellationError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        if (interruption.received() != 0)
            interruption.endBySignal();
    } catch (const RecordingError& error) {
        std::fprintf(stderr, "%s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
