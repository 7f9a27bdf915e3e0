// A take of the GTK test app's window on a recording desktop, filmed by the real window
// capture: intervals around typed input make one scene movie without the time between
// them; a resize during an interval damages the take; a recorder killed mid-interval
// leaves a movie that reads up to its last whole fragment.
#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionStore.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "Recorder/RecordingKit/SceneExporter.h"
#include "Recorder/RecordingKit/VideoValidator.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "tests/Recorder/Input/InputTestSupport.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <sstream>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using FrameWriterTests::film;
using FrameWriterTests::typeText;
using FrameWriterTests::windowOf;

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";

struct App {
    std::unique_ptr<ChildProcess> process;
    std::unique_ptr<OutputLines> lines;
    PlatformKit::SystemWindow window;

    explicit App(const RecordingDesktop& desktop) {
        process = desktop.launch({binaries + "gtk-test-app"});
        lines = std::make_unique<OutputLines>(*process);
        if (!lines->waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }))
            throw std::runtime_error("the test app did not start");
        window = windowOf(process->pid());
        PlatformKit::X11WindowSystem windows;
        windows.activate(window.number);
        for (int attempt = 0; attempt < 100 && windows.activeWindow() != window.number; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    CaptureTransform transform() const {
        return CaptureTransform::checked(window.frame.x, window.frame.y, window.frame.width, window.frame.height,
                                         static_cast<std::int64_t>(window.frame.width),
                                         static_cast<std::int64_t>(window.frame.height));
    }

    bool saw(const std::string& wanted) {
        return lines->waitFor([&](const std::string& line) { return line == wanted; }).has_value();
    }
};

// A take of the app's window: its folder, a writer and the window capture feeding it, with
// the first frame in.
struct FilmedTake {
    TemporaryFolder root;
    SessionStore store{root.path()};
    CaptureTransform transform;
    RecordingFrameWriter writer;
    std::unique_ptr<PlatformKit::WindowCapture> capture;

    explicit FilmedTake(const App& app)
        : transform(app.transform()), writer(store, transform, 30, RecordingCodec::h264) {
        writer.selectStream(1, transform, false);
        capture = film(writer, 1, app.window.number);
        writer.waitForFirstFrame();
    }
};

std::vector<std::string> journalKinds(const std::filesystem::path& take) {
    std::vector<std::string> kinds;
    std::istringstream lines(PlatformKit::readFile(take / "events.jsonl"));
    for (std::string line; std::getline(lines, line);)
        kinds.push_back(JournalEvent::fromJSON(parseRecordText(line, "event"), "event").kind);
    return kinds;
}

