#pragma once
// The sound of chosen processes, apart from every other program's: a sink of its own on
// the sound server takes the processes' playback streams (the ones they have and the ones
// they open later, and those of the processes they start), a loopback plays that sink on
// to the sink the streams left so that the person still hears them, and a record stream
// on the sink's monitor delivers the sound as mono 32-bit float chunks of about 20 ms at
// 48 kHz, each stamped with the CLOCK_MONOTONIC time of its first sample. Stopping puts
// the streams back and removes the sink and the loopback.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace PlatformKit {

struct SoundFragment {
    // CLOCK_MONOTONIC nanoseconds of the first sample.
    std::int64_t hostTime = 0;
    double sampleRate = 48000;
    std::vector<float> samples;
};

struct SoundServerError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A source of the sound server that records sound (monitors of sinks left out).
struct SoundSource {
    // The server's name for it, by which it is recorded.
    std::string name;
    // The name a person reads.
    std::string description;

    bool operator==(const SoundSource&) const = default;
};

struct SoundSources {
    std::vector<SoundSource> sources;
    // The server's default source, when it names one.
    std::optional<std::string> defaultSource;
};

// The sources of the session's sound server; none when the server cannot be reached.
std::optional<SoundSources> soundSources();

class AppSoundTap {
public:
    using FragmentHandler = std::function<void(SoundFragment)>;
    // The sound server went away or the record stream failed; with the server's reason.
    using EndHandler = std::function<void(const std::string&)>;

    static constexpr double sampleRate = 48000;

    // Connects to the session's sound server (PULSE_SERVER or the default) and starts.
    // The handlers run on the tap's own thread. Throws SoundServerError with the server's
    // reason; nothing is left behind on the server then.
    AppSoundTap(std::set<pid_t> processes, FragmentHandler onFragment, EndHandler onEnd);
    // Records a source of the server (a microphone) as it is, in the same chunks.
    AppSoundTap(const std::string& source, FragmentHandler onFragment, EndHandler onEnd);
    // Stops.
    ~AppSoundTap();
    AppSoundTap(const AppSoundTap&) = delete;
    AppSoundTap& operator=(const AppSoundTap&) = delete;

    // Ends the recording, moves the streams back and removes what the tap added to the
    // server; no handler runs after it returns. Problems are ignored. Idempotent.
    void stop();

    // The name of the tap's sink on the server; empty when it records a source.
    const std::string& sinkName() const;

private:
    friend std::optional<SoundSources> soundSources();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace PlatformKit
