// The video validator and the encoding settings it checks, on movies made with FFmpeg.
#include "PlatformKit/System/SystemError.h"
#include "PointerTestSupport.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/FramePictures.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/VideoEncoding.h"
#include "Recorder/RecordingKit/VideoValidator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PlatformKit/Files/FileDescriptor.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using PointerTests::TemporaryFolder;
using testing::StrEq;
using testing::ThrowsMessage;

TEST(VideoEncoding, SettingsPerCodec) {
    const auto h264 = VideoEncoding::settings(RecordingCodec::h264, 1920, 1080, 60);
    ASSERT_TRUE(h264.compression);
    EXPECT_EQ(h264.compression->averageBitRate, 62208000);
    EXPECT_TRUE(h264.compression->h264HighProfile);
    EXPECT_EQ(h264.compression->quality, std::nullopt);
    EXPECT_EQ(h264.compression->maxKeyFrameInterval, 60);
    EXPECT_FALSE(h264.compression->allowFrameReordering);
    EXPECT_EQ(VideoEncoding::settings(RecordingCodec::h264, 640, 360, 30).compression->averageBitRate,
              24000000);
    EXPECT_EQ(VideoEncoding::settings(RecordingCodec::h264, 640, 360, 30).compression->maxKeyFrameInterval,
              30);

    const auto hevc = VideoEncoding::settings(RecordingCodec::hevc, 1920, 1080, 60);
    EXPECT_EQ(hevc.compression->quality, 0.85);
    EXPECT_EQ(hevc.compression->averageBitRate, std::nullopt);
    EXPECT_FALSE(hevc.compression->h264HighProfile);
    EXPECT_DOUBLE_EQ(VideoEncoding::hevcRateFactor(0.85), 18);

    const auto prores = VideoEncoding::settings(RecordingCodec::prores4444, 64, 32, 60);
    EXPECT_EQ(prores.compression, std::nullopt);
    EXPECT_TRUE(prores.bt709sRGBTags);
    EXPECT_EQ(prores.width, 64);
}

VideoValidator::Request request(const std::filesystem::path& movie, std::int64_t duration = 1000000000) {
    VideoValidator::Request request;
    request.url = movie;
    request.expectedDuration = duration;
    request.tolerance = 2000000;
    return request;
}

void make(const std::filesystem::path& movie, std::vector<std::string> output, double seconds = 0.5) {
    std::vector<std::string> arguments = {
        "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", std::to_string(seconds)};
    arguments.insert(arguments.end(), output.begin(), output.end());
    arguments.push_back(movie.string());
    PointerTests::ffmpeg(arguments);
}

const std::vector<std::string> h264 = {"-c:v", "libx264", "-pix_fmt", "yuv420p"};

TEST(VideoValidator, AcceptsOneH264OrHEVCTrackAndReportsItsCodec) {
    const TemporaryFolder folder;
    const auto avc = folder.path() / "avc.mov";
    make(avc, h264);
    const auto withSound = folder.path() / "sound.mov";
    PointerTests::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-f", "lavfi", "-i",
                          "sine=frequency=440", "-t", "0.5", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                          "aac", withSound.string()});
    const auto hevc = folder.path() / "hevc.mov";
    make(hevc,
         {"-c:v", "libx265", "-tag:v", "hvc1", "-pix_fmt", "yuv420p", "-x265-params", "log-level=error"});
    for (const auto& [movie, codec] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {avc, "h264"}, {withSound, "h264"}, {hevc, "hevc"}}) {
        SCOPED_TRACE(movie.filename().string());
        const ValidatedVideo video = VideoValidator::validate(request(movie, 500000000));
        EXPECT_EQ(video.file, movie.filename().string());
        EXPECT_EQ(video.codec, codec);
        EXPECT_EQ(video.pixelWidth, 64);
        EXPECT_EQ(video.timing.frameCount, 15);
        EXPECT_EQ(video.timing.firstPTS, 0);
        EXPECT_EQ(video.finalFrameSignature.size(), 576u);
        EXPECT_EQ(video.encodedTiming, std::nullopt);
        EXPECT_EQ(video.referenceFinalFrameMatched, std::nullopt);
        ASSERT_TRUE(video.finalFrameComparison);
        EXPECT_EQ(video.finalFrameComparison->matched, std::nullopt);
        EXPECT_TRUE(video.warnings.empty());
    }
}

