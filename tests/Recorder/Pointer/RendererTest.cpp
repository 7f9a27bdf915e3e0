// The pointer movie renderer on real take folders: a clean tutorial.mov made with FFmpeg
// and a pointer track. The written movie is read back with ffprobe and ffmpeg.
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "PointerTestSupport.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/CursorMovieRenderer.h"
#include "Recorder/RecordingKit/VideoValidator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using PointerTests::TemporaryFolder;
using testing::StrEq;
using testing::ThrowsMessage;

CursorTrackFrame event(std::int64_t time, std::string kind, std::optional<CursorPoint> point = std::nullopt) {
    CursorTrackFrame frame;
    frame.timeNanoseconds = time;
    frame.kind = std::move(kind);
    frame.point = point;
    frame.scene = 0;
    return frame;
}

// A pointer that glides across the picture and clicks at 0.5 s.
std::vector<CursorTrackFrame> clickingPointer() {
    std::vector<CursorTrackFrame> events;
    for (int i = 0; i <= 10; ++i)
        events.push_back(event(i * 40000000, "pointer.move", CursorPoint{40.0 + i * 10, 60.0 + i * 5}));
    CursorTrackFrame press = event(500000000, "pointer.down");
    press.button = 0;
    events.push_back(press);
    events.push_back(event(560000000, "pointer.up"));
    return events;
}

// A finished take folder: the clean master and its pointer track, no manifest.
struct TakeFolder {
    TemporaryFolder folder;
    PointerTests::MasterMovie movie;

    explicit TakeFolder(PointerTests::MasterMovie master = {},
                        std::vector<CursorTrackFrame> events = clickingPointer())
        : movie(std::move(master)) {
        PointerTests::makeMaster(master_(), movie);
        writeTrack(track(std::move(events)));
    }
    std::filesystem::path master_() const { return folder.path() / "tutorial.mov"; }
    const std::filesystem::path& path() const { return folder.path(); }
    CursorTrackDocument track(std::vector<CursorTrackFrame> events) const {
        return CursorTrackDocument("tutorial.mov", movie.width, movie.height,
                                   static_cast<std::int64_t>(movie.seconds * 1e9), 24, std::move(events));
    }
    void writeTrack(const CursorTrackDocument& document,
                    const std::string& name = "cursor-track.json") const {
        PointerTests::writeText(path() / name, document.encoded());
    }
    std::filesystem::path render(const std::string& output = "tutorial-with-cursor.mov",
                                 RecordingCodec codec = RecordingCodec::h264, std::int64_t fps = 30,
                                 std::optional<std::filesystem::path> track = std::nullopt,
                                 const CursorMovieRenderer::WarningsAction& onWarnings = {}) const {
        return CursorMovieRenderer::render(path(), track, output, codec, fps,
                                           RecordingValidationMode::standard, onWarnings);
    }
    std::string digest(const std::string& name) const {
        return PlatformKit::sha256Hex(PointerTests::readText(path() / name));
    }
};

