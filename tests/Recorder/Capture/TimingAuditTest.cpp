#include "Recorder/RecordingCore/MovieSamples.h"
#include "Recorder/RecordingCore/MovieTimingAudit.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "tests/Recorder/Capture/CaptureTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr std::int64_t ms = 1000000;
constexpr std::int64_t tolerance = VideoTimingAudit::standardTolerance;
const std::string startMessage = "Decoded video does not start at time zero.";
const std::string duplicateMessage = "Decoded video contains duplicate or decreasing presentation timestamps.";
const std::string gapMessage = "Decoded video has an overlapping sample or a presentation-time gap.";
const std::string invalidMessage = "Invalid decoded presentation timestamp or sample duration.";
const std::string disagreeMessage =
    "Decoded final frame, container duration and requested duration do not agree. No silent truncation is allowed.";

struct Sample {
    std::int64_t pts;
    std::int64_t duration;
};

TEST(VideoTimingAudit, SamplesMustFollowEachOtherWithinTheTolerance) {
    struct Case {
        std::string name;
        std::int64_t tolerance;
        std::vector<Sample> samples;
        std::optional<std::string> message; // of the last sample
    };
    const std::vector<Case> cases = {
        {"first at 1.5 ms", tolerance, {{1500000, 33 * ms}}, std::nullopt},
        {"first at 2.5 ms", tolerance, {{2500000, 33 * ms}}, startMessage},
        {"gap of exactly 2 ms", tolerance, {{0, 33 * ms}, {35 * ms, 33 * ms}}, std::nullopt},
        {"gap of 2.5 ms", tolerance, {{0, 33 * ms}, {35500000, 33 * ms}}, gapMessage},
        {"overlap of 2 ms", tolerance, {{0, 33 * ms}, {31 * ms, 33 * ms}}, std::nullopt},
        {"overlap of 2.5 ms", tolerance, {{0, 33 * ms}, {30500000, 33 * ms}}, gapMessage},
        {"same time", tolerance, {{0, 33 * ms}, {0, 1}}, duplicateMessage},
        {"earlier time", tolerance, {{0, 33 * ms}, {33 * ms, 33 * ms}, {32 * ms, 1 * ms}}, duplicateMessage},
        {"negative tolerance, first at 1 ns", -5, {{1, 33 * ms}}, startMessage},
        {"negative tolerance, exact", -5, {{0, 33 * ms}, {33 * ms, 1}}, std::nullopt},
        {"negative tolerance, 1 ns gap", -5, {{0, 33 * ms}, {33 * ms + 1, 1}}, gapMessage},
        {"negative time", tolerance, {{-1, 33 * ms}}, invalidMessage},
        {"zero duration", tolerance, {{0, 0}}, invalidMessage},
        {"end beyond 64 bits", tolerance, {{0, 1}, {1, std::numeric_limits<std::int64_t>::max()}}, invalidMessage},
        {"invalid before duplicate", tolerance, {{0, 33 * ms}, {0, 0}}, invalidMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoTimingAudit audit(1000 * ms, c.tolerance);
        for (std::size_t i = 0; i + 1 < c.samples.size(); ++i)
            audit.append(c.samples[i].pts, c.samples[i].duration);
        const VideoTimingAudit before = audit;
        const Sample& last = c.samples.back();
        if (c.message) {
            EXPECT_THAT([&] { audit.append(last.pts, last.duration); }, ThrowsMessage<RecordingError>(StrEq(*c.message)));
            EXPECT_EQ(audit.count(), before.count());
            EXPECT_EQ(audit.end(), before.end());
            EXPECT_EQ(audit.last(), before.last());
        } else {
            EXPECT_NO_THROW(audit.append(last.pts, last.duration));
            EXPECT_EQ(audit.count(), static_cast<std::int64_t>(c.samples.size()));
        }
    }
    EXPECT_EQ(VideoTimingAudit(5, -7).tolerance(), 0);
}

TEST(VideoTimingAudit, FinishRequiresTheEndsToAgreeWithTheRequest) {
    const auto audited = [](std::int64_t expected, std::int64_t lastEnd) {
        VideoTimingAudit audit(expected, tolerance);
        audit.append(1500000, 500 * ms - 1500000);
        audit.append(500 * ms, lastEnd - 500 * ms);
        return audit;
    };
    EXPECT_EQ(audited(1000 * ms, 1002 * ms).finish(998 * ms),
              (VideoTimingReport{2, 1500000, 500 * ms, 1002 * ms, 998 * ms, 1000 * ms}));
    EXPECT_THAT([&] { audited(1000 * ms, 997 * ms).finish(1000 * ms); },
                ThrowsMessage<RecordingError>(StrEq(disagreeMessage)))
        << "every sample accepted, yet the end falls short";
    EXPECT_THAT([&] { audited(1000 * ms, 1000 * ms).finish(1002500000); },
                ThrowsMessage<RecordingError>(StrEq(disagreeMessage)));
    EXPECT_THAT([&] { audited(1000 * ms, 1000 * ms).finish(0); }, ThrowsMessage<RecordingError>(StrEq(disagreeMessage)));
    EXPECT_THAT([] { VideoTimingAudit(0, tolerance).finish(0); }, ThrowsMessage<RecordingError>(StrEq(disagreeMessage)));
    VideoTimingAudit zeroRequest(0, tolerance);
    zeroRequest.append(0, 1);
    EXPECT_THAT([&] { zeroRequest.finish(1); }, ThrowsMessage<RecordingError>(StrEq(disagreeMessage)));
    EXPECT_THAT([] { VideoTimingAudit(1000 * ms, tolerance).finish(1000 * ms); },
                ThrowsMessage<RecordingError>(StrEq(disagreeMessage)))
        << "no samples";

    const VideoTimingReport report{30, 0, 966666667, 1000000000, 1000000000, 1000000000};
    const std::string text = report.json().description();
    EXPECT_EQ(text, R"({"frameCount":30,"firstPTS":0,"finalPTS":966666667,"decodedEnd":1000000000,"containerDuration":1000000000,"expectedDuration":1000000000})");
    EXPECT_EQ(VideoTimingReport::fromJSON(DodedaZid::JSONParser::parse(text), "timing"), report);
}

TEST(VideoTimingAudit, SignaturesMatchWithinAMeanError) {
    const std::vector<std::uint8_t> a = {10, 20, 30, 40};
    const std::vector<std::uint8_t> b = {12, 18, 30, 44}; // mean difference 2
    EXPECT_TRUE(VideoTimingAudit::signatureMatches(a, a, 0));
    EXPECT_TRUE(VideoTimingAudit::signatureMatches(a, a, -0.0));
    EXPECT_TRUE(VideoTimingAudit::signatureMatches(a, b, 2));
    EXPECT_FALSE(VideoTimingAudit::signatureMatches(a, b, 1.99));
    const std::string message = "Final-frame signatures are missing or incompatible.";
    for (const double maximum : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0})
        EXPECT_THAT([&] { VideoTimingAudit::signatureMatches(a, a, maximum); },
                    ThrowsMessage<RecordingError>(StrEq(message)));
    EXPECT_THAT([&] { VideoTimingAudit::signatureMatches({}, {}, 8); }, ThrowsMessage<RecordingError>(StrEq(message)));
    EXPECT_THAT([&] { VideoTimingAudit::signatureMatches(a, {1, 2, 3}, 8); },
                ThrowsMessage<RecordingError>(StrEq(message)));
}

