// The background focus coordinator on a real recording desktop: the GTK test app, covered
// by another app's window, gets the X input focus without being raised, typed keys land in
// its field, and the focus goes back; a receiver that comes to the front during the
// preparation leaves its lease and ticket for recovery.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/BackgroundFocusCoordinator.h"
#include "Recorder/RecordingKit/BackgroundFocusRecoveryTicket.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/GtkTestApp.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {


using App = GtkTestApp;

// The real adapter, with the receiver brought to the front right after the records went out.
class RaisingAdapter final : public NativeFocusAdapting {
public:
    RaisingAdapter(NativeFocusAdapter& real, std::function<void()> raise) : real_(real), raise_(std::move(raise)) {}
    bool entryPointsAvailable() override { return real_.entryPointsAvailable(); }
    bool isWindowServerFrontmost(std::int32_t processID) override { return real_.isWindowServerFrontmost(processID); }
    void focusWindow(CaptureTarget& target, std::uint32_t windowID, std::optional<std::uint32_t> replacing,
                     const WillPost& willPost) override {
        real_.focusWindow(target, windowID, replacing, willPost);
    }
    void prepare(CaptureTarget& target, NativeFocusRecipe recipe, const WillPost& willPost) override {
        real_.prepare(target, recipe, willPost);
        raise_();
    }
    void releaseWindow(CaptureTarget& target, const WillPost& willPost) override { real_.releaseWindow(target, willPost); }
    void release(CaptureTarget& target, const WillPost& willPost) override { real_.release(target, willPost); }

private:
    NativeFocusAdapter& real_;
    std::function<void()> raise_;
};

class FocusCoordinatorDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<ATSPIBus>();
        access = {&system, bus.get()};
        receiver = launch();
        receiver.process->write("focus name\n");
        other = launch();
        // The other app covers the receiver and is in front.
        const auto frame = windowOf(receiver.window)->frame;
        other.process->write("move " + std::to_string(int(frame.x)) + " " + std::to_string(int(frame.y)) + "\n");
        system.activate(other.window);
        ASSERT_TRUE(waitUntil([&] { return otherInFront(); }));
    }

    App launch() {
        App app = GtkTestApp::launch(desktop);
        EXPECT_TRUE(waitUntil([&] {
            const auto w = windowOf(app.window);
            const auto t = AccessibleTree::read(*bus, system.windows(), app.pid());
            return w && w->viewable && t && t->windowElement(app.window);
        }));
        return app;
    }


    std::optional<SystemWindow> windowOf(std::uint32_t number) { return windowNumbered(system, number); }

    bool otherInFront() {
        return system.focusedWindow() == other.window && system.activeWindow() == other.window &&
               frontmostProcess(system.windows()) == other.pid();
    }

    // The receiver's "Name field", read through the accessibility bus.
    std::optional<std::string> nameField() {
        const auto tree = AccessibleTree::read(*bus, system.windows(), receiver.pid());
        if (!tree)
            return std::nullopt;
        for (const auto& item : tree->items())
            if (item.name == "Name field")
                return bus->text(item.reference);
        return std::nullopt;
    }

    std::unique_ptr<CaptureTarget> target(BackgroundFocusStrategy strategy) {
        auto options = CapturePreparation::options(receiver.pid(), receiver.window, {});
        options.inputMode = TutorialInputMode::virtualInput;
        options.background.focus = strategy;
        options.background.recipe = NativeFocusRecipe::targetActivationAndKey;
        return CaptureTarget::resolve(access, options, false);
    }

    void run(std::function<Task<void>()> body) {
        executor.run({}, [&](TaskContext&) -> Task<void> { co_await body(); });
    }

    std::vector<std::string> kinds() const {
        std::vector<std::string> result;
        for (const auto& event : journal)
            result.push_back(event.kind);
        return result;
    }

    TemporaryFolder demo;
    ScopedEnvironment demoFolder{"WENDLORIN_DEMO_FOLDER", demo.path().string()};
    fs::path ticket = demo.path() / "Recorder" / "background-focus.json";
    RecordingDesktop desktop;
    X11WindowSystem system{desktop.display()};
    std::unique_ptr<ATSPIBus> bus;
    CaptureDesktop access;
    App receiver;
    App other;
    NativeFocusAdapter adapter;
    std::vector<JournalEvent> journal;
    BackgroundFocusCoordinator::Record record = [this](JournalEvent event) { journal.push_back(std::move(event)); };
    RecorderExecutor executor;
};

} // namespace

