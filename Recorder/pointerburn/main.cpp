// pointerburn: draws the recorded pointer, clicks and menus into a finished take's clean
// tutorial.mov, from the take's own cursor-track.json or an edited track, as a new movie
// beside it. Prints the new movie's path; on failure the reason, with exit status 1.
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CursorMovieRenderer.h"

extern "C" {
#include <libavutil/log.h>
}

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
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

std::filesystem::path run(const std::vector<std::string>& arguments) {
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
    if (!values.contains("--directory"))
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
                                                     *fps, RecordingCore::RecordingValidationMode::standard);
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

int main(int argc, char** argv) {
    // The command reports failures itself, one line each.
    av_log_set_level(AV_LOG_QUIET);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        const std::filesystem::path movie = run(arguments);
        std::printf("%s\n", movie.c_str());
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const RecordingError& error) {
        std::fprintf(stderr, "%s\n", error.description().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