TEST(VideoValidator, RefusesWhatIsNoSingleH264OrHEVCMovie) {
    const TemporaryFolder folder;
    const auto empty = folder.path() / "empty.mov";
    PointerTests::writeText(empty, "");
    const auto twoTracks = folder.path() / "two.mov";
    PointerTests::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-f", "lavfi", "-i",
                          "testsrc=size=64x48:rate=30", "-t", "0.5", "-map", "0", "-map", "1", "-c:v",
                          "libx264", "-pix_fmt", "yuv420p", twoTracks.string()});
    const auto hev1 = folder.path() / "hev1.mov";
    make(hev1,
         {"-c:v", "libx265", "-tag:v", "hev1", "-pix_fmt", "yuv420p", "-x265-params", "log-level=error"});
    const auto prores = folder.path() / "prores.mov";
    make(prores, {"-c:v", "prores_ks"});
    const auto soundOnly = folder.path() / "sound.mov";
    PointerTests::ffmpeg({"-f", "lavfi", "-i", "sine", "-t", "0.5", "-c:a", "aac", soundOnly.string()});

    struct Case {
        std::filesystem::path movie;
        std::string message;
    };
    const std::string codec =
        "Export must contain H.264 or HEVC video in MOV; an unexpected codec was found.";
    const std::vector<Case> cases = {
        {folder.path(), "The exported movie is not a nonempty regular file."},
        {empty, "The exported movie is not a nonempty regular file."},
        {twoTracks, "Expected exactly one video track."},
        {soundOnly, "Expected exactly one video track."},
        {hev1, codec},
        {prores, codec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie.filename().string());
        EXPECT_THAT([&] { VideoValidator::validate(request(c.movie, 500000000)); },
                    ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
    EXPECT_THROW(VideoValidator::validate(request(folder.path() / "missing.mov")), PlatformKit::SystemError);
}

TEST(VideoValidator, AuditsSizeAndTiming) {
    const TemporaryFolder folder;
    const auto movie = folder.path() / "movie.mov";
    make(movie, h264);
    auto sized = request(movie, 500000000);
    sized.pixelWidth = 64;
    EXPECT_NO_THROW(VideoValidator::validate(sized));
    sized.pixelHeight = 50;
    EXPECT_THAT([&] { VideoValidator::validate(sized); },
                ThrowsMessage<RecordingError>(
                    StrEq("Decoded dimensions changed or differ from the native recording dimensions.")));
    EXPECT_THAT([&] { VideoValidator::validate(request(movie, 503000000)); },
                ThrowsMessage<RecordingError>(
                    StrEq("Decoded final frame, container duration and requested duration do "
                          "not agree. No silent truncation is allowed.")));
    EXPECT_NO_THROW(VideoValidator::validate(request(movie, 501999999)));
}

TEST(VideoValidator, ComparesTheFinalFrameAndSavesItsPicture) {
    const TemporaryFolder folder;
    const auto movie = folder.path() / "movie.mov";
    make(movie, h264);
    const ValidatedVideo plain = VideoValidator::validate(request(movie, 500000000));

    auto same = request(movie, 500000000);
    same.expectedFinalSignature = plain.finalFrameSignature;
    same.finalFrameURL = folder.path() / "final.png";
    const ValidatedVideo matched = VideoValidator::validate(same);
    EXPECT_EQ(matched.referenceFinalFrameMatched, true);
    EXPECT_EQ(matched.finalFrameComparison->meanDifference, 0);
    struct stat status {};
    ASSERT_EQ(::stat(same.finalFrameURL->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(PointerTests::readText(*same.finalFrameURL).substr(1, 3), "PNG");

    auto other = request(movie, 500000000);
    other.expectedFinalSignature = std::vector<std::uint8_t>(10, 0);
    other.finalFrameURL = folder.path() / "no-such-folder" / "final.png";
    const ValidatedVideo warned = VideoValidator::validate(other);
    ASSERT_EQ(warned.warnings.size(), 2u);
    EXPECT_EQ(warned.warnings[0].code, "final_frame_comparison_unavailable");
    EXPECT_EQ(warned.warnings[0].file, "movie.mov");
    EXPECT_EQ(warned.finalFrameComparison->warnings.at(0).file, std::nullopt);
    EXPECT_EQ(warned.warnings[1].code, "final_frame_preview_write_failed");
    EXPECT_THAT(warned.warnings[1].message,
                testing::StartsWith("Readable video retained; diagnostic preview could not be saved: "));

    // Beside a new movie the picture never replaces a file.
    auto exclusive = same;
    exclusive.previewPlacement = VideoValidator::PreviewPlacement::exclusive;
    const ValidatedVideo kept = VideoValidator::validate(exclusive);
    ASSERT_EQ(kept.warnings.size(), 1u);
    EXPECT_EQ(kept.warnings[0].code, "final_frame_preview_write_failed");
}

TEST(VideoValidator, DiagnosticModeAuditsTheCompressedSamplesToo) {
    const TemporaryFolder folder;
    const auto inOrder = folder.path() / "in-order.mov";
    make(inOrder, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "0"});
    auto deep = request(inOrder, 500000000);
    deep.validationMode = RecordingValidationMode::diagnostic;
    const ValidatedVideo video = VideoValidator::validate(deep);
    ASSERT_TRUE(video.encodedTiming);
    EXPECT_EQ(video.encodedTiming->sampleCount, 15);
    EXPECT_TRUE(video.warnings.empty());
    EXPECT_EQ(video.validationMode, RecordingValidationMode::diagnostic);
    EXPECT_THAT(video.json().description(), testing::HasSubstr(R"("encodedTiming":{"sampleCount":15,)"));
    EXPECT_EQ(ValidatedVideo::fromJSON(video.json(), "video"), video);

    // B-frames store presentation times out of order: the movie still validates, with the
    // audit's finding first among the warnings.
    const auto reordered = folder.path() / "reordered.mov";
    make(reordered, {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2"});
    auto reorderedRequest = request(reordered, 500000000);
    reorderedRequest.validationMode = RecordingValidationMode::diagnostic;
    reorderedRequest.expectedFinalSignature = std::vector<std::uint8_t>{};
    const ValidatedVideo warned = VideoValidator::validate(reorderedRequest);
    EXPECT_EQ(warned.encodedTiming, std::nullopt);
    ASSERT_EQ(warned.warnings.size(), 2u);
    EXPECT_EQ(warned.warnings[0].code, "encoded_timing_diagnostic");
    EXPECT_THAT(warned.warnings[0].message, testing::StartsWith("Compressed timing audit: "));
    EXPECT_EQ(warned.warnings[1].code, "final_frame_comparison_unavailable");
}

TEST(ValidatedVideo, ReadsMissingModeAndWarningsAsTheirDefaults) {
    const auto json = DodedaZid::JSONParser::parse(
        R"({"file":"a.mov","codec":"h264","pixelWidth":2,"pixelHeight":2,"finalFrameSignature":[0,255],)"
        R"("timing":{"frameCount":1,"firstPTS":0,"finalPTS":0,"decodedEnd":5,"containerDuration":5,"expectedDuration":5}})");
    const ValidatedVideo video = ValidatedVideo::fromJSON(json, "video");
    EXPECT_EQ(video.validationMode, RecordingValidationMode::standard);
    EXPECT_TRUE(video.warnings.empty());
    EXPECT_EQ(
        video.json().description(),
        R"({"file":"a.mov","codec":"h264","pixelWidth":2,"pixelHeight":2,"timing":{"frameCount":1,"firstPTS":0,)"
        R"("finalPTS":0,"decodedEnd":5,"containerDuration":5,"expectedDuration":5},"finalFrameSignature":[0,255],)"
        R"("validationMode":"standard","warnings":[]})");
}

TEST(FramePictures, TheSignatureIsTheMeanGreyOf32By18Cells) {
    PixelPicture picture(64, 36);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* pixel = picture.row(y) + x * 4;
            const std::uint8_t level = x < 32 ? 0 : 255;
            pixel[0] = pixel[1] = pixel[2] = level;
            pixel[3] = 255;
        }
    const auto signature = finalFrameSignature(picture);
    ASSERT_EQ(signature.size(), 576u);
    EXPECT_EQ(signature[0], 0);
    EXPECT_EQ(signature[15], 0);
    EXPECT_EQ(signature[16], 255);
    EXPECT_EQ(signature[575], 255);
    EXPECT_TRUE(finalFrameSignature(PixelPicture()).empty());
}

// Writes a few grey frames of the writer's size.
void writeFrames(MovieFrameWriter& writer, int width, int height) {
    PixelPicture picture(width, height);
    std::fill(picture.bytes.begin(), picture.bytes.end(), 0x80);
    for (int i = 0; i < 3; ++i)
        writer.append(picture, i * 100000000);
}

TEST(MovieFrameWriter, GivesTheMovieItsNameOnlyWhenCompleteAndNeverOverAnotherFile) {
    const TemporaryFolder folder;
    const auto movie = folder.path() / "movie.mov";
    {
        MovieFrameWriter writer(movie);
        ASSERT_TRUE(writer.addVideoInput(VideoEncoding::settings(RecordingCodec::h264, 64, 48, 30)));
        writer.start();
        writeFrames(writer, 64, 48);
        // While it is written, the movie has no name but a hidden one of the writer's.
        const auto names = PointerTests::namesIn(folder.path());
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(MovieFrameWriter::isTemporaryName(names[0])) << names[0];
        writer.finish(300000000);
    }
    EXPECT_EQ(PointerTests::namesIn(folder.path()), std::vector<std::string>{"movie.mov"});
    EXPECT_EQ(PointerTests::frameTimes(movie).size(), 3u);

    // A file that took the name meanwhile stays as it is, and so does a link.
    PointerTests::writeText(folder.path() / "taken.mov", "x");
    std::filesystem::create_symlink(folder.path() / "nowhere.mov", folder.path() / "linked.mov");
    for (const char* name : {"taken.mov", "linked.mov"}) {
        SCOPED_TRACE(name);
        MovieFrameWriter writer(folder.path() / name);
        ASSERT_TRUE(writer.addVideoInput(VideoEncoding::settings(RecordingCodec::hevc, 64, 48, 30)));
        writer.start();
        writeFrames(writer, 64, 48);
        try {
            writer.finish(300000000);
            ADD_FAILURE() << "finished over an existing file";
        } catch (const PlatformKit::SystemError& error) {
            EXPECT_EQ(error.error(), EEXIST);
        }
    }
    EXPECT_EQ(PointerTests::readText(folder.path() / "taken.mov"), "x");
    EXPECT_EQ(PointerTests::namesIn(folder.path()), (std::vector<std::string>{"linked.mov", "movie.mov", "taken.mov"}));
}

TEST(MovieFrameWriter, RemovesOnlyTheUnfinishedMoviesOfWritersThatAreGone) {
    const TemporaryFolder folder;
    const auto abandoned = folder.path() / ".unfinished-0123456789abcdef.mov";
    const auto held = folder.path() / ".unfinished-fedcba9876543210.mov";
    const auto lookalike = folder.path() / ".unfinished-notours.mov";
    for (const auto& file : {abandoned, held, lookalike})
        PointerTests::writeText(file, "partial");
    // A writer that is still at work holds the lock of its file.
    PlatformKit::FileDescriptor holder(::open(held.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

    MovieFrameWriter writer(folder.path() / "movie.mov");
    ASSERT_TRUE(writer.addVideoInput(VideoEncoding::settings(RecordingCodec::h264, 64, 48, 30)));
    writer.start();
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(held));
    EXPECT_TRUE(std::filesystem::exists(lookalike));
    writer.cancel();
    EXPECT_EQ(PointerTests::namesIn(folder.path()),
              (std::vector<std::string>{".unfinished-fedcba9876543210.mov", ".unfinished-notours.mov"}));
}

} // namespace