TEST_F(FocusCoordinatorDesktop, TheCoveredAppGetsTheKeysWithoutBeingRaisedAndGivesTheFocusBack) {
    // Experimental focus needs the host's gate, exactly "1".
    {
        const ScopedEnvironment gate("WENDLORIN_EXPERIMENTAL_FOCUS", std::string("true"));
        auto take = target(BackgroundFocusStrategy::experimental);
        BackgroundFocusCoordinator coordinator(*take, "session-1", adapter, record);
        EXPECT_EQ(recordingErrorOf([&] { run([&] { return coordinator.prepare("action-0", std::nullopt); }); }),
                  "Experimental focus requires host WENDLORIN_EXPERIMENTAL_FOCUS=1.");
        EXPECT_FALSE(coordinator.lease());
        EXPECT_FALSE(fs::exists(ticket));
    }

    auto take = target(BackgroundFocusStrategy::validated);
    BackgroundFocusCoordinator coordinator(*take, "session-1", adapter, record);
    EXPECT_TRUE(coordinator.available());
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::notStarted);
    EXPECT_EQ(recordingErrorOf([&] { coordinator.validate("action-1", std::nullopt); }), "Native input has no focus lease.");

    run([&] { return coordinator.prepare("action-1", std::nullopt); });
    ASSERT_TRUE(coordinator.lease());
    const auto& lease = *coordinator.lease();
    EXPECT_EQ(lease.state(), BackgroundFocusLeaseState::prepared);
    EXPECT_TRUE(lease.mutationsAttempted());
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::sequenceCompleted);
    EXPECT_EQ(coordinator.preparationRevision(), 3u);
    EXPECT_EQ(system.focusedWindow(), receiver.window);
    EXPECT_EQ(frontmostProcess(system.windows()), other.pid()) << "the receiver is not raised";
    EXPECT_TRUE(fs::exists(ticket));

    EXPECT_EQ(kinds(), (std::vector<std::string>{"session.focus.handoff-attempted", "session.focus.handoff-attempted",
                                                 "session.focus.handoff-attempted", "session.focus.prepared"}));
    for (const auto& event : journal) {
        EXPECT_EQ(event.actionID, "action-1");
        EXPECT_EQ(event.focusLeaseID, lease.id());
        EXPECT_EQ(event.details, "target_activation_key_v1; receiver_window_readiness=unobserved; native records are "
                                 "not receipt acknowledgement");
        EXPECT_EQ(event.targetProcessID, receiver.pid());
        EXPECT_EQ(event.receiverStart, take->launchDate());
    }

    // Keys typed now land in the covered app's field.
    coordinator.validate("action-1", std::nullopt);
    EXPECT_EQ(recordingErrorOf([&] { coordinator.validate("action-2", std::nullopt); }),
              "Synthetic focus lease is expired, unresolved or owned by another interaction.");
    X11SyntheticInput input(desktop.display());
    for (int i = 0; i < 2; ++i) {
        input.key(38, true);
        input.key(38, false);
    }
    input.sync();
    EXPECT_TRUE(waitUntil([&] { return nameField() == "aa"; })) << nameField().value_or("(none)");
    EXPECT_EQ(frontmostProcess(system.windows()), other.pid());

    // Held input keeps the lease; the release gives the focus back to the app in front.
    EXPECT_EQ(coordinator.release(true), std::nullopt);
    EXPECT_TRUE(coordinator.lease());
    EXPECT_EQ(coordinator.release(false), std::nullopt);
    EXPECT_FALSE(coordinator.lease());
    EXPECT_FALSE(fs::exists(ticket));
    EXPECT_EQ(system.focusedWindow(), other.window);
    EXPECT_EQ(kinds().back(), "session.focus.released");
    EXPECT_EQ(kinds()[kinds().size() - 2], "session.focus.handoff-attempted");
}