mode_t modeOf(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The number of frames the movie's clock gives for the master's frame times.
std::int64_t expectedFrames(std::int64_t fps, std::int64_t duration,
                            const std::vector<std::int64_t>& master) {
    const PointerburnSchedule schedule(fps, duration);
    std::int64_t count = 1;
    for (std::optional<std::int64_t> t = 0;;) {
        std::optional<std::int64_t> next;
        for (const std::int64_t time : master)
            if (time > *t) {
                next = time;
                break;
            }
        t = schedule.next(*t, next);
        if (!t)
            return count;
        ++count;
    }
}

const DodedaZid::JSONValue& videoStream(const DodedaZid::JSONValue& probe) {
    return (*probe["streams"]->arrayValue())[0];
}

std::string text(const DodedaZid::JSONValue& object, const char* key) {
    const auto* value = object[key];
    return value && value->stringValue() ? *value->stringValue() : "";
}

// The movie and track time scales stored in the file's "mvhd" and "mdhd" boxes.
std::pair<std::uint32_t, std::uint32_t> timeScales(const std::filesystem::path& movie) {
    const std::string bytes = PointerTests::readText(movie);
    const auto scale = [&](const char* box) {
        const std::size_t at = bytes.find(box);
        const std::size_t offset = at + (bytes[at + 4] == 0 ? 16 : 24);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    return {scale("mvhd"), scale("mdhd")};
}

TEST(CursorMovieRenderer, WritesAValidatedHEVCMovieWithItsReportAndFinalFrame) {
    const TakeFolder take;
    const std::string masterDigest = take.digest("tutorial.mov");
    const std::string trackDigest = take.digest("cursor-track.json");
    int calls = 0;
    std::vector<RecordingWarning> warnings = {{"unset", "", {}}};
    const auto movie = take.render("tutorial-with-cursor.mov", RecordingCodec::hevc, 60, std::nullopt,
                                   [&](const std::vector<RecordingWarning>& given) {
                                       ++calls;
                                       warnings = given;
                                   });
    EXPECT_EQ(movie, take.path() / "tutorial-with-cursor.mov");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(warnings.empty());

    const auto probe = PointerTests::probe(movie);
    ASSERT_EQ(probe["streams"]->arrayValue()->size(), 1u);
    const auto& stream = videoStream(probe);
    EXPECT_EQ(text(stream, "codec_type"), "video");
    EXPECT_EQ(text(stream, "codec_name"), "hevc");
    EXPECT_EQ(text(stream, "codec_tag_string"), "hvc1");
    EXPECT_EQ(*stream["width"]->numberValue(), 320);
    EXPECT_EQ(*stream["height"]->numberValue(), 240);
    EXPECT_EQ(text(stream, "time_base"), "1/1000000000");
    EXPECT_EQ(*stream["has_b_frames"]->numberValue(), 0);
    EXPECT_EQ(text(stream, "color_primaries"), "bt709");
    EXPECT_EQ(text(stream, "color_space"), "bt709");
    EXPECT_EQ(text(stream, "color_transfer"), "iec61966-2-1");
    EXPECT_NEAR(std::stod(text(stream, "duration")), 1.0, 0.002);
    EXPECT_NEAR(std::stod(text(*probe["format"], "duration")), 1.0, 0.002);
    EXPECT_EQ(std::stoll(text(stream, "nb_read_frames")),
              expectedFrames(60, 1000000000, PointerTests::frameTimes(take.master_())));
    EXPECT_EQ(timeScales(movie), (std::pair<std::uint32_t, std::uint32_t>{1000000000, 1000000000}));

    const auto reportFile = take.path() / "tutorial-with-cursor.mov.validation.json";
    const std::string report = PointerTests::readText(reportFile);
    EXPECT_THAT(report,
                testing::StartsWith(R"({"file":"tutorial-with-cursor.mov","codec":"hevc","pixelWidth":320,)"
                                    R"("pixelHeight":240,"timing":{"frameCount":)"));
    EXPECT_THAT(report,
                testing::EndsWith(R"("validationMode":"standard","finalFrameComparison":{"matched":true,)"
                                  R"("meanDifference":)" +
                                  report.substr(report.find("\"meanDifference\":") + 17,
                                                report.find(",\"maximumMeanDifference\"") -
                                                    report.find("\"meanDifference\":") - 17) +
                                  R"(,"maximumMeanDifference":8,"warnings":[]},"warnings":[]})"));
    const ValidatedVideo validated = ValidatedVideo::fromJSON(DodedaZid::JSONParser::parse(report), "report");
    EXPECT_EQ(validated.timing.expectedDuration, 1000000000);
    EXPECT_EQ(validated.timing.decodedEnd, 1000000000);
    EXPECT_EQ(validated.finalFrameSignature.size(), 576u);
    EXPECT_EQ(validated.referenceFinalFrameMatched, true);
    const auto picture = take.path() / "tutorial-with-cursor.mov.final-frame.png";
    EXPECT_EQ(PointerTests::readText(picture).substr(0, 8), "\x89PNG\r\n\x1A\n");
    for (const auto& file : {movie, reportFile, picture})
        EXPECT_EQ(modeOf(file), 0600u) << file;

    EXPECT_EQ(take.digest("tutorial.mov"), masterDigest);
    EXPECT_EQ(take.digest("cursor-track.json"), trackDigest);
}

TEST(CursorMovieRenderer, AnH264MovieIsHighProfileAndNeverOverwritten) {
    const TakeFolder take;
    const auto movie = take.render("pointer.mov", RecordingCodec::h264, 30);
    const auto probe = PointerTests::probe(movie);
    const auto& stream = videoStream(probe);
    EXPECT_EQ(text(stream, "codec_tag_string"), "avc1");
    EXPECT_EQ(text(stream, "profile"), "High");
    EXPECT_EQ(*stream["has_b_frames"]->numberValue(), 0);
    EXPECT_EQ(std::stoll(text(stream, "nb_read_frames")),
              expectedFrames(30, 1000000000, PointerTests::frameTimes(take.master_())));

    const std::string first = take.digest("pointer.mov");
    EXPECT_THAT(
        [&] { take.render("pointer.mov"); },
        ThrowsMessage<RecordingError>(StrEq("Refusing to overwrite pointer.mov. Choose a new output name.")));
    EXPECT_EQ(take.digest("pointer.mov"), first);

    // A link at the output name, even one that leads nowhere, is never followed.
    std::filesystem::create_symlink(take.path() / "elsewhere.mov", take.path() / "linked.mov");
    EXPECT_THAT(
        [&] { take.render("linked.mov"); },
        ThrowsMessage<RecordingError>(StrEq("Refusing to overwrite linked.mov. Choose a new output name.")));
    EXPECT_FALSE(std::filesystem::exists(take.path() / "elsewhere.mov"));
}

bool near(const PointerTests::Frame& a, const PointerTests::Frame& b, int x, int y, int tolerance) {
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(a.pixel(x, y)[channel] - b.pixel(x, y)[channel]) > tolerance)
            return false;
    return true;
}

TEST(CursorMovieRenderer, AtAClickTheRingAndPointerAreDrawnWhereTheTrackPutsThemAndNothingElseChanges) {
    const TakeFolder take;
    take.writeTrack(take.track({}), "empty-track.json");
    const auto drawn = take.render("drawn.mov");
    const auto clean = take.render("clean.mov", RecordingCodec::h264, 30, take.path() / "empty-track.json");

    // At 0.5 s the pointer rests at (140, 110) where it was pressed; the ring is 0.65 × 24
    // across, the arrow glyph 24 high with its tip on the point.
    const auto withPointer = PointerTests::frameAt(drawn, 0.5, 320, 240);
    const auto without = PointerTests::frameAt(clean, 0.5, 320, 240);
    ASSERT_EQ(withPointer.bytes.size(), 320u * 240 * 4);
    ASSERT_EQ(without.bytes.size(), withPointer.bytes.size());
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // The drawn area (x 132 to 155, y 102 to 132), widened by the encoder's blocks.
            const bool drawnArea = x >= 116 && x < 172 && y >= 88 && y < 148;
            if (near(withPointer, without, x, y, 12))
                continue;
            drawnArea ? ++changedInside : ++changedOutside;
        }
    EXPECT_GT(changedInside, 150);
    EXPECT_EQ(changedOutside, 0);
    // The arrow's black body just below and right of its tip.
    EXPECT_LT(withPointer.pixel(142, 116)[1], 40);
}

