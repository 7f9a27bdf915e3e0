// Opening a take on a real recording desktop: the recorder lock held for the take and
// refused to a second opening, the GTK test app's window filmed from its first frame, the
// first manifest and the start checkpoint's picture, a rollback that frees everything, and
// the person's own input interrupting the take.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/NativeRecordingSession.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/GtkTestApp.h"
#include "tests/Support/PersonInput.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

class OpenDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<ATSPIBus>();
        access = {&system, bus.get()};
        app = GtkTestApp::launch(desktop);
        ASSERT_TRUE(waitUntil([&] {
            const auto w = windowNumbered(system, app.window);
            const auto t = AccessibleTree::read(*bus, system.windows(), app.pid());
            return w && w->viewable && t && t->windowElement(app.window);
        }));
        system.activate(app.window);
        waitUntil([&] { return system.activeWindow() == app.window; });
    }

    RivavuviVurordingOptions options() {
        auto options = CapturePreparation::options(app.pid(), app.window, {});
        options.root = takes.path();
        options.inputMode = TutorialInputMode::virtualInput;
        return options;
    }

    std::unique_ptr<NativeRecordingSession> open(const RivavuviVurordingOptions& options) {
        // The task's result is shared with the waiter, so it hands back the raw session.
        NativeRecordingSession* opened = executor.run({}, [&](TaskContext&) -> Task<NativeRecordingSession*> {
            auto session =
                co_await NativeRecordingSession::open(executor, access, PlatformKit::UUID::random(), options);
            co_return session.release();
        });
        return std::unique_ptr<NativeRecordingSession>(opened);
    }
    RecordingManifest stop(NativeRecordingSession& session) {
        // A task's result must be default-constructible; the manifest travels in an optional.
        return *executor.run({}, [&](TaskContext&) -> Task<std::optional<RecordingManifest>> {
            co_return co_await session.stop();
        });
    }

    // Whether another process can take the lock file now (flock(1) exits 0 when it can).
    bool lockFree(const std::string& name) {
        const fs::path file = demo.path() / "Recorder" / name;
        if (!fs::exists(file))
            return true;
        const std::string command = "flock -n '" + file.string() + "' true";
        return std::system(command.c_str()) == 0;
    }

    std::vector<fs::path> takeFolders() const {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(takes.path()))
            folders.push_back(entry.path());
        return folders;
    }

    static std::vector<JournalEvent> journal(NativeRecordingSession& session) {
        session.frames().snapshot();
        session.store().flush();
        std::vector<JournalEvent> events;
        std::istringstream lines(PlatformKit::readFile(session.directory() / "events.jsonl"));
        for (std::string line; std::getline(lines, line);)
            events.push_back(JournalEvent::fromJSON(parseRecordText(line, "event"), "event"));
        return events;
    }
    static std::optional<JournalEvent> eventOf(NativeRecordingSession& session, const std::string& kind) {
        for (JournalEvent& event : journal(session))
            if (event.kind == kind)
                return event;
        return std::nullopt;
    }

    static RecordingManifest manifestOf(const fs::path& take) {
        return RecordingManifest::fromJSON(parseRecordText(PlatformKit::readFile(take / "manifest.json"), "manifest"),
                                           "manifest");
    }

    TemporaryFolder demo;
    ScopedEnvironment demoFolder{"WENDLORIN_DEMO_FOLDER", demo.path().string()};
    TemporaryFolder takes;
    RecordingDesktop desktop;
    X11WindowSystem system{desktop.display()};
    std::unique_ptr<ATSPIBus> bus;
    CaptureDesktop access;
    GtkTestApp app;
    RecorderExecutor executor;
};

