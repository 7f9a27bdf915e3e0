// The frame writer on frames made in memory: which deliveries count, the clock checks, the
// failure state, scene reviews, the journal's attribution and the waits' limits.
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SerialQueue.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionStore.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "Recorder/RecordingKit/RecordingFrameWriter.h"
#include "tests/Recorder/FrameWriter/MovieFixtures.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <sstream>
#include <thread>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using WendlorinTests::TemporaryFolder;

constexpr std::int64_t ms = 1'000'000;

PictureRef picture(int width, int height, FrameWriterTests::Colour colour) {
    auto made = std::make_shared<PlatformKit::PixelPicture>(width, height);
    FrameWriterTests::fill(*made, colour);
    return made;
}

CaptureDelivery complete(PictureRef frame, std::int64_t at = RecordingClock::now()) {
    CaptureDelivery delivery;
    delivery.picture = std::move(frame);
    delivery.presentationTime = at;
    return delivery;
}

struct Take {
    TemporaryFolder root;
    SessionStore store{root.path()};
    CaptureTransform transform = CaptureTransform::checked(100, 50, 64, 48, 64, 48);
    RecordingFrameWriter writer{store, transform, 30, RecordingCodec::h264};

    Take() { writer.selectStream(7, transform, false); }

    std::vector<JournalEvent> journal() {
        std::vector<JournalEvent> events;
        std::istringstream lines(PlatformKit::readFile(store.directory() / "events.jsonl"));
        for (std::string line; std::getline(lines, line);)
            events.push_back(JournalEvent::fromJSON(parseRecordText(line, "event"), "event"));
        return events;
    }
};

TEST(RecordingFrameWriter, QueueBoundFollowsTheFrameSize) {
    const std::vector<std::tuple<int, int, int>> sizes = {
        {1920, 1080, 24}, {640, 480, 24}, {2560, 1440, 18}, {2880, 1800, 12}, {3840, 2160, 8}, {5120, 2880, 4},
        {7680, 4320, 2}, {16384, 16384, 2}};
    for (const auto& [width, height, bound] : sizes)
        EXPECT_EQ(RecordingFrameWriter::maximumQueuedFrames(width, height), bound) << width << "x" << height;
}

TEST(RecordingFrameWriter, OnlyTheSelectedStreamsUsableFramesCount) {
    Take take;
    // Another stream changes nothing, not even the health.
    take.writer.deliver(8, complete(picture(64, 48, {0, 0, 200})));
    WriterSnapshot snapshot = take.writer.snapshot();
    EXPECT_FALSE(snapshot.hasFrame);
    EXPECT_EQ(snapshot.captureHealth.latestStatus, CaptureFrameStatus::started);
    EXPECT_EQ(snapshot.captureHealth.lastCallbackAt, std::nullopt);
    // A complete delivery without a time counts as unknown and is not kept.
    CaptureDelivery untimed = complete(picture(64, 48, {0, 0, 200}));
    untimed.presentationTime.reset();
    take.writer.deliver(7, untimed);
    snapshot = take.writer.snapshot();
    EXPECT_FALSE(snapshot.hasFrame);
    EXPECT_EQ(snapshot.captureHealth.latestStatus, CaptureFrameStatus::unknown);
    EXPECT_TRUE(snapshot.captureHealth.lastCallbackAt);
    // Between intervals a kept frame becomes the latest picture and nothing is written.
    take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    snapshot = take.writer.snapshot();
    EXPECT_TRUE(snapshot.hasFrame);
    EXPECT_EQ(snapshot.captureHealth.latestStatus, CaptureFrameStatus::complete);
    EXPECT_FALSE(std::filesystem::exists(take.store.directory() / "scene-0001.mov"));
    EXPECT_EQ(snapshot.failure, std::nullopt);
    EXPECT_FALSE(take.writer.beforeFrame("nothing"));
}

