#pragma once
// The sound of the recorded applications during a take. While the take runs, the sound
// of the recorded processes (and nothing else) arrives in chunks stamped on the recording
// clock; each chunk is mixed down to mono 32-bit float samples and appended to
// app-audio.f32 in the take folder, padded or trimmed so that the sample count stays in
// step with the clock. Stopping writes app-audio-capture.json beside it. After the take's
// export, exportSound places the samples on the exported movie's time line as
// app-audio.wav with a summary app-audio.json.
#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/System/SerialQueue.h"
#include "Recorder/RecordingCore/AppAudioTimeline.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingTimeline.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingKit {

// One chunk of sound as the sound server delivers it.
struct SoundChunk {
    // Recording time of the chunk's first sample, in nanoseconds.
    std::int64_t hostTime = 0;
    double sampleRate = 0;
    int channels = 1;
    // Linear PCM with 32-bit float samples, the one format the capture reads.
    bool floatSamples = true;
    int bitsPerChannel = 32;
    // One buffer of frames with every channel's sample in turn, or one buffer per channel.
    bool interleaved = true;
    // Native-endian samples.
    std::vector<std::vector<std::uint8_t>> buffers;
};

class AppAudioCapture {
public:
    struct Info {
        // Recording time of the first sample in app-audio.f32.
        std::optional<std::int64_t> startHostNs;
        double sampleRate = 48000;
        std::int64_t samples = 0;
        // The largest magnitude of a captured finite sample (padding does not count).
        float peak = 0;
        // Identifiers of the captured applications, sorted.
        std::vector<std::string> apps;
        // The first problem met; no sample is written after it.
        std::optional<std::string> error;

        // "apps", "peak", "sampleRate" and "samples" are required.
        static Info fromJSON(const RecordingCore::JSONValue& json, const std::string& path);
        RecordingCore::JSONValue json() const;

        bool operator==(const Info&) const = default;
    };

    static constexpr std::string_view samplesName = "app-audio.f32";
    static constexpr std::string_view infoName = "app-audio-capture.json";
    static constexpr std::string_view soundName = "app-audio.wav";
    static constexpr std::string_view summaryName = "app-audio.json";

    // Starts capturing the sound of the processes (and the processes they start) into the
    // take folder. The display is where the take films; sound does not depend on it here.
    // Throws RecordingError io "Cannot create the app sound file." and the sound server's
    // errors (RecordingError io), after removing the sample file again.
    static std::unique_ptr<AppAudioCapture> start(const std::set<std::int32_t>& processIDs, std::uint32_t displayID,
                                                  const std::filesystem::path& directory);

    // The capture without a sound source: a fresh, empty app-audio.f32 (mode 0600, an
    // earlier file replaced) that take() fills. Throws RecordingError io "Cannot create the
    // app sound file." and PlatformKit::SystemError.
    AppAudioCapture(std::filesystem::path directory, std::vector<std::string> apps);
    ~AppAudioCapture();
    AppAudioCapture(const AppAudioCapture&) = delete;
    AppAudioCapture& operator=(const AppAudioCapture&) = delete;

    // Hands one chunk to the capture's queue; returns at once.
    void take(SoundChunk chunk);
    // The source stopped by itself: the first problem is kept.
    void sourceStopped(const std::string& description);

    // Stops the source, writes every chunk already handed over, closes the file and writes
    // app-audio-capture.json (problems ignored). May be called more than once. Never fails.
    Info stop();

    // Places the take's captured sound on the exported movie's time line: app-audio.json
    // and then app-audio.wav (mode 0600), and removes app-audio.f32. None when the take
    // has no app-audio-capture.json; once app-audio.wav exists, only the report. Throws
    // RecordingError invalid for an info file or export map that cannot be read as such,
    // "Malformed video export map." for a row without its four integers or with times
    // that overflow, RecordingError io for sound too long for a WAVE file, and
    // PlatformKit::SystemError for files.
    static std::optional<RecordingCore::AppAudioReport>
    exportSound(const std::filesystem::path& directory, const std::vector<RecordingCore::RecordingInterval>& intervals);

private:
    void intake(const SoundChunk& chunk);
    void write(const float* samples, std::size_t count);
    void close();

    std::filesystem::path directory_;
    PlatformKit::FileDescriptor handle_;
    Info info_;
    std::int64_t tolerance_ = 96;
    // Stops the sound source; empty without one or once stopped.
    std::function<void()> stopSource_;
    // Last: its thread ends, after the queued chunks, before the fields above go.
    PlatformKit::SerialQueue queue_{"bramel.app-audio"};
};

} // namespace RecordingKit