TEST(CursorMovieRenderer, DrawsAMenuWhileTheTrackShowsIt) {
    MenuPicture picture;
    picture.path = {"Edit", "Copy"};
    picture.menus = {{{{"Cut", "⌘X", true, false}, {"Copy", "⌘C", true, false}}, 1}};
    picture.dark = false;
    CursorTrackFrame menu = event(100000000, "cursor.menu");
    menu.text = picture.encoded();
    PointerTests::MasterMovie master;
    master.seconds = 3;
    const TakeFolder take(master, {event(0, "pointer.move", CursorPoint{200, 200}), menu});
    take.writeTrack(take.track({}), "empty-track.json");
    const auto drawn = take.render("menu.mov");
    const auto clean = take.render("clean.mov", RecordingCodec::h264, 30, take.path() / "empty-track.json");

    const auto open = PointerTests::frameAt(drawn, 1.2, 320, 240);
    const auto plain = PointerTests::frameAt(clean, 1.2, 320, 240);
    // The bar across the top in the light look (26 points at 240 ÷ 810 pixels a point),
    // and the veil over the rest of the frame.
    EXPECT_GT(open.pixel(300, 3)[1], 220);
    EXPECT_NEAR(open.pixel(300, 230)[1], plain.pixel(300, 230)[1] * 0.82, 8);
    // Before the menu and after it closed the frames show the pointer only.
    const auto before = PointerTests::frameAt(drawn, 0.05, 320, 240);
    EXPECT_TRUE(near(before, PointerTests::frameAt(clean, 0.05, 320, 240), 300, 10, 12));
    const auto after = PointerTests::frameAt(drawn, 2.9, 320, 240);
    EXPECT_TRUE(near(after, PointerTests::frameAt(clean, 2.9, 320, 240), 300, 230, 12));
}

