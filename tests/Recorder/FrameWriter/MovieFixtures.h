#pragma once
// Scene movies for the frame writer's and exporter's tests, encoded by the recorder's own
// movie writer with FFmpeg: plain pictures of one colour at 30 frames a second.
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingKit/FramePictures.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/VideoEncoding.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

namespace FrameWriterTests {

struct Colour {
    std::uint8_t blue, green, red;
};

inline void fill(PlatformKit::PixelPicture& picture, Colour colour) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* pixel = picture.row(y) + 4 * x;
            pixel[0] = colour.blue;
            pixel[1] = colour.green;
            pixel[2] = colour.red;
            pixel[3] = 255;
        }
}

// Writes `path` lasting `duration` nanoseconds and gives its final frame's signature.
inline std::vector<std::uint8_t> makeMovie(const std::filesystem::path& path, std::int64_t duration, Colour colour,
                                           int width = 64, int height = 48,
                                           RecordingCore::RecordingCodec codec = RecordingCore::RecordingCodec::h264) {
    RecordingKit::MovieFrameWriter writer(path);
    if (!writer.addVideoInput(RecordingKit::VideoEncoding::settings(codec, width, height, 30)))
        throw std::runtime_error("encoder refused the test movie");
    writer.start();
    PlatformKit::PixelPicture last;
    for (std::int64_t frame = 0, pts = 0; pts < duration; ++frame, pts = frame * 1'000'000'000 / 30) {
        PlatformKit::PixelPicture picture = writer.picture();
        fill(picture, colour);
        last = picture;
        writer.append(std::move(picture), pts);
    }
    writer.finish(duration);
    return RecordingKit::finalFrameSignature(last);
}

inline RecordingCore::RecordedScene makeScene(const std::filesystem::path& folder, std::int64_t index,
                                              std::int64_t videoStart, std::int64_t duration, Colour colour,
                                              int width = 64, int height = 48,
                                              RecordingCore::RecordingCodec codec = RecordingCore::RecordingCodec::h264) {
    RecordingCore::RecordedScene scene(index, "Scene " + std::to_string(index), videoStart);
    scene.durationNanoseconds = duration;
    scene.completed = true;
    scene.finalFrameSignature = makeMovie(folder / scene.file(), duration, colour, width, height, codec);
    return scene;
}

} // namespace FrameWriterTests
