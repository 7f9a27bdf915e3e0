#include "StudioMedia/Picture/MovieFrameScanner.h"
#include "tests/StudioMedia/MovieTestSupport.h"

#include <gtest/gtest.h>

namespace {

using StudioMedia::BoundingBox;
using StudioMedia::FFmpegProfile;
using StudioMedia::FFmpegTimestampFormat;
using StudioMedia::FrameChange;
using StudioMedia::FrameDifference;
using StudioMedia::FrameScan;
using StudioMedia::MovieFrameScanner;
using StudioMedia::PictureAnalysisError;
using StudioMedia::PictureAnalysisParameters;
namespace Timestamp = StudioMedia::FFmpegTimestamp;
using WendlorinTests::makeMovie;

MovieFrameScanner scanner(const FFmpegProfile& profile = FFmpegProfile::ffmpeg9) {
    return MovieFrameScanner(PictureAnalysisParameters {}, profile.range, 8);
}

std::string failure(const std::filesystem::path& movie, std::optional<std::int64_t> limit = std::nullopt) {
    try {
        scanner().scan(movie, limit);
    } catch (const PictureAnalysisError& error) {
        return error.message();
    }
    return "no error";
}

class MovieFrameScannerTest : public testing::Test {
protected:
    WendlorinTests::TemporaryFolder folder;
};

TEST(FFmpegTimestamp, BothGenerationsOfTimeText) {
    struct Case {
        std::int64_t pts;
        std::int32_t timescale;
        std::string six, micro;
        double sixSeconds, microSeconds;
    };
    const std::vector<Case> cases = {
        {7408, 600, "12.3467", "12.346667", 12.3467, 12.346667}, {3, 60000, "5e-05", "0.00005", 5e-05, 0.00005},
        {0, 600, "0", "0", 0, 0},          {900, 600, "1.5", "1.5", 1.5, 1.5},
        {20, 600, "0.0333333", "0.0333333", 0.0333333, 0.0333333}, {7, 3, "2.33333", "2.333333", 2.33333, 2.333333}, {-3, 600, "-0.005", "-0.005", -0.005, -0.005},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Timestamp::string(FFmpegTimestampFormat::sixSignificantDigits, c.pts, c.timescale), c.six);
        EXPECT_EQ(Timestamp::string(FFmpegTimestampFormat::microseconds, c.pts, c.timescale), c.micro);
        EXPECT_EQ(Timestamp::seconds(FFmpegTimestampFormat::sixSignificantDigits, c.pts, c.timescale), c.sixSeconds);
        EXPECT_EQ(Timestamp::seconds(FFmpegTimestampFormat::microseconds, c.pts, c.timescale), c.microSeconds);
    }
    EXPECT_EQ(FFmpegProfile::named("ffmpeg-6"), FFmpegProfile::ffmpeg6);
    EXPECT_FALSE(FFmpegProfile::named("ffmpeg-7"));
}

TEST(FrameScan, LogLinesAndCaretRule) {
    FrameScan scan;
    scan.timescale = 600;
    scan.differences = {FrameDifference {0, 20, std::nullopt}, FrameDifference {1, 40, BoundingBox {10, 19, 5, 9}}};
    EXPECT_EQ(scan.bboxLog(FFmpegTimestampFormat::sixSignificantDigits),
              "[Parsed_bbox_3 @ 0x0] n:0 pts:20 pts_time:0.0333333\n"
              "[Parsed_bbox_3 @ 0x0] n:1 pts:40 pts_time:0.0666667 x1:10 x2:19 y1:5 y2:9 w:10 h:5 crop=10:5:10:5 "
              "drawbox=10:5:10:5\n");
    EXPECT_EQ(scan.changes({}, FFmpegTimestampFormat::sixSignificantDigits),
              (std::vector<FrameChange> {{0.0333333, false}, {0.0666667, true}}));
    EXPECT_EQ(FrameScan {}.bboxLog(FFmpegTimestampFormat::microseconds), "");

    // Caret limits 2 × 14: a box within them is no change.
    scan.differences = {FrameDifference {0, 1, BoundingBox {0, 1, 0, 13}}, FrameDifference {1, 2, BoundingBox {0, 2, 0, 0}},
                        FrameDifference {2, 3, BoundingBox {0, 1, 0, 14}}};
    const auto changes = scan.changes({}, FFmpegTimestampFormat::microseconds);
    EXPECT_FALSE(changes[0].changed);
    EXPECT_TRUE(changes[1].changed);
    EXPECT_TRUE(changes[2].changed);
}

