#pragma once
// Reading the first video track of a movie as pictures, and writing a QuickTime movie of
// one video track from pictures, on a time scale of 1,000,000,000 (every time is a whole
// number of nanoseconds). The movie libraries stay behind this interface.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "Recorder/RecordingKit/VideoEncoding.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RecordingKit {

using PlatformKit::PixelPicture;

// A decoded picture in the movie's own pixel format (planes of brightness and colour),
// shared without copying: the reader and writer pass it through untouched.
struct DecodedPicture;

// A rectangle of a picture, in pixels.
struct PictureArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Pixels drawn over an area of a decoded picture, with their top-left corner at (x, y).
struct PicturePatch {
    int x = 0;
    int y = 0;
    PixelPicture picture;
};

struct MovieFrame {
    // Presentation time; absent when the file gives the frame none.
    std::optional<std::int64_t> pts;
    // Absent when the file gives the frame no duration of its own.
    std::optional<std::int64_t> duration;
    // The decoded size; 0 when the frame holds no picture.
    int width = 0;
    int height = 0;
    // Filled when asked for.
    PixelPicture picture;
    // The picture as decoded, when asked for; it holds the decoder's memory while kept.
    std::shared_ptr<const DecodedPicture> decoded;
};

class MovieFrameReader {
public:
    // Opens the movie and reads its track list. Throws RecordingError io with the movie
    // library's reason.
    explicit MovieFrameReader(const std::filesystem::path& movie);
    ~MovieFrameReader();
    MovieFrameReader(const MovieFrameReader&) = delete;
    MovieFrameReader& operator=(const MovieFrameReader&) = delete;

    int videoTrackCount() const;
    // Of the first video track, which must exist for the members below.
    int width() const;
    int height() const;
    // The sample description's four-character code ("avc1", "hvc1", "hev1", ...).
    std::string codecTag() const;
    // The end of the first video track.
    std::optional<std::int64_t> trackEnd() const;
    // The movie's duration; absent when the file gives none.
    std::optional<std::int64_t> duration() const;

    enum class DecoderStart { started, unavailable, failed };
    // Prepares decoding of the first video track into pictures; only that track is read.
    DecoderStart startDecoding();
    // The next frame in presentation order, with its picture and its decoded picture when
    // asked; none at the end of the track. Throws RecordingError io when the movie cannot
    // be read or decoded.
    std::optional<MovieFrame> next(bool withPicture = true, bool withDecoded = false);
    // Hands back a picture that next() gave and that is no longer needed: the next frame
    // is decoded into it instead of into a new one.
    void recycle(PixelPicture&& picture);
    // The picture of the frame next() gave last; empty when there is none.
    PixelPicture lastPicture();
    // The pixels of an area of a decoded picture, which must lie inside it. Throws
    // RecordingError io when its pixel format cannot be converted.
    PixelPicture pixels(const DecodedPicture& picture, const PictureArea& area);
    // The whole decoded picture as pixels.
    PixelPicture pixels(const DecodedPicture& picture);
    // The width and height a decoded picture's areas are aligned to: colour is kept for
    // blocks of that many pixels.
    static std::pair<int, int> areaAlignment(const DecodedPicture& picture);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How a movie is laid out while it is written.
struct MovieWriterOptions {
    // Written under its own name from the start (created exclusively with mode 0600, never
    // over a file) in fragments of about fragmentSeconds, each readable once written: a
    // movie whose writing stops early (a killed process, a cancelled scene) stays on disk,
    // readable up to its last whole fragment. Otherwise the movie is written into a hidden
    // temporary file and takes its name only once complete.
    bool fragmented = false;
    std::int64_t fragmentSeconds = 2;
    // Units per second of the movie's and its track's times.
    int timescale = 1'000'000'000;
};

// Writes a movie into a hidden temporary file beside it (".unfinished-<random>.mov",
// created exclusively with mode 0600 and kept locked while it is written) and gives it
// its name only once it is complete, never over an existing file. A temporary that a
// killed process left behind is unlocked, and the next writer in that folder removes it.
// A fragmented movie is written in place instead (MovieWriterOptions).
class MovieFrameWriter {
public:
    explicit MovieFrameWriter(std::filesystem::path movie, MovieWriterOptions options = {});
    // An unfinished movie is discarded.
    ~MovieFrameWriter();
    MovieFrameWriter(const MovieFrameWriter&) = delete;
    MovieFrameWriter& operator=(const MovieFrameWriter&) = delete;

    // Opens the encoder for the settings; false when the encoder refuses them (a size it
    // cannot encode, a missing encoder). A width or height that a 4:2:0 picture cannot
    // have (an odd one) is encoded with full-resolution colour (4:4:4) instead.
    bool addVideoInput(const VideoEncodingSettings& settings);
    // Adds a sound track of AAC from mono float samples at the rate; before start(). False
    // when the encoder refuses it.
    bool addAudioInput(int sampleRate);
    // Creates the temporary file and writes the movie's header. Throws
    // PlatformKit::SystemError when the file cannot be created and RecordingError io
    // otherwise.
    void start();
    // A picture of the input's size to draw the next frame into: one the writer is done
    // with when there is one, so that pictures are not made anew for every frame. Its
    // content is whatever it held.
    PixelPicture picture();
    // Encodes one picture of the input's size at a presentation time in nanoseconds,
    // later than the one before. The picture is converted and encoded on the writer's own
    // thread while the caller goes on; at most two wait, so append waits when the encoder
    // is behind. Throws RecordingError io, also for a failure of an earlier frame.
    void append(PixelPicture&& picture, std::int64_t pts);
    // The same with a copy of the picture.
    void append(const PixelPicture& picture, std::int64_t pts);
    // Whether a decoded picture has the size, pixel format and colours the encoder takes,
    // so that it can be encoded as it is.
    bool takesAsItIs(const DecodedPicture& picture) const;
    // Encodes a decoded picture that takesAsItIs with the patches laid over it: each patch
    // replaces the pixels of its area (aligned to areaAlignment and inside the picture),
    // every other pixel is encoded exactly as decoded. Like append above otherwise.
    void append(std::shared_ptr<const DecodedPicture> picture, std::vector<PicturePatch> patches,
                std::int64_t pts);
    // Mono samples of the sound track, the first at presentation time `pts` (nanoseconds,
    // the pictures' clock): a gap before it is filled with silence, samples before what is
    // written are dropped. May be called from another thread than append. Throws
    // RecordingError io.
    void appendAudio(const float* samples, std::size_t count, std::int64_t pts);
    // Whether append would take a picture without waiting: the encoder's short queue has
    // room and no frame has failed.
    bool isReadyForMoreMediaData() const;
    // Ends the movie at `end`, which the last frame lasts up to, and moves it to its name.
    // Throws RecordingError io, and PlatformKit::SystemError when the name cannot be given
    // (EEXIST when it is taken); the temporary file is then removed.
    void finish(std::int64_t end);
    // Removes the unfinished movie (a fragmented one keeps what was written); nothing once
    // finished.
    void cancel();

    const std::filesystem::path& movie() const { return movie_; }

    // Whether a file name is one that a writer gives its unfinished movies.
    static bool isTemporaryName(std::string_view name);

private:
    struct State;
    std::filesystem::path movie_;
    MovieWriterOptions options_;
    std::unique_ptr<State> state_;
};

} // namespace RecordingKit