TEST(RecordingFrameWriter, ClockAndSizeChecksDamageTheTake) {
    // A kept frame 5 s away from the clock is refused; 4,999,999,999 ns is accepted. (A
    // stamp is kept only after the last kept one, and never later than its arrival.)
    for (const auto& [offset, damaged] :
         std::vector<std::pair<std::int64_t, bool>>{{-4'900'000'000, false}, {-5'100'000'000, true}}) {
        Take take;
        take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200}), RecordingClock::now() - 10'000'000'000));
        take.writer.begin("a", "Scene");
        take.writer.deliver(7, complete(picture(64, 48, {0, 200, 0}), RecordingClock::now() + offset + 16'666'667));
        const WriterSnapshot snapshot = take.writer.snapshot();
        EXPECT_EQ(snapshot.failure.has_value(), damaged) << offset;
        if (damaged) {
            EXPECT_EQ(snapshot.failure, "Capture timestamps do not match the host clock.");
        }
    }
    Take take;
    take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    take.writer.begin("a", "Scene");
    // A frame period later, so that the cadence keeps it.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    take.writer.deliver(7, complete(picture(80, 48, {0, 0, 200})));
    try {
        take.writer.pause();
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Capture delivered a different pixel size. Refusing implicit scaling.");
    }
    // The first failure stays; a later one changes only the health's.
    take.writer.deliver(7, [] {
        CaptureDelivery blank;
        blank.status = CaptureFrameStatus::blank;
        return blank;
    }());
    take.writer.streamStopped(7, "The connection to the X server was lost.");
    const WriterSnapshot snapshot = take.writer.snapshot();
    EXPECT_EQ(snapshot.failure, "Capture delivered a different pixel size. Refusing implicit scaling.");
    EXPECT_EQ(snapshot.captureHealth.failure, "Capture stopped: The connection to the X server was lost.");
    ASSERT_EQ(snapshot.scenes.size(), 1u);
    EXPECT_EQ(snapshot.scenes[0].failure, snapshot.failure);
    EXPECT_EQ(snapshot.scenes[0].review, ReviewDisposition::captureFailed);
    try {
        take.writer.begin("b", "Scene");
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), *snapshot.failure);
    }
}

TEST(RecordingFrameWriter, BeginNeedsAFrameAndAnActionAndRefusesAnExistingMovie) {
    Take take;
    try {
        take.writer.begin("a", "Scene");
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::interrupted);
        EXPECT_EQ(error.description(), "Capture is not ready. No input was sent.");
    }
    take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    EXPECT_THROW(take.writer.begin("", "Scene"), RecordingError);
    EXPECT_EQ(take.writer.snapshot().intervals.size(), 0u);
    EXPECT_EQ(take.writer.videoTime(RecordingClock::now()), std::nullopt);

    Take existing;
    PlatformKit::writeFileAtomically(existing.store.directory() / "scene-0001.mov", "keep", 0600);
    existing.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    try {
        existing.writer.begin("a", "Scene");
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Refusing to overwrite a scene file.");
    }
    EXPECT_EQ(PlatformKit::readFile(existing.store.directory() / "scene-0001.mov"), "keep");
}