// A still picture, a blinking 2 × 14 caret and a moving box, at the analysis width itself.
TEST_F(MovieFrameScannerTest, FindsBoxesOfChangeInRealMovies) {
    const auto still = folder / "still.mp4";
    makeMovie(still, "color=c=0x808080:s=720x406:r=30", "1");
    const FrameScan stillScan = scanner().scan(still);
    EXPECT_EQ(stillScan.frameCount, 30);
    EXPECT_EQ(stillScan.differences.size(), 29u);
    EXPECT_EQ(stillScan.codec, "avc1");
    EXPECT_FALSE(stillScan.fullRange);
    EXPECT_EQ(stillScan.scaledWidth, 720);
    EXPECT_EQ(stillScan.scaledHeight, 406);
    for (const auto& d : stillScan.differences)
        EXPECT_FALSE(d.box) << d.index;

    const auto caret = folder / "caret.mp4";
    makeMovie(caret,
              "color=c=white:s=720x406:r=30,drawbox=x=100:y=60:w=2:h=14:color=black:t=fill:enable='lt(mod(n,10),5)'",
              "1");
    const FrameScan caretScan = scanner().scan(caret);
    std::size_t boxes = 0;
    for (const auto& d : caretScan.differences)
        if (d.box) {
            ++boxes;
            EXPECT_EQ(*d.box, (BoundingBox {100, 101, 60, 73}));
        }
    EXPECT_EQ(boxes, 5u);
    for (const auto& change : caretScan.changes({}, FFmpegTimestampFormat::microseconds))
        EXPECT_FALSE(change.changed);

    const auto moving = folder / "moving.mp4";
    makeMovie(moving, "color=c=white:s=1440x812:r=30[bg];color=c=black:s=80x60:r=30[box];[bg][box]overlay=x='200+n*20':y=100",
              "0.5");
    const FrameScan movingScan = scanner().scan(moving);
    EXPECT_EQ(movingScan.sourceWidth, 1440);
    EXPECT_EQ(movingScan.scaledHeight, 406);
    for (const auto& change : movingScan.changes({}, FFmpegTimestampFormat::microseconds))
        EXPECT_TRUE(change.changed);
    ASSERT_TRUE(movingScan.differences[3].box);
    EXPECT_NEAR(static_cast<double>(movingScan.differences[3].box->y1), 50, 2);
}

// The scanner's log with ffmpeg 6's behaviour equals ffmpeg's own bbox pipeline on the same
// file, on a limited-range movie of a size that must be scaled.
TEST_F(MovieFrameScannerTest, LogEqualsFFmpegBBoxPipeline) {
    struct Case {
        std::string name, graph;
        std::vector<std::string> extra;
    };
    const std::vector<Case> cases = {
        {"screen.mp4",
         "testsrc2=s=1280x720:r=30,format=gray,format=yuv420p[a];"
         "color=c=0x303030:s=1280x720:r=30,drawtext=text='%{n}':fontsize=40:x=500+n*3:y=300:fontcolor=white[b];"
         "[a][b]blend=all_expr='if(lt(mod(N,20),10),A,B)'",
         {"-g", "12", "-bf", "2"}},
        // NTSC rate, a size whose height rounds, a lossy encoding.
        {"ntsc.mov", "testsrc2=s=1440x900:r=30000/1001,noise=alls=20:allf=t", {"-qp", "28"}},
    };
    for (const auto& c : cases) {
        const auto movie = folder / c.name;
        makeMovie(movie, c.graph, "1.5", c.extra);
        const std::string expected = WendlorinTests::ffmpegBBoxLog(movie);
        ASSERT_FALSE(expected.empty()) << c.name;
        const FrameScan scan = scanner(FFmpegProfile::ffmpeg6).scan(movie);
        EXPECT_EQ(scan.bboxLog(FFmpegTimestampFormat::sixSignificantDigits), expected) << c.name;
    }
}