TEST(CursorMovieRenderer, RefusesBeforeWritingAnything) {
    const TakeFolder take;
    struct Case {
        const char* name;
        std::string output;
        RecordingCodec codec;
        std::int64_t fps;
        std::string message;
    };
    const std::string refused = "Invalid renderer output name or FPS.";
    const std::vector<Case> cases = {
        {"the master's own name", "tutorial.mov", RecordingCodec::hevc, 60, refused},
        {"only an extension", ".mov", RecordingCodec::hevc, 60, refused},
        {"an extension in capitals", "pointer.MOV", RecordingCodec::hevc, 60, refused},
        {"a folder part", "out/pointer.mov", RecordingCodec::hevc, 60, refused},
        {"25 fps", "pointer.mov", RecordingCodec::hevc, 25, refused},
        {"ProRes", "pointer.mov", RecordingCodec::prores4444, 60, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { take.render(c.output, c.codec, c.fps); },
                    ThrowsMessage<RecordingError>(StrEq(c.message)));
    }

    struct TrackCase {
        const char* name;
        std::function<void(CursorTrackDocument&)> change;
        std::string message;
    };
    const std::vector<TrackCase> tracks = {
        {"another movie", [](CursorTrackDocument& d) { d.video = "other.mov"; },
         "Render against this session's clean tutorial.mov, not an arbitrary video path."},
        {"two pixels narrower", [](CursorTrackDocument& d) { d.pixelWidth = 318; },
         "Cursor track (318 \u00D7 240) and master (320 \u00D7 240) pixel dimensions differ."},
        {"two pixels higher", [](CursorTrackDocument& d) { d.pixelHeight = 242; },
         "Cursor track (320 \u00D7 242) and master (320 \u00D7 240) pixel dimensions differ."},
        {"master 100 ms and 1 ns longer", [](CursorTrackDocument& d) { d.durationNanoseconds = 899999999; },
         "Cursor track and master durations differ. Do not retime only one of them."},
        {"an unplayable track", [](CursorTrackDocument& d) { d.cursorSize = 2; },
         "Unsupported or excessive cursor track dimensions, duration or event count."},
    };
    for (const auto& c : tracks) {
        SCOPED_TRACE(c.name);
        CursorTrackDocument document = take.track(clickingPointer());
        c.change(document);
        take.writeTrack(document, "edited.json");
        EXPECT_THAT(
            [&] { take.render("pointer.mov", RecordingCodec::hevc, 60, take.path() / "edited.json"); },
            ThrowsMessage<RecordingError>(StrEq(c.message)));
    }

    // The size limit is checked before the track is read: a sparse file of 256 MiB passes
    // it and fails as JSON, one byte more fails it.
    const auto big = take.path() / "big.json";
    PointerTests::writeText(big, "");
    std::filesystem::resize_file(big, 268435456);
    EXPECT_THAT([&] { take.render("pointer.mov", RecordingCodec::hevc, 60, big); },
                ThrowsMessage<RecordingError>(testing::StartsWith("cursorTrack: Invalid JSON")));
    std::filesystem::resize_file(big, 268435457);
    EXPECT_THAT([&] { take.render("pointer.mov", RecordingCodec::hevc, 60, big); },
                ThrowsMessage<RecordingError>(StrEq("Cursor track exceeds 256 MiB.")));
    EXPECT_THROW(take.render("pointer.mov", RecordingCodec::hevc, 60, take.path() / "missing.json"),
                 PlatformKit::SystemError);

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(take.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<std::string>{"big.json", "cursor-track.json", "edited.json", "tutorial.mov"}));
}