TEST(FrameWriterTake, IntervalsOfACoveredWindowMakeOneSceneMovie) {
    RecordingDesktop desktop;
    App app(desktop);
    // Over part of the window, not taking the keyboard: the movie shows the window itself.
    const FrameWriterTests::Cover cover(static_cast<int>(app.window.frame.x) + 20,
                                        static_cast<int>(app.window.frame.y) + 120, 240, 160, 0xff00ff);
    FilmedTake take(app);
    SessionStore& store = take.store;
    const CaptureTransform& transform = take.transform;
    RecordingFrameWriter& writer = take.writer;
    auto& capture = take.capture;

    writer.begin("type-hello", "Typing");
    typeText("hello");
    ASSERT_TRUE(app.saw("entry hello"));
    const auto settled = writer.settleAfterInput(RecordingClock::now(), 250, 3000);
    EXPECT_FALSE(settled.timedOut);
    writer.pause();
    // Between the actions: not in the movie.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    writer.begin("type-world", "Not used: the scene goes on");
    typeText(" world");
    ASSERT_TRUE(app.saw("entry hello world"));
    writer.settleAfterInput(RecordingClock::now(), 250, 3000);
    writer.pause();
    writer.finishScene();
    capture->stop();

    const WriterSnapshot snapshot = writer.snapshot();
    EXPECT_EQ(snapshot.failure, std::nullopt);
    ASSERT_EQ(snapshot.scenes.size(), 1u);
    const RecordedScene& scene = snapshot.scenes[0];
    EXPECT_EQ(scene.file(), "scene-0001.mov");
    EXPECT_EQ(scene.label, "Typing");
    EXPECT_TRUE(scene.completed);
    EXPECT_TRUE(scene.accepted);
    ASSERT_EQ(snapshot.intervals.size(), 2u);
    const auto& first = snapshot.intervals[0];
    const auto& second = snapshot.intervals[1];
    EXPECT_GE(second.sourceStart - first.sourceEnd, 800'000'000);
    EXPECT_EQ(second.videoStart, first.sourceEnd - first.sourceStart);
    EXPECT_EQ(scene.durationNanoseconds, snapshot.durationNanoseconds);
    EXPECT_EQ(scene.durationNanoseconds, second.videoStart + second.sourceEnd - second.sourceStart);

    const std::filesystem::path movie = store.directory() / "scene-0001.mov";
    struct stat status {};
    ASSERT_EQ(::stat(movie.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // The movie passes the validator at the scene's duration, without the time between
    // the intervals, and ends on the frame the writer kept as the scene's last.
    VideoValidator::Request request;
    request.url = movie;
    request.expectedDuration = scene.durationNanoseconds;
    request.pixelWidth = transform.pixelWidth;
    request.pixelHeight = transform.pixelHeight;
    request.expectedFinalSignature = scene.finalFrameSignature;
    request.tolerance = SceneExporter::timingTolerance;
    request.validationMode = RecordingValidationMode::diagnostic;
    const ValidatedVideo validated = VideoValidator::validate(request);
    EXPECT_EQ(validated.codec, "h264");
    EXPECT_EQ(validated.referenceFinalFrameMatched, true);

    // The covered part shows the window, not the cover.
    MovieFrameReader reader(movie);
    ASSERT_EQ(reader.startDecoding(), MovieFrameReader::DecoderStart::started);
    std::optional<MovieFrame> last;
    while (auto frame = reader.next())
        last = std::move(frame);
    ASSERT_TRUE(last);
    const std::uint8_t* pixel = last->picture.row(200) + 4 * 100;
    EXPECT_FALSE(pixel[2] > 200 && pixel[1] < 60 && pixel[0] > 200) << "the cover's magenta was filmed";

    EXPECT_THAT(journalKinds(store.directory()),
                testing::ElementsAre("interval.begin", "capture.cadence", "interval.end", "interval.begin",
                                     "capture.cadence", "interval.end"));

    // The take exports to tutorial.mov.
    std::vector<RecordingWarning> warnings;
    EXPECT_EQ(SceneExporter::exportScenes(store.directory(), snapshot.scenes, RecordingValidationMode::standard,
                                          [&](const auto& list) { warnings = list; }),
              "tutorial.mov");
}

TEST(FrameWriterTake, AResizeDuringAnIntervalDamagesTheTake) {
    RecordingDesktop desktop;
    App app(desktop);
    FilmedTake take(app);
    SessionStore& store = take.store;
    RecordingFrameWriter& writer = take.writer;
    writer.begin("resize", "Resize");
    typeText("ab");
    PlatformKit::X11WindowSystem windows;
    auto frame = app.window.frame;
    frame.width += 80;
    frame.height += 40;
    windows.moveResize(app.window.number, frame);
    const std::string message = "Capture delivered a different pixel size. Refusing implicit scaling.";
    for (int attempt = 0; attempt < 100 && !writer.snapshot().failure; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    try {
        writer.pause();
        ADD_FAILURE() << "pause went on";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::io);
        EXPECT_EQ(error.description(), message);
    }
    EXPECT_THROW(writer.begin("next", "Next"), RecordingError);
    try {
        writer.finishScene();
        ADD_FAILURE() << "the finish went on";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), message);
    }
    const WriterSnapshot snapshot = writer.snapshot();
    EXPECT_EQ(snapshot.failure, message);
    ASSERT_EQ(snapshot.scenes.size(), 1u);
    EXPECT_FALSE(snapshot.scenes[0].completed);
    EXPECT_FALSE(snapshot.scenes[0].accepted);
    EXPECT_EQ(snapshot.scenes[0].review, ReviewDisposition::captureFailed);
    EXPECT_EQ(snapshot.scenes[0].failure, message);
    // The damaged scene's movie is kept.
    EXPECT_TRUE(std::filesystem::exists(store.directory() / "scene-0001.mov"));
    // Only session events are journalled now.
    writer.record(JournalEvent("input.key", RecordingClock::now()));
    writer.record(JournalEvent("session.window-restored", RecordingClock::now()));
    writer.snapshot();
    const auto kinds = journalKinds(store.directory());
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "input.key"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "session.window-restored"), 1);
}

TEST(FrameWriterTake, AKilledRecorderLeavesAMovieReadableToItsLastFragment) {
    RecordingDesktop desktop;
    App app(desktop);
    const TemporaryFolder root;
    auto recorder = desktop.launch({binaries + "frame-writer-take", std::to_string(app.window.number), root.path().string()});
    const std::string started = recorder->readLine();
    ASSERT_THAT(started, testing::StartsWith("recording "));
    const std::filesystem::path take = started.substr(std::string("recording ").size());
    // The picture keeps changing for 5 s, then the recorder dies mid-interval.
    const std::int64_t until = RecordingClock::now() + 5'000'000'000;
    while (RecordingClock::now() < until)
        typeText("abcdefghij");
    ::kill(recorder->pid(), SIGKILL);
    recorder->finish();

    MovieFrameReader reader(take / "scene-0001.mov");
    ASSERT_EQ(reader.startDecoding(), MovieFrameReader::DecoderStart::started);
    int frames = 0;
    std::int64_t lastPTS = -1;
    while (auto frame = reader.next(false)) {
        ++frames;
        lastPTS = frame->pts.value_or(lastPTS);
    }
    EXPECT_GT(frames, 10);
    // At least the first 2 s fragment, and nothing beyond the 5 s filmed.
    EXPECT_GE(lastPTS, 1'900'000'000);
    EXPECT_LT(lastPTS, 5'500'000'000);
}

} // namespace