TEST_F(OpenDesktop, ATakeHoldsTheRecorderLockFilmsTheWindowAndWritesItsFirstManifest) {
    auto session = open(options());
    EXPECT_EQ(session->phase(), RecordingPhase::paused);
    EXPECT_TRUE(session->isCapturing());
    EXPECT_TRUE(session->frames().snapshot().hasFrame) << "the first frame came before opening returned";
    EXPECT_FALSE(lockFree("recorder.lock"));
    EXPECT_TRUE(lockFree("real-input.lock")) << "a virtual take leaves the real pointer alone";

    const RecordingManifest manifest = manifestOf(session->directory());
    EXPECT_EQ(manifest.phase, RecordingPhase::paused);
    EXPECT_EQ(manifest.statusLabel, "paused for inspection");
    EXPECT_EQ(manifest.lastError, std::nullopt);
    const RecordingCheckpoint& start = session->checkpoints().current();
    ASSERT_TRUE(start.referenceImage.has_value());
    const std::string png = PlatformKit::readFile(session->directory() / *start.referenceImage);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    ASSERT_TRUE(manifest.checkpoints.has_value());
    EXPECT_EQ(manifest.checkpoints->current().referenceImage, start.referenceImage);

    // A second opening meets the lock, names its holder and leaves no take folder.
    try {
        open(options());
        ADD_FAILURE() << "a second take opened";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::invalid);
        EXPECT_EQ(error.message().rfind("Another recording session holds the recorder lock", 0), 0u) << error.message();
    }
    EXPECT_EQ(takeFolders().size(), 1u);

    const RecordingManifest stopped = stop(*session);
    EXPECT_EQ(stopped.phase, RecordingPhase::finished);
    EXPECT_EQ(stopped.lastError, std::nullopt);
    EXPECT_EQ(stopped.inputCleanupWarning, std::nullopt);
    EXPECT_EQ(stopped.statusLabel, "finished");
    EXPECT_TRUE(lockFree("recorder.lock"));
    EXPECT_FALSE(session->isCapturing());
    EXPECT_EQ(manifestOf(session->directory()).phase, RecordingPhase::finished);
    // Stopping a finished take only writes its manifest again.
    fs::remove(session->directory() / "manifest.json");
    EXPECT_EQ(stop(*session).phase, RecordingPhase::finished);
    EXPECT_EQ(manifestOf(session->directory()).phase, RecordingPhase::finished);
    // The lock is free for the next take.
    auto next = open(options());
    EXPECT_EQ(next->phase(), RecordingPhase::paused);
    stop(*next);
}

TEST_F(OpenDesktop, ACursorStartThatCannotBeUsedRollsTheTakeBack) {
    // The take films a content rectangle below the window's top 40 points; the start point
    // lies above it, inside the window but outside the picture, where input is refused.
    const PlatformKit::ScreenRect frame = windowNumbered(system, app.window)->frame;
    auto covered = options();
    covered.framing.area = CaptureArea::content;
    covered.framing.contentRect = CoordinateRect{0, 40, frame.width, frame.height - 40};
    covered.cursorStart = CursorStart::explicitPoint(4, 2);
    try {
        open(covered);
        ADD_FAILURE() << "the take opened";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message().rfind("cursor_start cannot be used: ", 0), 0u) << error.message();
    }
    const auto folders = takeFolders();
    ASSERT_EQ(folders.size(), 1u);
    const RecordingManifest manifest = manifestOf(folders[0]);
    EXPECT_EQ(manifest.phase, RecordingPhase::finished);
    ASSERT_TRUE(manifest.lastError.has_value());
    EXPECT_EQ(manifest.lastError->rfind("cursor_start cannot be used: ", 0), 0u);
    EXPECT_TRUE(lockFree("recorder.lock"));
    EXPECT_TRUE(lockFree("real-input.lock"));
}

TEST_F(OpenDesktop, AnExplicitCursorStartIsJournalledWithItsWindowPoint) {
    auto started = options();
    started.cursorStart = CursorStart::explicitPoint(120, 80);
    auto session = open(started);
    const auto event = eventOf(*session, "session.cursor-start");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->details, "explicit window=(120.0,80.0)");
    EXPECT_FALSE(event->point.has_value());
    stop(*session);
}