TEST(CursorMovieRenderer, AcceptsOnePixelAndOneHundredMillisecondsOfDifference) {
    const TakeFolder take;
    CursorTrackDocument document = take.track(clickingPointer());
    document.pixelWidth = 319;
    document.pixelHeight = 241;
    document.durationNanoseconds = 900000000;
    take.writeTrack(document, "edited.json");
    const auto movie = take.render("short.mov", RecordingCodec::h264, 60, take.path() / "edited.json");
    const auto probe = PointerTests::probe(movie);
    const auto& stream = videoStream(probe);
    // The movie keeps the master's size and is exactly as long as the track.
    EXPECT_EQ(*stream["width"]->numberValue(), 320);
    EXPECT_EQ(text(stream, "duration"), "0.900000");
    EXPECT_EQ(std::stoll(text(stream, "nb_read_frames")),
              expectedFrames(60, 900000000, PointerTests::frameTimes(take.master_())));
}

TEST(CursorMovieRenderer, AMasterStartingLateShowsItsFirstFrameFromTimeZero) {
    PointerTests::MasterMovie master;
    // The first frame is presented at 0.1 s.
    master.extra = {"-vf", "setpts=PTS+0.1/TB"};
    master.seconds = 1;
    const TakeFolder take(master);
    const auto times = PointerTests::frameTimes(take.master_());
    ASSERT_FALSE(times.empty());
    ASSERT_GT(times.front(), 50000000);
    CursorTrackDocument document = take.track({});
    document.durationNanoseconds = 1100000000;
    take.writeTrack(document, "edited.json");
    const auto movie = take.render("late.mov", RecordingCodec::h264, 30, take.path() / "edited.json");
    const auto first = PointerTests::frameAt(movie, 0, 320, 240);
    const auto shownLater = PointerTests::frameAt(movie, 0.1, 320, 240);
    int different = 0;
    for (int y = 0; y < 240; y += 4)
        for (int x = 0; x < 320; x += 4)
            different += near(first, shownLater, x, y, 12) ? 0 : 1;
    EXPECT_EQ(different, 0);
}

TEST(CursorMovieRenderer, AStoppedRenderLeavesNoMovie) {
    const TakeFolder take;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(CursorMovieRenderer::render(take.path(), std::nullopt, "stopped.mov", RecordingCodec::h264,
                                             30, RecordingValidationMode::standard, {}, stop.get_token()),
                 CancellationError);
    EXPECT_FALSE(std::filesystem::exists(take.path() / "stopped.mov"));
}

TEST(CursorMovieRenderer, AReportThatCannotBeWrittenIsAWarning) {
    const TakeFolder take;
    std::filesystem::create_directory(take.path() / "pointer.mov.validation.json");
    std::vector<RecordingWarning> warnings;
    take.render("pointer.mov", RecordingCodec::h264, 30, std::nullopt,
                [&](const std::vector<RecordingWarning>& given) { warnings = given; });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings.back().code, "validation_report_write_failed");
    EXPECT_THAT(warnings.back().message,
                testing::StartsWith(
                    "Cursor video validated; optional diagnostic report could not be saved: Could not "
                    "write "));
    EXPECT_EQ(warnings.back().file, "pointer.mov.validation.json");
    EXPECT_EQ(modeOf(take.path() / "pointer.mov"), 0600u);
    EXPECT_TRUE(std::filesystem::is_directory(take.path() / "pointer.mov.validation.json"));
}

