#pragma once
// The first video track of a movie, decoded frame by frame in presentation order into 8-bit
// luma planes: the movie reader of the picture analysis. The movie libraries stay behind
// this interface.
#include "StudioMedia/Picture/PictureAnalysisError.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace StudioMedia {

// One decoded frame's luma plane. The plane stays valid while the frame lives; the frame
// holds the decoder's picture without copying it (pictures of other formats are converted).
struct LumaFrame {
    std::int64_t pts = 0; // in the track's time scale
    std::int32_t width = 0;
    std::int32_t height = 0;
    const std::uint8_t* plane = nullptr;
    std::ptrdiff_t bytesPerRow = 0;
    std::shared_ptr<const void> owner;
};

class MovieLumaReader {
public:
    // Opens a regular file (never blocking on other kinds) and finds its first video track.
    // Throws PictureAnalysisError: unreadable when the file cannot be opened or read,
    // noVideoTrack when it has none.
    explicit MovieLumaReader(const std::filesystem::path& movie);
    ~MovieLumaReader();
    MovieLumaReader(const MovieLumaReader&) = delete;
    MovieLumaReader& operator=(const MovieLumaReader&) = delete;

    // The track's time scale: pts count in its units.
    std::int32_t timescale() const;
    // Whether the track declares full-range luma.
    bool fullRange() const;
    // The track's sample description as four characters ("avc1"), "?" when it has none.
    std::string codec() const;
    // The picture size the track declares (0 when it declares none).
    std::int32_t width() const;
    std::int32_t height() const;
    // The track's start and length in seconds (start 0 when unknown; length absent).
    double startSeconds() const;
    std::optional<double> durationSeconds() const;

    // The movie's duration in seconds; none when the file gives none. Throws
    // PictureAnalysisError unreadable when the file cannot be opened as a movie.
    static std::optional<double> durationOf(const std::filesystem::path& movie);

    // Moves to the key frame at or before the time (seconds from the track start); frames
    // before `from` are then still delivered, so callers skip them by their time.
    void seek(double seconds);
    // The next frame, or none at the end of the track. Throws PictureAnalysisError
    // unreadable when the movie cannot be decoded.
    std::optional<LumaFrame> next();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace StudioMedia