TEST_F(FocusCoordinatorDesktop, AReceiverThatComesToTheFrontDuringPreparationLeavesItsLeaseForRecovery) {
    auto take = target(BackgroundFocusStrategy::validated);
    RaisingAdapter raising(adapter, [&] {
        system.activate(receiver.window);
        waitUntil([&] { return frontmostProcess(system.windows()) == receiver.pid(); });
    });
    BackgroundFocusCoordinator coordinator(*take, "session-2", raising, record);
    const std::string message = "Target became foreground during focus preparation; inspect before continuing.";
    try {
        run([&] { return coordinator.prepare("action-1", std::nullopt); });
        ADD_FAILURE() << "no refusal";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.kind(), RecordingError::Kind::interrupted);
    }
    ASSERT_TRUE(coordinator.lease());
    EXPECT_TRUE(coordinator.recoveryRequired());
    EXPECT_EQ(coordinator.lease()->cleanupFailure(), message);
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::failed);
    EXPECT_EQ(kinds().back(), "session.focus.preparation-failed");
    EXPECT_EQ(kinds().front(), "session.focus.handoff-attempted");

    // The ticket on disk says so, and refuses the next take while the receiver runs.
    const auto stored = BackgroundFocusRecoveryTicket::fromJSON(
        parseRecordText(PlatformKit::readFile(ticket), "t"), "t");
    EXPECT_EQ(stored.lease.state(), BackgroundFocusLeaseState::recoveryRequired);
    EXPECT_EQ(recordingErrorOf([] { BackgroundFocusRecoveryTicket::recover(false); }),
              "A previous synthetic-focus lease is unresolved. Manually reset the target, then "
              "recording_recover_focus(manually_reset=true). No new take started.");

    EXPECT_EQ(recordingErrorOf([&] { coordinator.acknowledgeManualReset(true); }), "No releasable focus recovery is pending.");
    coordinator.acknowledgeManualReset(false);
    EXPECT_FALSE(coordinator.lease());
    EXPECT_FALSE(fs::exists(ticket));
}

