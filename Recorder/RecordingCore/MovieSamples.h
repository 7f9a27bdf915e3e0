#pragma once
// Reads back the video track of a movie the recorder wrote: the container's duration and
// the times of every compressed and every decoded sample, in nanoseconds from the start
// of the movie. The movie libraries stay behind this interface.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace RecordingCore {

struct DecodedVideoSample {
    std::int64_t pts = 0;
    std::int64_t duration = 0;

    bool operator==(const DecodedVideoSample&) const = default;
};

struct CompressedVideoSample {
    std::int64_t pts = 0;
    // Absent when the file gives the sample no decode time.
    std::optional<std::int64_t> dts;

    bool operator==(const CompressedVideoSample&) const = default;
};

// One open movie with exactly one video track. Every failure is a RecordingError io.
class MovieSamples {
public:
    explicit MovieSamples(const std::filesystem::path& movie);
    ~MovieSamples();
    MovieSamples(const MovieSamples&) = delete;
    MovieSamples& operator=(const MovieSamples&) = delete;

    // The duration the movie declares.
    std::int64_t containerDuration() const;

    // Visits the compressed samples of the video track in file order, from the start.
    void forEachCompressed(const std::function<void(const CompressedVideoSample&)>& visit);
    // Decodes the video track from the start and visits each decoded sample in the order
    // the decoder gives them, with its presentation time and duration.
    void forEachDecoded(const std::function<void(const DecodedVideoSample&)>& visit);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace RecordingCore
