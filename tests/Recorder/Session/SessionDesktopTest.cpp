// The recording session on a real recording desktop: a take of the GTK test app built from
// its resolved target, input admitted only from the owning action, inspections between
// actions, interruption, the manifest snapshot with its status labels, and quality warnings.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/NativeRecordingSession.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/GtkTestApp.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

const std::string notOwned(NativeRecordingSession::notOwnedMessage);

class SessionDesktop : public ::testing::Test {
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
    }

    std::unique_ptr<NativeRecordingSession> open(std::optional<CursorStart> cursorStart = std::nullopt) {
        auto options = CapturePreparation::options(app.pid(), app.window, {});
        options.inputMode = TutorialInputMode::virtualInput;
        auto target = CaptureTarget::resolve(access, options, false);
        auto store = std::make_unique<SessionStore>(takes.path());
        auto session = std::make_unique<NativeRecordingSession>(PlatformKit::UUID::random(), std::move(target), options,
                                                                std::move(store), cursorStart);
        session->mutableState().open();
        return session;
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
    static std::vector<JournalEvent> eventsOf(NativeRecordingSession& session, const std::string& kind) {
        std::vector<JournalEvent> result;
        for (JournalEvent& event : journal(session))
            if (event.kind == kind)
                result.push_back(std::move(event));
        return result;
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

TEST_F(SessionDesktop, ATakeStartsIdleWithItsFirstManifestFieldsAndThePointerAtTheWindowCentre) {
    auto options = CapturePreparation::options(app.pid(), app.window, {});
    auto session = std::make_unique<NativeRecordingSession>(
        PlatformKit::UUID::random(), CaptureTarget::resolve(access, options, false), options,
        std::make_unique<SessionStore>(takes.path()), std::nullopt);
    EXPECT_EQ(session->phase(), RecordingPhase::idle);
    EXPECT_EQ(session->takeKind(), "window");
    EXPECT_EQ(session->inputBackend(), TutorialInputBackendKind::native);
    EXPECT_FALSE(session->currentActionID().has_value());
    EXPECT_FALSE(session->cursorStart().has_value());
    EXPECT_EQ(session->directory(), session->store().directory());
    const RecordingManifest& manifest = session->manifest();
    EXPECT_EQ(manifest.sessionID(), session->directory().filename().string());
    EXPECT_EQ(manifest.processID, app.pid());
    EXPECT_EQ(manifest.windowID, app.window);
    EXPECT_EQ(manifest.cursorMode, "editable-" + std::string(toString(options.inputMode)) + "-track");
    ASSERT_TRUE(manifest.captureGeometry.has_value());
    const CoordinateRect bounds = session->target().windowBounds();
    const RecordingCheckpoint& start = session->checkpoints().current();
    EXPECT_DOUBLE_EQ(start.cursor.x, bounds.x + bounds.width / 2);
    EXPECT_DOUBLE_EQ(start.cursor.y, bounds.y + bounds.height / 2);
    EXPECT_EQ(start.shape, CursorShape::arrow);

    // A resolved start's global point and shape win over the centre.
    CursorStart cursorStart;
    cursorStart.global = CursorPoint{bounds.x + 5, bounds.y + 7};
    cursorStart.shape = CursorShape::ibeam;
    auto started = open(cursorStart);
    EXPECT_EQ(started->checkpoints().current().cursor, (CursorPoint{bounds.x + 5, bounds.y + 7}));
    EXPECT_EQ(started->checkpoints().current().shape, CursorShape::ibeam);
    EXPECT_TRUE(started->cursorStart().has_value());
}

TEST_F(SessionDesktop, InputIsAdmittedOnlyFromTheOwningActionWhileItRuns) {
    auto session = open();
    TaskContext none;
    // Between actions nobody owns input.
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(none); }), notOwned);
    const PlatformKit::UUID action = session->reserveAction();
    const TaskContext owner(action.text());
    const TaskContext stranger(PlatformKit::UUID::random().text());
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(owner); }), "(no error)");
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(none); }), notOwned);
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(stranger); }), notOwned);
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(TaskContext("not a uuid")); }), notOwned);

    // A checkpoint storage failure refuses the owner too, as an input/output error.
    session->setCheckpointStorageFailure("The checkpoint picture could not be written.");
    try {
        session->validateAdmission(owner);
        ADD_FAILURE() << "admitted";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::io);
        EXPECT_EQ(error.message(), "The checkpoint picture could not be written.");
    }
    session->setCheckpointStorageFailure(std::nullopt);

    // An inspection cannot start while the action holds the take.
    EXPECT_THROW(executor.run({}, [&](TaskContext&) -> Task<int> {
        co_return co_await session->observe<int>([]() -> Task<int> { co_return 1; });
    }),
                 RecordingError);
    session->completeAction();
    EXPECT_EQ(session->phase(), RecordingPhase::paused);
    EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(owner); }), notOwned);
}

