// The virtual input controller's rules, over recorded X devices: refusals before anything is
// sent, the journal of routes and releases, releases that fail, a receiver that exited, and
// the wheel's phases.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/VirtualInputController.h"
#include "tests/Recorder/Input/InputTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using ::testing::ElementsAre;

namespace {

// X devices that note what they are asked to do; key releases can be made to fail.
class NotedInput final : public PlatformKit::SyntheticInput {
public:
    std::vector<std::string> calls;
    bool failReleases = false;

    void movePointer(double x, double y) override { calls.push_back("move " + std::to_string(int(x)) + "," + std::to_string(int(y))); }
    void button(std::uint8_t button, bool down) override {
        calls.push_back(std::string(down ? "press " : "release ") + std::to_string(button));
    }
    void key(std::uint8_t keycode, bool down) override {
        if (!down && failReleases)
            throw RecordingError::interrupted("The server went away.");
        calls.push_back(std::string(down ? "key down " : "key up ") + std::to_string(keycode));
    }
    bool focus(std::uint32_t window) override {
        calls.push_back("focus " + std::to_string(window));
        return true;
    }
    std::optional<std::pair<double, double>> pointer() override { return std::pair<double, double>(0, 0); }
    PlatformKit::KeyboardMapping keyboardMapping() override { return {}; }
    std::optional<std::uint8_t> bindSpareKeycode(std::uint32_t) override { return std::nullopt; }
    void restoreSpareKeycodes() override {}
    void sync() override {}
};

class OneWindowDesktop final : public PlatformKit::WindowSystem {
public:
    std::vector<PlatformKit::SystemWindow> shown;
    std::vector<PlatformKit::SystemWindow> windows() override { return shown; }
    std::vector<PlatformKit::SystemDisplay> displays() override { return {}; }
    std::optional<std::uint32_t> activeWindow() override { return 77; }
    std::optional<std::uint32_t> focusedWindow() override { return 77; }
    void activate(std::uint32_t) override {}
    void iconify(std::uint32_t) override {}
    void show(std::uint32_t) override {}
    void moveResize(std::uint32_t, const PlatformKit::ScreenRect&) override {}
};

class ControllerRules : public ::testing::Test {
protected:
    ControllerRules() : take_(inputOptions(4242, 77, TutorialInputMode::virtualInput), {100, 100, 400, 300}) {
        PlatformKit::SystemWindow recorded;
        recorded.number = 77;
        recorded.processID = 4242;
        recorded.viewable = true;
        recorded.frame = {100, 100, 400, 300};
        PlatformKit::SystemWindow menu = recorded;
        menu.number = 91;
        menu.frame = {300, 200, 100, 100};
        desktop_->shown = {menu, recorded};
        take_.overlays.push_back({{300, 200, 100, 100}, {4242, 91, {300, 200}}});
        controller_ = std::make_unique<VirtualInputController>(take_, journal_.writer(), [this] {
            if (refuseAdmission_)
                throw RecordingError::interrupted("Input is no longer admitted.");
        }, InputDevices{input_, desktop_});
    }

    template <class Body>
    void run(Body body) {
        executor_.run(TaskContext("abc"), std::move(body));
    }
    template <class Body>
    std::string refusal(Body body) {
        try {
            run(std::move(body));
        } catch (const RecordingError& error) {
            return error.description();
        }
        return "accepted";
    }

    std::shared_ptr<NotedInput> input_ = std::make_shared<NotedInput>();
    std::shared_ptr<OneWindowDesktop> desktop_ = std::make_shared<OneWindowDesktop>();
    WindowInputTarget take_;
    Journal journal_;
    bool refuseAdmission_ = false;
    std::unique_ptr<VirtualInputController> controller_;
    RecorderExecutor executor_;
};

TEST_F(ControllerRules, RequestsOutsideTheirRangesAreRefusedBeforeAnythingIsSent) {
    auto& c = *controller_;
    const CursorPoint inside{150, 150};
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.click(x, inside, 3, 1, {}, std::nullopt); }),
              "Invalid click button or count.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.click(x, inside, 0, 4, {}, std::nullopt); }),
              "Invalid click button or count.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.click(x, inside, 0, 1, {}, 10001); }),
              "Invalid pre-click delay.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  std::vector<std::string> names{"hyper"};
                  co_await c.click(x, inside, 0, 1, names, std::nullopt);
              }),
              "Unsupported modifier: hyper");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  co_await c.scroll(x, "Down", ScrollDistance{ScrollDistance::Kind::ticks, 3}, std::nullopt);
              }),
              "Scroll requires a direction and 1\u201350 ticks or 1\u20132000 points.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  co_await c.scroll(x, "down", ScrollDistance{ScrollDistance::Kind::points, 2001}, std::nullopt);
              }),
              "Scroll requires a direction and 1\u201350 ticks or 1\u20132000 points.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  std::vector<std::string> none;
                  co_await c.press(x, none, 1, std::nullopt, std::nullopt);
              }),
              "Invalid or excessive chord sequence.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  std::vector<std::string> chords(2, "escape");
                  co_await c.press(x, chords, 100, 10000, 10000);
              }),
              "Excessive chord sequence duration.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.type(x, std::string(2001, 'x'), false, false); }),
              "Type at most 2000 UTF-16 units per action.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.hover(x, {}); }),
              "Hover requires a path and no held input.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.moveHeldDrag(x, inside, std::nullopt); }),
              "Grab before drag_to.");
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await c.dropHeldDrag(x); }),
              "There is no owned drag button.");
    EXPECT_TRUE(input_->calls.empty());
    EXPECT_EQ(c.emittedEventCount(), 0u);
}