TEST(RecordingFrameWriter, ScenesReviewsAndTheJournal) {
    Take take;
    take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    // Nothing open: a pause changes nothing and writes nothing.
    take.writer.pause();
    take.writer.begin("first", "One");
    EXPECT_THROW(take.writer.setReview(1, ReviewDisposition::accepted), RecordingError);
    const std::int64_t inside = RecordingClock::now();
    JournalEvent click("input.click", inside);
    click.point = CursorPoint{300, 200};
    click.scene = 9;
    take.writer.record(click);
    take.writer.deliver(7, complete(picture(64, 48, {0, 200, 0})));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_TRUE(take.writer.beforeFrame("first"));
    EXPECT_FALSE(take.writer.beforeFrame("other"));
    EXPECT_TRUE(take.writer.changeGrid(8));
    const PointerEvidenceFrame evidence = take.writer.pointerEvidenceFrame("first");
    EXPECT_EQ(evidence.width, 64);
    EXPECT_EQ(evidence.png.substr(1, 3), "PNG");
    take.writer.pause();
    const std::int64_t between = RecordingClock::now();
    take.writer.record(JournalEvent("input.key", between));
    take.writer.record(JournalEvent("session.window-restored", between));
    take.writer.finishScene();

    WriterSnapshot snapshot = take.writer.snapshot();
    ASSERT_EQ(snapshot.scenes.size(), 1u);
    EXPECT_TRUE(snapshot.scenes[0].completed);
    ASSERT_TRUE(snapshot.scenes[0].finalFrameSignature);
    EXPECT_EQ(snapshot.scenes[0].finalFrameSignature->size(), 576u);
    take.writer.setReview(1, ReviewDisposition::rejected);
    snapshot = take.writer.snapshot();
    EXPECT_FALSE(snapshot.scenes[0].accepted);
    EXPECT_EQ(snapshot.scenes[0].excludedByUser, true);
    take.writer.setReview(1, ReviewDisposition::accepted);
    snapshot = take.writer.snapshot();
    EXPECT_TRUE(snapshot.scenes[0].accepted);
    EXPECT_EQ(snapshot.scenes[0].excludedByUser, false);
    try {
        take.writer.setReview(4, ReviewDisposition::accepted);
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Unknown recording segment.");
    }
    take.writer.setReview(1, ReviewDisposition::captureFailed);
    try {
        take.writer.setReview(1, ReviewDisposition::accepted);
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Damaged capture cannot be accepted by verification.");
    }

    // The next scene starts where the first ended.
    take.writer.begin("second", "Two");
    snapshot = take.writer.snapshot();
    EXPECT_EQ(snapshot.currentSceneIndex, 2);
    EXPECT_EQ(snapshot.scenes.back().videoStartNanoseconds(), snapshot.durationNanoseconds);
    EXPECT_EQ(snapshot.scenes.back().file(), "scene-0002.mov");

    std::vector<std::string> kinds;
    const JournalEvent* recordedClick = nullptr;
    const JournalEvent* restored = nullptr;
    const auto events = take.journal();
    for (const auto& event : events) {
        kinds.push_back(event.kind);
        if (event.kind == "input.click")
            recordedClick = &event;
        if (event.kind == "session.window-restored")
            restored = &event;
    }
    EXPECT_THAT(kinds, testing::ElementsAre("interval.begin", "input.click", "capture.cadence", "interval.end",
                                            "session.window-restored", "interval.begin"));
    ASSERT_TRUE(recordedClick);
    // Owned by the interval's scene and action, and placed in movie pixels.
    EXPECT_EQ(recordedClick->scene, 1);
    EXPECT_EQ(recordedClick->actionID, "first");
    ASSERT_TRUE(recordedClick->videoPoint);
    EXPECT_EQ(recordedClick->videoPoint->x, 200);
    EXPECT_EQ(recordedClick->videoPoint->y, 150);
    EXPECT_TRUE(recordedClick->videoNanoseconds);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->videoNanoseconds, std::nullopt);
    EXPECT_EQ(restored->scene, std::nullopt);
}