TEST(CursorMovieRenderer, ReadsTheTrackOnlyFromARegularFile) {
    const TakeFolder take;
    const auto track = take.path() / "cursor-track.json";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<std::filesystem::path> given;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", track); }, std::nullopt,
         "Invalid argument"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(track.c_str(), 0600), 0); }, std::nullopt, "Invalid argument"},
        {"a folder", [&] { std::filesystem::create_directory(track); }, std::nullopt, "Is a directory"},
        {"a FIFO given as the edited track", [&] { ASSERT_EQ(::mkfifo(track.c_str(), 0600), 0); }, track,
         "Invalid argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(track);
        c.make();
        EXPECT_THAT([&] { take.render("pointer.mov", RecordingCodec::h264, 30, c.given); },
                    ThrowsMessage<PlatformKit::SystemError>(
                        StrEq("Could not read " + track.string() + ": " + c.reason)));
        EXPECT_EQ(PointerTests::namesIn(take.path()), (std::vector<std::string>{"cursor-track.json", "tutorial.mov"}));
    }
}

TEST(CursorMovieRenderer, EncodesOddSizesWithEitherCodec) {
    const TakeFolder take;
    // An odd-sized clean master has full-resolution colour.
    std::filesystem::remove(take.master_());
    PointerTests::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=641x359:rate=30,format=yuv444p", "-t", "1", "-c:v", "libx264",
                          "-pix_fmt", "yuv444p", "-bf", "0", take.master_().string()});
    take.writeTrack(CursorTrackDocument("tutorial.mov", 641, 359, 1000000000, 24, clickingPointer()));
    for (const auto& [codec, tag] : {std::pair{RecordingCodec::h264, "avc1"}, {RecordingCodec::hevc, "hvc1"}}) {
        SCOPED_TRACE(tag);
        const auto movie = take.render(std::string(tag) + ".mov", codec, 30);
        const auto probe = PointerTests::probe(movie);
        const auto& stream = videoStream(probe);
        EXPECT_EQ(text(stream, "codec_tag_string"), tag);
        EXPECT_EQ(*stream["width"]->numberValue(), 641);
        EXPECT_EQ(*stream["height"]->numberValue(), 359);
        const auto report = DodedaZid::JSONParser::parse(PointerTests::readText(movie.string() + ".validation.json"));
        EXPECT_EQ(*report["pixelWidth"]->numberValue(), 641);
        EXPECT_EQ(*report["pixelHeight"]->numberValue(), 359);
    }
}

TEST(CursorMovieRenderer, RefusesAMasterWhoseSizeChangesAndLeavesNoMovie) {
    const TakeFolder take;
    // Two H.264 streams of different sizes, one after the other in one track.
    const auto first = take.path() / "first.h264";
    const auto second = take.path() / "second.h264";
    for (const auto& [file, size] : {std::pair{first, "320x240"}, {second, "160x120"}})
        PointerTests::ffmpeg({"-f", "lavfi", "-i", std::string("testsrc2=size=") + size + ":rate=30", "-t", "0.5",
                              "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", file.string()});
    PointerTests::writeText(take.path() / "joined.h264",
                            PointerTests::readText(first) + PointerTests::readText(second));
    std::filesystem::remove(take.master_());
    PointerTests::ffmpeg({"-r", "30", "-i", (take.path() / "joined.h264").string(), "-c", "copy",
                          take.master_().string()});
    for (const auto& file : {first, second, take.path() / "joined.h264"})
        std::filesystem::remove(file);

    EXPECT_THAT([&] { take.render("pointer.mov", RecordingCodec::h264, 30); },
                ThrowsMessage<RecordingError>(
                    StrEq("The master's picture size changes from 320 \u00D7 240 to 160 \u00D7 120 during the "
                          "movie. Export tutorial.mov at one size, then render again.")));
    EXPECT_EQ(PointerTests::namesIn(take.path()), (std::vector<std::string>{"cursor-track.json", "tutorial.mov"}));
}