TEST_F(SessionDesktop, InspectionsRunBetweenActionsAndKeepInputOut) {
    auto session = open();
    const PlatformKit::UUID action = session->reserveAction();
    session->completeAction();
    // Inside the inspection even the last owner's context is refused.
    const int answer = executor.run({}, [&](TaskContext&) -> Task<int> {
        co_return co_await session->observe<int>([&]() -> Task<int> {
            EXPECT_EQ(recordingErrorOf([&] { session->validateAdmission(TaskContext(action.text())); }), notOwned);
            // A second inspection meanwhile is busy.
            try {
                co_await session->observe<int>([]() -> Task<int> { co_return 0; });
                ADD_FAILURE() << "nested inspection ran";
            } catch (const RecordingError& error) {
                EXPECT_EQ(error.kind(), RecordingError::Kind::busy);
            }
            co_return 42;
        });
    });
    EXPECT_EQ(answer, 42);
    // A failing inspection leaves the session free.
    EXPECT_THROW(executor.run({}, [&](TaskContext&) -> Task<void> {
        co_await session->observe<void>([]() -> Task<void> {
            throw std::runtime_error("inspection failed");
            co_return;
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(executor.run({}, [&](TaskContext&) -> Task<int> {
        co_return co_await session->observe<int>([]() -> Task<int> { co_return 7; });
    }),
              7);

    // The recorded app quits: the inspection is refused, and the session stays free.
    ::kill(app.pid(), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return !session->target().originalProcessAlive(); }));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            executor.run({}, [&](TaskContext&) -> Task<int> {
                co_return co_await session->observe<int>([]() -> Task<int> { co_return 1; });
            });
            ADD_FAILURE() << "inspection ran without its app";
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.message(), NativeRecordingSession::receiverExitedMessage);
        }
    }
}

TEST_F(SessionDesktop, AnInterruptionSuspendsOnceAndIsJournalledOnce) {
    auto session = open();
    bool cancelled = false;
    session->setCancelAction([&] { cancelled = true; });
    session->interrupt("Manual input in the recorded application");
    EXPECT_EQ(session->phase(), RecordingPhase::suspended);
    EXPECT_EQ(session->inputRevision(), 1u);
    EXPECT_TRUE(cancelled);
    session->interrupt("Emergency stop");
    EXPECT_EQ(session->inputRevision(), 1u);
    const auto events = eventsOf(*session, "session.interrupted");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].details, "Manual input in the recorded application");
    // The manifest carries the interruption as the take's error.
    const RecordingManifest manifest = session->manifestSnapshot(session->checkpoints());
    EXPECT_EQ(manifest.phase, RecordingPhase::suspended);
    EXPECT_EQ(manifest.lastError, "Manual input in the recorded application");
    // Inspections still run while suspended.
    EXPECT_EQ(executor.run({}, [&](TaskContext&) -> Task<int> {
        co_return co_await session->observe<int>([]() -> Task<int> { co_return 3; });
    }),
              3);
}

