// Settings of the test process itself.
extern "C" {
#include <libavutil/log.h>
}

// libx265 keeps one parameter block of every encoder it opens, libx264 the options of one
// it refused, and fontconfig its font lists, until the process ends; the leak checker of a sanitizer build is
// told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\nleak:libx264.so\nleak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace {
// The encoders' progress notes, and the muxer's note that a long movie on a nanosecond
// time scale needs 64-bit durations, would bury the test log.
const bool quietMovieLibraries = [] {
    av_log_set_level(AV_LOG_FATAL);
    return true;
}();
} // namespace