TEST(CursorMovieRenderer, SaysWhyTheMovieCannotBeMade) {
    const TakeFolder take;
    const std::string tooLong = std::string(300, 'n') + ".mov";
    EXPECT_THAT([&] { take.render(tooLong, RecordingCodec::h264, 30); },
                ThrowsMessage<RecordingError>(StrEq("Cannot start cursor export: File name too long.")));
    EXPECT_EQ(PointerTests::namesIn(take.path()), (std::vector<std::string>{"cursor-track.json", "tutorial.mov"}));
}

TEST(CursorMovieRenderer, PixelSizeOfAMovieOrNone) {
    const TakeFolder take;
    EXPECT_EQ(CursorMovieRenderer::pixelSize(take.master_()),
              (std::pair<std::int64_t, std::int64_t>{320, 240}));
    EXPECT_EQ(CursorMovieRenderer::pixelSize(take.path() / "cursor-track.json"), std::nullopt);
    EXPECT_EQ(CursorMovieRenderer::pixelSize(take.path() / "missing.mov"), std::nullopt);
}

} // namespace

// The largest and the mean difference of one colour byte between the movie's frames and the
// master frame each shows, over the pixels where `away` holds.
struct Difference {
    int largest = 0;
    double mean = 0;
    int frames = 0;
};
Difference differenceFromMaster(const std::filesystem::path& master, const std::filesystem::path& movie,
                                const std::function<bool(int, int)>& away) {
    std::vector<std::pair<std::int64_t, PixelPicture>> shown;
    MovieFrameReader masterReader(master);
    EXPECT_EQ(masterReader.startDecoding(), MovieFrameReader::DecoderStart::started);
    while (auto frame = masterReader.next())
        shown.emplace_back(*frame->pts, std::move(frame->picture));
    MovieFrameReader movieReader(movie);
    EXPECT_EQ(movieReader.startDecoding(), MovieFrameReader::DecoderStart::started);
    Difference difference;
    double sum = 0;
    long long count = 0;
    while (auto frame = movieReader.next()) {
        const PixelPicture* original = nullptr;
        for (const auto& entry : shown)
            if (entry.first <= *frame->pts)
                original = &entry.second;
        if (!original)
            continue;
        ++difference.frames;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) {
                if (!away(x, y))
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(frame->picture.row(y)[x * 4 + c] - original->row(y)[x * 4 + c]);
                    difference.largest = std::max(difference.largest, d);
                    sum += d;
                    ++count;
                }
            }
    }
    difference.mean = count ? sum / static_cast<double>(count) : 0;
    return difference;
}

TEST(CursorMovieRenderer, AwayFromTheDrawingEveryFrameKeepsTheMastersDecodedPixels) {
    // The pointer glides from (40, 60) to (140, 110) and clicks there; nothing is drawn
    // right of x 184 or below y 152. There only the encoder's own loss may differ from the
    // master: a picture converted to colour pixels and back smooths every colour edge (a
    // mean difference near 2 with either codec, some bytes off by 80).
    const TakeFolder take;
    struct Case {
        RecordingCodec codec;
        const char* name;
        int largest;
        double mean;
    };
    for (const Case& c : {Case{RecordingCodec::h264, "h264.mov", 8, 0.1}, Case{RecordingCodec::hevc, "hevc.mov", 60, 0.8}}) {
        SCOPED_TRACE(c.name);
        const auto movie = take.render(c.name, c.codec);
        const Difference away =
            differenceFromMaster(take.master_(), movie, [](int x, int y) { return x >= 184 || y >= 152; });
        EXPECT_GE(away.frames, 30);
        EXPECT_LE(away.largest, c.largest);
        EXPECT_LT(away.mean, c.mean);
        // The drawing itself is there.
        const Difference drawn =
            differenceFromMaster(take.master_(), movie, [](int x, int y) { return x < 184 && y < 152; });
        EXPECT_EQ(drawn.largest, 255);
    }
}