TEST_F(OpenDesktop, ThePersonsClickOnTheRecordedWindowInterruptsAndAPointerMoveDoesNot) {
    auto session = open(options());
    const PlatformKit::ScreenRect frame = windowNumbered(system, app.window)->frame;
    // A plain pointer move of the person's, handed to the session's own handler.
    JournalEvent move("pointer.move", RecordingKit::RecordingClock::now());
    move.point = CursorPoint{frame.x + 10, frame.y + 10};
    session->handlePersonInput(move, false, false);
    EXPECT_EQ(session->phase(), RecordingPhase::paused);

    // The recorder's own pointer goes over the window (its input never interrupts), then
    // the person clicks there with the server's own mouse.
    X11SyntheticInput recorder(desktop.display());
    recorder.movePointer(frame.x + frame.width / 2, frame.y + frame.height / 2);
    recorder.sync();
    Person person;
    ASSERT_TRUE(person.ready());
    person.button(1, true);
    person.button(1, false);
    ASSERT_TRUE(waitUntil([&] {
        return executor.run({}, [&](TaskContext&) -> Task<bool> {
            co_return session->phase() == RecordingPhase::suspended;
        });
    }));
    const auto trigger = eventOf(*session, "session.interruption-trigger");
    ASSERT_TRUE(trigger.has_value());
    EXPECT_NE(trigger->details->find(" ours=false emergency=false targetsRecordedApp=true"), std::string::npos)
        << *trigger->details;
    EXPECT_TRUE(eventOf(*session, "session.interruption-event").has_value());
    const auto interrupted = eventOf(*session, "session.interrupted");
    ASSERT_TRUE(interrupted.has_value());
    EXPECT_EQ(interrupted->details, "Manual input in the recorded application");
    stop(*session);
}

TEST_F(OpenDesktop, TheEmergencyChordStopsTheTake) {
    auto session = open(options());
    Person person;
    ASSERT_TRUE(person.ready());
    // Control, Alt and Shift held, then Escape.
    for (std::uint8_t key : {37, 64, 50})
        person.key(key, true);
    person.key(9, true);
    person.key(9, false);
    for (std::uint8_t key : {50, 64, 37})
        person.key(key, false);
    ASSERT_TRUE(waitUntil([&] {
        return executor.run({}, [&](TaskContext&) -> Task<bool> {
            co_return session->phase() == RecordingPhase::suspended;
        });
    }));
    const auto interrupted = eventOf(*session, "session.interrupted");
    ASSERT_TRUE(interrupted.has_value());
    EXPECT_EQ(interrupted->details, "Emergency stop");
    const auto trigger = eventOf(*session, "session.interruption-trigger");
    ASSERT_TRUE(trigger.has_value());
    EXPECT_NE(trigger->details->find(" emergency=true"), std::string::npos);
    stop(*session);
}

TEST_F(OpenDesktop, AStopWaitsForTheActionWithinTheGraceAndKeepsTheLocksUntilTheTakeIsFinished) {
    auto session = open(options());
    const auto drain = std::make_shared<CompletionLatch>();
    session->setActionDrain(drain);
    try {
        stop(*session);
        ADD_FAILURE() << "the take stopped with its action still running";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::interrupted);
        EXPECT_EQ(error.message(), NativeRecordingSession::shutdownGraceMessage);
    }
    EXPECT_EQ(session->phase(), RecordingPhase::suspended);
    EXPECT_EQ(manifestOf(session->directory()).lastError, std::string(NativeRecordingSession::shutdownGraceMessage));
    EXPECT_TRUE(eventOf(*session, "session.shutdown-pending").has_value());
    EXPECT_FALSE(lockFree("recorder.lock"));
    // A second stop while the action still drains is refused; once it drained, it finishes.
    try {
        stop(*session);
        ADD_FAILURE() << "a second stop ran";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::busy);
    }
    drain->finish();
    session->setActionDrain(nullptr);
    const RecordingManifest stopped = stop(*session);
    EXPECT_EQ(stopped.phase, RecordingPhase::finished);
    EXPECT_EQ(stopped.lastError, std::nullopt);
    EXPECT_TRUE(lockFree("recorder.lock"));
}

TEST_F(OpenDesktop, AStopDuringAnActionIsRefusedAfterCleanUpAndTheTakeTakesNoMoreInput) {
    auto session = open(options());
    const PlatformKit::UUID action = session->reserveAction();
    try {
        stop(*session);
        ADD_FAILURE() << "the take stopped during an action";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::busy);
    }
    EXPECT_NE(session->phase(), RecordingPhase::finished);
    EXPECT_FALSE(lockFree("recorder.lock"));
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(TaskContext(action.text())); }),
              std::string(NativeRecordingSession::notOwnedMessage));
    session->completeAction();
    EXPECT_EQ(stop(*session).phase, RecordingPhase::finished);
    EXPECT_TRUE(lockFree("recorder.lock"));
}

} // namespace