TEST(EncodedVideoTimingAudit, BothTimesMustRiseStrictly) {
    const std::string ptsMessage = "Compressed H.264 samples have duplicate/decreasing PTS despite no-reordering mode.";
    const std::string dtsMessage = "Compressed H.264 samples have duplicate/decreasing decode timestamps.";
    EncodedVideoTimingAudit audit;
    EXPECT_THAT([&] { audit.finish(); },
                ThrowsMessage<RecordingError>(StrEq("No compressed video samples were readable.")));
    EXPECT_THAT([&] { audit.append(-1, 0); }, ThrowsMessage<RecordingError>(StrEq(ptsMessage)));
    audit.append(0, 0);
    audit.append(10, std::nullopt);
    audit.append(20, std::nullopt);
    EXPECT_THAT([&] { audit.append(30, 0); }, ThrowsMessage<RecordingError>(StrEq(dtsMessage)))
        << "compared with the last decode time that was present";
    EXPECT_THAT([&] { audit.append(20, 100); }, ThrowsMessage<RecordingError>(StrEq(ptsMessage)))
        << "a repeated presentation time, although the decode time rises";
    EXPECT_THAT([&] { audit.append(10, std::nullopt); }, ThrowsMessage<RecordingError>(StrEq(ptsMessage)));
    EXPECT_EQ(audit.count(), 3);
    EXPECT_EQ(audit.missingDTS(), 2);
    audit.append(30, 1);
    EXPECT_EQ(audit.finish(), (EncodedVideoTimingReport{4, 2}));
    EXPECT_EQ(audit.finish().json().description(), R"({"sampleCount":4,"samplesWithoutDTS":2})");
}