TEST_F(MovieFrameScannerTest, LimitsAndFailures) {
    const auto movie = folder / "short.mp4";
    makeMovie(movie, "testsrc=s=320x180:r=30", "1");
    const FrameScan five = scanner().scan(movie, 5);
    EXPECT_EQ(five.frameCount, 5);
    EXPECT_EQ(five.differences.size(), 4u);
    EXPECT_EQ(failure(movie, 0), "The movie cannot be decoded: no frames");

    const auto single = folder / "single.mp4";
    makeMovie(single, "testsrc=s=320x180:r=30", "0.0333", {"-frames:v", "1"});
    const FrameScan one = scanner().scan(single);
    EXPECT_EQ(one.frameCount, 1);
    EXPECT_TRUE(one.differences.empty());
    EXPECT_TRUE(one.changes({}, FFmpegTimestampFormat::microseconds).empty());

    const auto audio = folder / "audio.m4a";
    WendlorinTests::ffmpeg({"-f", "lavfi", "-i", "sine=d=0.5", "-c:a", "aac", audio.string()});
    EXPECT_EQ(failure(audio), "The movie has no video track.");

    // One stream whose pictures change size part way.
    const auto big = folder / "big.ts", small = folder / "small.ts", joined = folder / "joined.ts";
    makeMovie(big, "testsrc=s=320x180:r=30", "0.5");
    makeMovie(small, "testsrc=s=160x90:r=30", "0.5");
    WendlorinTests::writeAll(joined, WendlorinTests::readAll(big) + WendlorinTests::readAll(small));
    EXPECT_EQ(failure(joined), "Unexpected decoded frame: frame size changed to 160\u00d790");

    const auto tiny = folder / "tiny.mp4";
    makeMovie(tiny, "testsrc=s=2x2:r=30", "0.2", {"-pix_fmt", "yuv444p"});
    EXPECT_EQ(failure(tiny), "Unexpected decoded frame: frame too small to analyse");

    WendlorinTests::writeAll(folder / "junk.mp4", std::string(5000, 'x'));
    EXPECT_EQ(failure(folder / "junk.mp4").rfind("The movie cannot be decoded: ", 0), 0u);
    EXPECT_EQ(failure(folder / "missing.mp4").rfind("The movie cannot be decoded: ", 0), 0u);
    ASSERT_EQ(::mkfifo((folder / "fifo.mp4").c_str(), 0600), 0);
    EXPECT_EQ(failure(folder / "fifo.mp4"), "The movie cannot be decoded: " + (folder / "fifo.mp4").string() +
                                                ": not a regular file");
}

// Pictures whose first plane is not 8-bit luma (here 10-bit 4:2:0) become 8-bit luma first:
// the same moving box gives the same boxes.
TEST_F(MovieFrameScannerTest, OtherPixelFormatsBecomeEightBitLuma) {
    const std::string graph =
        "color=c=white:s=720x406:r=10[bg];color=c=black:s=40x40:r=10[box];[bg][box]overlay=x='10+n*30':y=20";
    makeMovie(folder / "eight.mp4", graph, "1");
    makeMovie(folder / "ten.mp4", graph, "1", {"-pix_fmt", "yuv420p10le"});
    const FrameScan eight = scanner().scan(folder / "eight.mp4");
    const FrameScan ten = scanner().scan(folder / "ten.mp4");
    ASSERT_EQ(ten.frameCount, 10);
    ASSERT_EQ(eight.differences.size(), ten.differences.size());
    for (std::size_t i = 0; i < ten.differences.size(); ++i) {
        ASSERT_TRUE(ten.differences[i].box) << i;
        EXPECT_EQ(eight.differences[i].box, ten.differences[i].box) << i;
    }
}

// A full-range movie is scaled without conversion whatever the profile.
TEST_F(MovieFrameScannerTest, FullRangeMoviesKeepTheirLevels) {
    const auto movie = folder / "full.mp4";
    makeMovie(movie, "testsrc2=s=720x406:r=30", "0.5", {"-pix_fmt", "yuvj420p"});
    const FrameScan nine = scanner(FFmpegProfile::ffmpeg9).scan(movie);
    const FrameScan six = scanner(FFmpegProfile::ffmpeg6).scan(movie);
    EXPECT_TRUE(nine.fullRange);
    EXPECT_EQ(nine.differences, six.differences);
}

} // namespace