TEST(RecordingFrameWriter, WaitsAndTheirLimits) {
    Take take;
    try {
        take.writer.settleAfterInput(RecordingClock::now(), 10'001, 100);
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Settle quiet/cap must be 0\u201310000 ms.");
    }
    take.writer.deliver(7, complete(picture(64, 48, {0, 0, 200})));
    take.writer.waitForFirstFrame();
    // No change after `since`: settled at `since` once the quiet time has passed.
    const std::int64_t since = RecordingClock::now();
    const VisualSettleResult result = take.writer.settleAfterInput(since, 50, 10'000);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.settledAt, since);
    // A minimum of 0 settles at the first callback after the call.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        CaptureDelivery idle;
        idle.status = CaptureFrameStatus::idle;
        take.writer.deliver(7, idle);
    });
    EXPECT_TRUE(take.writer.settle(0));
    later.join();
    // The capture stays silent: a viewer hold of 6 s finds it no longer live.
    try {
        take.writer.holdWithLiveCapture(6000);
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_THAT(error.description(), testing::StartsWith("Capture is not live during the viewer hold. stream="));
    }
    EXPECT_THAT(*take.writer.snapshot().failure, testing::StartsWith("Capture is not live during the viewer hold. "));

    // After a native dialog's source ended, the wait for a frame ends at once with it.
    Take dialog;
    dialog.writer.selectStream(9, CaptureTransform::checked(0, 0, 32, 24, 32, 24), true);
    CaptureDelivery stopped;
    stopped.status = CaptureFrameStatus::stopped;
    dialog.writer.deliver(9, stopped);
    const std::int64_t before = RecordingClock::now();
    try {
        dialog.writer.waitForFirstFrame();
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Native capture source became stopped; explicitly return to CDP or stop.");
    }
    EXPECT_LT(RecordingClock::now() - before, 1'000 * ms);
    EXPECT_EQ(dialog.writer.snapshot().failure, std::nullopt);
    EXPECT_EQ(dialog.journal().at(0).kind, "capture.native-source-ended");
}

TEST(RecordingFrameWriter, ANativeDialogIsCentredOnTheTakesCanvas) {
    Take take;
    take.writer.selectStream(3, CaptureTransform::checked(0, 0, 32, 24, 32, 24), true);
    take.writer.deliver(3, complete(picture(32, 24, {0, 0, 250})));
    take.writer.begin("a", "Dialog");
    const auto before = take.writer.beforeFrame("a");
    ASSERT_TRUE(before);
    const auto& canvas = *before->pixels;
    ASSERT_EQ(canvas.width, 64);
    // Black around the dialog, which sits in the middle at its own size.
    EXPECT_EQ(canvas.row(2)[4 * 2 + 2], 0);
    EXPECT_EQ(canvas.row(24)[4 * 32 + 2], 250);
    EXPECT_EQ(canvas.row(24)[4 * 10 + 2], 0);
    // Selecting another source mid-scene is refused.
    EXPECT_THROW(take.writer.selectStream(7, take.transform, false), RecordingError);
}

TEST(RecordingFrameWriter, TheTopBarStripKeepsTheAppsPartAndFillsTheRest) {
    // A strip of 16 columns: red, then the bar's grey from column 1 on, then blue from 8.
    auto strip = std::make_shared<PlatformKit::PixelPicture>(16, 4);
    FrameWriterTests::fill(*strip, {0, 0, 200});
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x < 16; ++x) {
            std::uint8_t* pixel = strip->row(y) + 4 * x;
            pixel[0] = pixel[1] = pixel[2] = x < 8 ? 120 : 0;
            if (x >= 8)
                pixel[0] = 220;
        }
    auto source = std::make_shared<ScreenMenuBarSource>();
    source->store(strip);
    auto colourAt = [](const PlatformKit::PixelPicture& picture, int x, int y) {
        const std::uint8_t* pixel = picture.row(y) + 4 * x;
        return std::array<int, 3>{pixel[0], pixel[1], pixel[2]};
    };
    const std::array<int, 3> green{0, 200, 0}, grey{120, 120, 120}, blue{220, 0, 0}, red{0, 0, 200};
    auto frameWith = [&](double keep, bool fill, bool shown) {
        Take take;
        take.writer.configureMenuBar(source, CoordinateRect{4, 2, 16, 4});
        take.writer.setMenuBarKeep(keep);
        take.writer.setMenuBarFill(fill);
        take.writer.setMenuBarShown(shown);
        take.writer.deliver(7, complete(picture(64, 48, {0, 200, 0})));
        take.writer.begin("a", "Bar");
        return take.writer.beforeFrame("a")->pixels;
    };
    // Keep nothing, fill on: the whole strip in the colour of its column 1.
    auto frame = frameWith(0, true, true);
    EXPECT_EQ(colourAt(*frame, 4, 2), grey);
    EXPECT_EQ(colourAt(*frame, 19, 5), grey);
    EXPECT_EQ(colourAt(*frame, 20, 2), green);
    EXPECT_EQ(colourAt(*frame, 4, 1), green);
    // Keep 10 (past the blue), fill on: the kept part as it is, then column 9's blue.
    frame = frameWith(10, true, true);
    EXPECT_EQ(colourAt(*frame, 4, 3), red);
    EXPECT_EQ(colourAt(*frame, 12, 3), blue);
    EXPECT_EQ(colourAt(*frame, 19, 3), blue);
    // Fill off: only the kept part, the frame beside it.
    frame = frameWith(8, false, true);
    EXPECT_EQ(colourAt(*frame, 11, 3), grey);
    EXPECT_EQ(colourAt(*frame, 12, 3), green);
    // Not shown, no menus, no backdrop: the delivered picture itself.
    Take plain;
    plain.writer.configureMenuBar(source, CoordinateRect{4, 2, 16, 4});
    plain.writer.setMenuBarShown(false);
    const PictureRef delivered = picture(64, 48, {0, 200, 0});
    plain.writer.deliver(7, complete(delivered));
    plain.writer.begin("a", "Plain");
    EXPECT_EQ(plain.writer.beforeFrame("a")->pixels, delivered);
}

TEST(SerialQueue, DelayedWorkRunsAfterItsDelayInOrder) {
    PlatformKit::SerialQueue queue("test.delayed");
    std::promise<std::vector<int>> done;
    auto order = std::make_shared<std::vector<int>>();
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration late{};
    queue.asyncAfter(std::chrono::milliseconds(60), [&, order] {
        order->push_back(3);
        late = std::chrono::steady_clock::now() - start;
        done.set_value(*order);
    });
    queue.asyncAfter(std::chrono::milliseconds(20), [order] { order->push_back(2); });
    queue.async([order] { order->push_back(1); });
    EXPECT_EQ(done.get_future().get(), (std::vector<int>{1, 2, 3}));
    EXPECT_GE(late, std::chrono::milliseconds(60));
}

} // namespace