// Movies made by FFmpeg here, as the recorder's frame writer makes them: H.264 in a
// QuickTime movie, 30 frames per second, without frame reordering.
class MovieTiming : public testing::Test {
protected:
    std::filesystem::path movie(const std::string& name, const std::vector<std::string>& extra = {},
                                const std::string& duration = "1") {
        const auto path = folder_ / name;
        std::vector<std::string> arguments = {
            "-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=" + duration, "-c:v", "libx264",
            "-preset", "ultrafast", "-bf", "0", "-pix_fmt", "yuv420p"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back(path.string());
        CaptureTests::ffmpeg(arguments);
        return path;
    }
    // The movie's packets with their times rewritten, as a faulty writer would leave them.
    std::filesystem::path retimed(const std::filesystem::path& source, const std::string& name,
                                  const std::string& expression) {
        const auto path = folder_ / name;
        CaptureTests::ffmpeg({"-i", source.string(), "-c", "copy", "-bsf:v", "setts=" + expression, path.string()});
        return path;
    }

    WendlorinTests::TemporaryFolder folder_;
};

TEST_F(MovieTiming, AWholeMovieIsAccepted) {
    const auto path = movie("scene-0001.mov");
    EXPECT_EQ(auditDecodedTiming(path, 1000 * ms),
              (VideoTimingReport{30, 0, 966666667, 1000000000, 1000000000, 1000000000}));
    EXPECT_EQ(auditEncodedTiming(path), (EncodedVideoTimingReport{30, 0}));
    // Within the tolerance of the request.
    EXPECT_EQ(auditDecodedTiming(path, 1002 * ms).expectedDuration, 1002 * ms);
}

TEST_F(MovieTiming, ALateFirstFrameIsRefused) {
    // Every time 100 ms late: the movie's edit list leaves its first 100 ms empty.
    const auto late = retimed(movie("source.mov"), "late.mov", "ts=TS+1536");
    EXPECT_THAT([&] { auditDecodedTiming(late, 1100 * ms); }, ThrowsMessage<RecordingError>(StrEq(startMessage)));
    EXPECT_EQ(auditEncodedTiming(late), (EncodedVideoTimingReport{30, 0})) << "the compressed times still rise";
}

TEST_F(MovieTiming, AHoleBetweenFramesIsRefused) {
    // From the eleventh frame on, every frame is shown 195 ms later than the one before ends.
    const auto gap = retimed(movie("source.mov"), "gap.mov", "pts=if(gte(N\\,10)\\,PTS+3000\\,PTS)");
    EXPECT_THAT([&] { auditDecodedTiming(gap, 1000 * ms); }, ThrowsMessage<RecordingError>(StrEq(gapMessage)));
}

TEST_F(MovieTiming, ATruncatedEndIsRefused) {
    // A take asked for 2 s whose movie holds only 1.5 s: every frame is in order, yet the
    // end is missing.
    const auto short_ = movie("short.mov", {}, "1.5");
    EXPECT_THAT([&] { auditDecodedTiming(short_, 2000 * ms); }, ThrowsMessage<RecordingError>(StrEq(disagreeMessage)));

    // A movie cut off in the middle of its samples: the container still declares 2 s.
    const auto whole = movie("whole.mov", {"-movflags", "+faststart"}, "2");
    const std::string bytes = PlatformKit::readFile(whole);
    const auto cut = folder_ / "cut.mov";
    PlatformKit::writeFileAtomically(cut, std::string_view(bytes).substr(0, bytes.size() * 6 / 10));
    EXPECT_THAT([&] { auditDecodedTiming(cut, 2000 * ms); },
                ThrowsMessage<RecordingError>(StrEq("Movie decoding ended before completion.")));
}

TEST_F(MovieTiming, ReorderedFramesAreRefusedByTheCompressedAudit) {
    const auto reordered = movie("reordered.mov", {"-bf", "2"});
    EXPECT_EQ(auditDecodedTiming(reordered, 1000 * ms).frameCount, 30) << "decoded in presentation order";
    EXPECT_THAT([&] { auditEncodedTiming(reordered); },
                ThrowsMessage<RecordingError>(
                    StrEq("Compressed H.264 samples have duplicate/decreasing PTS despite no-reordering mode.")));
}

TEST_F(MovieTiming, OnlyMoviesWithOneVideoTrackAreRead) {
    const auto twoTracks = folder_ / "two.mov";
    const auto single = movie("single.mov");
    CaptureTests::ffmpeg({"-i", single.string(), "-i", single.string(), "-map", "0:v", "-map", "1:v", "-c", "copy",
                          twoTracks.string()});
    EXPECT_THAT([&] { MovieSamples samples(twoTracks); },
                ThrowsMessage<RecordingError>(StrEq("Expected exactly one video track.")));

    const auto text = folder_ / "notes.mov";
    PlatformKit::writeFileAtomically(text, "not a movie");
    EXPECT_THAT([&] { MovieSamples samples(text); },
                ThrowsMessage<RecordingError>(testing::StartsWith("Cannot read the movie notes.mov: ")));
    EXPECT_THAT([&] { MovieSamples samples(folder_ / "missing.mov"); },
                ThrowsMessage<RecordingError>(StrEq("Cannot read the movie missing.mov: No such file or directory")));
}

TEST_F(MovieTiming, SamplesCanBeReadInSeveralPasses) {
    MovieSamples samples(movie("passes.mov"));
    std::vector<DecodedVideoSample> decoded;
    samples.forEachDecoded([&](const DecodedVideoSample& sample) { decoded.push_back(sample); });
    std::vector<CompressedVideoSample> compressed;
    samples.forEachCompressed([&](const CompressedVideoSample& sample) { compressed.push_back(sample); });
    ASSERT_EQ(decoded.size(), 30u);
    ASSERT_EQ(compressed.size(), 30u);
    EXPECT_EQ(decoded[1], (DecodedVideoSample{33333333, 33333333}));
    EXPECT_EQ(compressed[1], (CompressedVideoSample{33333333, 33333333}));
    EXPECT_EQ(samples.containerDuration(), 1000 * ms);
}

} // namespace