TEST_F(ControllerRules, PressesOverAMenuStayWithTheMenuAndRouteChangesAreJournalledOnce) {
    auto& c = *controller_;
    // A drag that starts on the menu window keeps its drags and release there.
    run([&](TaskContext& x) -> Task<void> {
        co_await c.beginHeldDrag(x, {350, 250}, false, {});
        co_await c.moveHeldDrag(x, {150, 150}, 100);
        co_await c.dropHeldDrag(x);
        co_await c.click(x, {150, 150}, 0, 1, {}, 0);
    });
    std::vector<std::string> routes;
    for (const auto& event : journal_.events)
        if (event.kind == "session.input-route")
            routes.push_back(*event.details);
    EXPECT_THAT(routes, ElementsAre("pointer input: window 91 (pid 4242) of a menu or dialog over the selected window",
                                    "pointer input: selected window"));
    // Every hand-over line counts the events, from 1, and carries the action in upper case.
    std::uint64_t expected = 0;
    for (const auto& event : journal_.events) {
        EXPECT_EQ(event.actionID, "ABC");
        EXPECT_EQ(event.inputRoute, "public");
        EXPECT_EQ(event.eventOrigin, "virtual");
        EXPECT_EQ(event.receiverStart, 123.5);
        if (event.kind == "input.handoff-attempted") {
            EXPECT_EQ(event.dispatchSequence, ++expected);
        }
    }
    EXPECT_EQ(expected, c.emittedEventCount());
}

TEST_F(ControllerRules, AFailedReleaseIsKeptAndTheExitedReceiverIsNeverSentOne) {
    auto& c = *controller_;
    // Shift goes down for the grab; its release cannot be sent.
    run([&](TaskContext& x) -> Task<void> {
        std::vector<std::string> shift{"shift"};
        co_await c.beginHeldDrag(x, {150, 150}, false, shift);
    });
    input_->failReleases = true;
    run([&](TaskContext& x) -> Task<void> { co_await c.dropHeldDrag(x); });
    EXPECT_EQ(c.cleanupFailure(), "The server went away.");
    EXPECT_TRUE(c.hasOwnedInput());
    EXPECT_EQ(journal_.count("session.cleanup-failed"), 1u);
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> {
                  std::vector<CursorSample> path{{{150, 150}, 0}, {{160, 160}, 1000000}};
                  co_await c.hover(x, path);
              }),
              "Hover requires a path and no held input.");
    // Every later release tries again and keeps the first failure.
    std::optional<std::string> failure;
    run([&](TaskContext& x) -> Task<void> { failure = co_await c.releaseOwnedInputs(x); });
    EXPECT_EQ(failure, "The server went away.");
    EXPECT_EQ(journal_.count("session.cleanup-failed"), 2u);

    // The receiver exited: nothing is sent, everything is forgotten.
    take_.alive = false;
    const std::size_t sent = input_->calls.size();
    run([&](TaskContext& x) -> Task<void> { failure = co_await c.close(x); });
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_FALSE(c.hasOwnedInput());
    EXPECT_EQ(input_->calls.size(), sent);
}

TEST_F(ControllerRules, EscapeCancellationSendsEscapeWithoutTheHeldModifiers) {
    auto& c = *controller_;
    run([&](TaskContext& x) -> Task<void> {
        std::vector<std::string> shift{"shift"};
        co_await c.beginHeldDrag(x, {150, 150}, false, shift);
        // No drag: both do nothing.
        co_await c.requestEscapeCancellation(x);
    });
    journal_.events.clear();
    refuseAdmission_ = true; // a clean-up key still goes out
    run([&](TaskContext& x) -> Task<void> { co_await c.requestEscapeCancellation(x); });
    std::vector<std::string> kinds = journal_.kinds();
    EXPECT_THAT(kinds, ElementsAre("key.down", "key.up", "session.drag-cancel-requested"));
    EXPECT_EQ(journal_.events[1].modifiers, 0u) << "Escape carries no modifier";
    EXPECT_TRUE(c.hasStagedButton());
    run([&](TaskContext& x) -> Task<void> { co_await c.releaseVerifiedCancelledDrag(x); });
    EXPECT_FALSE(c.hasOwnedInput());
    EXPECT_EQ(input_->calls.back(), "key up 50") << "shift goes up last";
}

TEST_F(ControllerRules, AGrabInAVirtualTakeNeedsBackgroundDragsAndASecondGrabIsBusy) {
    WindowInputTarget strict(inputOptions(4242, 77, TutorialInputMode::virtualInput, false), {100, 100, 400, 300});
    VirtualInputController guarded(strict, journal_.writer(), {}, InputDevices{input_, desktop_});
    EXPECT_EQ(refusal([&](TaskContext& x) -> Task<void> { co_await guarded.beginHeldDrag(x, {150, 150}, false, {}); }),
              "Enable allow_background_drag only after testing this application.");
    strict.physicalAction = true;
    auto& c = *controller_;
    run([&](TaskContext& x) -> Task<void> { co_await c.beginHeldDrag(x, {150, 150}, true, {}); });
    try {
        run([&](TaskContext& x) -> Task<void> { co_await c.beginHeldDrag(x, {160, 160}, false, {}); });
        ADD_FAILURE() << "a second grab went through";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::busy);
    }
    EXPECT_TRUE(c.hasStagedButton());
    EXPECT_NE(std::find(input_->calls.begin(), input_->calls.end(), "press 3"), input_->calls.end())
        << "the right button";
}

} // namespace