TEST_F(FocusCoordinatorDesktop, WindowFocusIsHeldForTheTakeOnceAndGivenBack) {
    auto take = target(BackgroundFocusStrategy::window);
    BackgroundFocusCoordinator coordinator(*take, "session-3", adapter, record);
    // Actions of the window strategy check nothing and hold the focus.
    coordinator.validate("action-1", std::nullopt);
    run([&] { return coordinator.prepare("action-1", std::nullopt); });
    const std::uint32_t focusWindow = take->windowFocusTarget();
    EXPECT_TRUE(coordinator.windowFocusHeld());
    EXPECT_EQ(coordinator.recordsWindow(), focusWindow);
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::sequenceCompleted);
    EXPECT_EQ(system.focusedWindow(), receiver.window);
    EXPECT_EQ(frontmostProcess(system.windows()), other.pid());
    EXPECT_FALSE(coordinator.lease());
    EXPECT_FALSE(fs::exists(ticket));
    ASSERT_EQ(kinds(), std::vector<std::string>{"session.focus.window-held"});
    EXPECT_EQ(journal.back().details, "focus_strategy=window; window " + std::to_string(focusWindow));
    EXPECT_EQ(journal.back().actionID, "");

    // Held already: nothing changes and nothing is journalled.
    const auto revision = coordinator.preparationRevision();
    run([&] { return coordinator.holdWindowFocus(); });
    EXPECT_EQ(coordinator.preparationRevision(), revision);
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::heldForTake);
    EXPECT_EQ(journal.size(), 1u);

    coordinator.releaseWindowFocus();
    EXPECT_FALSE(coordinator.windowFocusHeld());
    EXPECT_EQ(system.focusedWindow(), other.window);
    EXPECT_EQ(kinds().back(), "session.focus.window-released");
    // Only once.
    coordinator.releaseWindowFocus();
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(FocusCoordinatorDesktop, TheAdapterPostsOneRecordPerStepAndStopsAtAFailingHook) {
    auto take = target(BackgroundFocusStrategy::validated);
    int posts = 0;
    adapter.prepare(*take, NativeFocusRecipe::targetActivation, [&] { ++posts; });
    EXPECT_EQ(posts, 1);
    adapter.prepare(*take, NativeFocusRecipe::targetActivationAndKey, [&] { ++posts; });
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(system.focusedWindow(), receiver.window);
    EXPECT_EQ(recordingErrorOf([&] { adapter.prepare(*take, NativeFocusRecipe::none, [] {}); }),
              "Native focus preparation unavailable.");

    // A hook that fails on the second record: the first stays posted, nothing more is sent.
    system.focus(other.window);
    posts = 0;
    EXPECT_EQ(recordingErrorOf([&] {
                  adapter.prepare(*take, NativeFocusRecipe::targetActivationAndKey, [&] {
                      if (++posts == 2)
                          throw RecordingError::staleOperation();
                  });
              }),
              RecordingError::staleOperation().message());
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(system.focusedWindow(), receiver.window);

    // The receiver in front: giving the focus back posts nothing.
    system.activate(receiver.window);
    ASSERT_TRUE(waitUntil([&] { return frontmostProcess(system.windows()) == receiver.pid(); }));
    adapter.releaseWindow(*take, {});
    EXPECT_EQ(system.focusedWindow(), receiver.window);
    EXPECT_TRUE(adapter.isWindowServerFrontmost(receiver.pid()));
    EXPECT_FALSE(adapter.isWindowServerFrontmost(other.pid()));

    // Without a reachable display every facility is missing and reported, never replaced.
    const ScopedEnvironment nowhere("DISPLAY", std::string(":9999"));
    EXPECT_FALSE(adapter.entryPointsAvailable());
    EXPECT_EQ(recordingErrorOf([&] { adapter.prepare(*take, NativeFocusRecipe::targetActivation, [] {}); }),
              "Native focus preparation unavailable.");
    EXPECT_EQ(recordingErrorOf([&] { adapter.focusWindow(*take, receiver.window, std::nullopt, [] {}); }),
              "Native focus preparation unavailable.");
    EXPECT_EQ(recordingErrorOf([&] { adapter.isWindowServerFrontmost(receiver.pid()); }),
              "X server focus inspection is unavailable.");
    EXPECT_EQ(recordingErrorOf([&] { adapter.psn(receiver.pid()); }), "Native focus PID lookup is unavailable.");
    BackgroundFocusCoordinator coordinator(*take, "session-4", adapter, record);
    EXPECT_FALSE(coordinator.available());
    EXPECT_EQ(recordingErrorOf([&] { run([&] { return coordinator.prepare("action-1", std::nullopt); }); }),
              "Native focus SPI unavailable; no input fallback.");
    EXPECT_FALSE(fs::exists(ticket));
}

TEST_F(FocusCoordinatorDesktop, AReceiverAlreadyInFrontGetsALeaseWithoutAFocusRecord) {
    system.activate(receiver.window);
    ASSERT_TRUE(waitUntil([&] { return frontmostProcess(system.windows()) == receiver.pid(); }));
    auto take = target(BackgroundFocusStrategy::validated);
    BackgroundFocusCoordinator coordinator(*take, "session-5", adapter, record);
    // Both measures of the front agree that the receiver is there.
    run([&] { return coordinator.prepare("action-1", std::nullopt); });
    ASSERT_TRUE(coordinator.lease());
    EXPECT_EQ(coordinator.lease()->state(), BackgroundFocusLeaseState::prepared);
    EXPECT_FALSE(coordinator.lease()->mutationsAttempted());
    EXPECT_EQ(coordinator.preparationRevision(), 0u);
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::alreadyForeground);
    EXPECT_TRUE(coordinator.preparationEvidence().completedAt);
    EXPECT_EQ(kinds(), std::vector<std::string>{"session.focus.prepared"});
    EXPECT_TRUE(fs::exists(ticket));

    // A held drag keeps the lease for its later steps.
    coordinator.retainForDrag("drag-1");
    coordinator.validate("action-2", "drag-1");
    run([&] { return coordinator.prepare("action-2", "drag-1"); });
    EXPECT_EQ(coordinator.preparationEvidence().state, FocusPreparationSequenceState::retainedForDrag);

    EXPECT_EQ(coordinator.release(false), std::nullopt);
    EXPECT_FALSE(fs::exists(ticket));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"session.focus.prepared", "session.focus.released"}));
}