TEST_F(SessionDesktop, TheManifestSnapshotsStatusLabelFollowsTheTake) {
    auto session = open();
    struct Case {
        std::function<void(NativeRecordingSession&)> change;
        std::string label;
        std::string indicator;
    };
    const std::vector<Case> cases = {
        {[](NativeRecordingSession&) {}, "paused for inspection", "Paused for inspection"},
        {[](NativeRecordingSession& s) { s.mutableDragLease().phase = DragLeasePhase::held; }, "drag held", "Drag held"},
        {[](NativeRecordingSession& s) { s.mutableDragLease().phase = DragLeasePhase::cancelPending; },
         "recovery_required", "Recovery required"},
        {[](NativeRecordingSession& s) {
             s.mutableDragLease().phase = DragLeasePhase::idle;
             s.setShutdownStarted();
         },
         "shutdown pending", "Paused for inspection"},
    };
    for (const Case& row : cases) {
        row.change(*session);
        const RecordingManifest manifest = session->manifestSnapshot(session->checkpoints());
        EXPECT_EQ(manifest.statusLabel, row.label);
        EXPECT_EQ(session->statusIndicatorText(), row.indicator) << row.label;
        EXPECT_EQ(manifest.drag.has_value(), session->dragLease().phase != DragLeasePhase::idle) << row.label;
    }
    const RecordingManifest manifest = session->manifestSnapshot(session->checkpoints());
    ASSERT_TRUE(manifest.actions.has_value());
    EXPECT_TRUE(manifest.actions->empty());
    EXPECT_EQ(manifest.selectedVideoDurationNanoseconds, 0);
    EXPECT_FALSE(manifest.nativeDialog.has_value()) << "the hand-over is not enabled in a native take";
    EXPECT_EQ(manifest.inputBackend, TutorialInputBackendKind::native);
    ASSERT_TRUE(manifest.backgroundCapabilities.has_value());
    EXPECT_EQ(manifest.backgroundCapabilities->size(), 15u);
    // Without an input monitor background input is not trusted.
    EXPECT_EQ(manifest.backgroundAvailabilityReason, "Input monitoring unavailable.");
    const NativeBackgroundStatus status = session->backgroundStatus();
    EXPECT_FALSE(status.available);
    EXPECT_EQ(status.unavailableReason, "Input monitoring unavailable.");
    EXPECT_EQ(status.capabilities.size(), 15u);
}

TEST_F(SessionDesktop, PersistWritesTheWholeSnapshotAndKeepsItOnlyWhenWritten) {
    auto session = open();
    session->persist();
    const fs::path file = session->directory() / "manifest.json";
    const RecordingManifest written =
        RecordingManifest::fromJSON(parseRecordText(PlatformKit::readFile(file), "manifest"), "manifest");
    EXPECT_EQ(written.phase, RecordingPhase::paused);
    EXPECT_EQ(written.statusLabel, "paused for inspection");
    EXPECT_EQ(session->manifest().statusLabel, "paused for inspection");
    EXPECT_EQ(written.json(), session->manifest().json());

    // A write that fails leaves the kept manifest as the last file written.
    session->mutableDragLease().phase = DragLeasePhase::held;
    // (A folder in the manifest's place: tests may run as root, which ignores modes.)
    fs::remove(file);
    fs::create_directories(file / "blocked");
    EXPECT_ANY_THROW(session->persist());
    fs::remove_all(file);
    EXPECT_EQ(session->manifest().statusLabel, "paused for inspection");
    session->persist();
    EXPECT_EQ(session->manifest().statusLabel, "drag held");
}

TEST_F(SessionDesktop, QualityWarningsKeepThirtyTwoPerActionAndJournalEveryOne) {
    auto session = open();
    session->recordQualityWarning("outside", "Between actions.");
    const PlatformKit::UUID action = session->reserveAction();
    for (int index = 0; index < 33; ++index)
        session->recordQualityWarning("slow_settle", "Warning " + std::to_string(index) + ".");
    EXPECT_EQ(session->actionWarnings().size(), 32u);
    EXPECT_EQ(session->actionWarnings().back().message, "Warning 31.");
    const auto events = eventsOf(*session, "session.quality-warning");
    ASSERT_EQ(events.size(), 34u);
    EXPECT_FALSE(events[0].actionID.has_value());
    EXPECT_EQ(events[0].details, "outside: Between actions.");
    EXPECT_EQ(events[33].actionID, action.text());
    EXPECT_EQ(events[33].details, "slow_settle: Warning 32.");
}

} // namespace
