#pragma once
// Joins movies of one video track end to end into one QuickTime movie without decoding
// or encoding a picture: the compressed samples of a stretch from the start of each movie
// are copied as they are, each stretch following the one before without a gap.
#include "PlatformKit/Files/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <vector>

namespace RecordingKit {

class MovieComposition {
public:
    MovieComposition();
    ~MovieComposition();
    MovieComposition(const MovieComposition&) = delete;
    MovieComposition& operator=(const MovieComposition&) = delete;

    // Adds the first `duration` nanoseconds of a movie's first video track after what is
    // there. Throws RecordingError io "A selected scene contains no readable video track."
    // for a movie without one, and RecordingError io when the movie cannot be read or its
    // video is encoded with other settings than the first movie's (its samples cannot
    // follow the first's).
    void insert(const std::filesystem::path& movie, std::int64_t duration);
    // The length of what was inserted, in nanoseconds.
    std::int64_t duration() const;

    // Writes the joined movie into `output`, an open, empty file that the caller made and
    // gives its name. The index comes first, so the movie plays while it downloads.
    // Throws RecordingError io when nothing was inserted or the movie cannot be read or
    // written; CancellationError when asked to stop.
    void write(const PlatformKit::FileDescriptor& output, std::stop_token stop = {}) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace RecordingKit
