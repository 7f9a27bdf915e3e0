// The page input engine's input on a page played by the test, with a virtual clock where
// timing matters: paced move samples, hover and scroll refusals, the scroll gesture and
// wheel runs, timed input that outlives its caller, failed commands with input held, and
// held HTML5 drags that the page never started.
#include "PageInputScriptedPage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace WendlorinTests;

TEST(PageInputEngine, AHalfSecondMoveSendsThirtyOneSamplesOnThePathsClock) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    EngineSetup setup;
    setup.pacing = straightPacing();
    auto engine = makeEngine(page, clock, journal, setup);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        // From the viewport's centre (500, 430) 100 points to the right, asked to take 500 ms.
        const std::int64_t start = clock.nanoseconds;
        auto moving = engine->move({600, 430}, 500);
        co_await std::move(moving);
        EXPECT_EQ(clock.nanoseconds - start, 500'000'000);
    });
    const auto moves = page.sent("Input.dispatchMouseEvent");
    ASSERT_EQ(moves.size(), 31u);
    // In CSS pixels: the window's origin (100, 50) and the viewport's place (0, 80) taken off.
    EXPECT_EQ(cdpMember(moves.front().params, "x"), CDPJSON(400.0));
    EXPECT_EQ(cdpMember(moves[15].params, "x"), CDPJSON(450.0));
    EXPECT_EQ(cdpMember(moves.back().params, "x"), CDPJSON(500.0));
    const double second = *cdpMember(moves[1].params, "x").numberValue() - 400;
    EXPECT_NEAR(second, 0.035, 0.001);
    for (const auto& move : moves) {
        EXPECT_EQ(cdpMember(move.params, "type"), CDPJSON("mouseMoved"));
        EXPECT_EQ(cdpMember(move.params, "button"), CDPJSON("none"));
        EXPECT_EQ(cdpMember(move.params, "y"), CDPJSON(300.0));
    }
    EXPECT_EQ(engine->position(), (CursorPoint{600, 430}));
    EXPECT_EQ(journal.back().kind, "pointer.move");
    EXPECT_EQ(journal.back().modifiers, 0u);
}

TEST(PageInputEngine, AStillMoveSendsBothPointsAtOnce) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        auto moving = engine->move({500.1, 430});
        co_await std::move(moving);
    });
    EXPECT_EQ(page.sent("Input.dispatchMouseEvent").size(), 2u);
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(PageInputEngine, RefusalsSendNothing) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    const std::string viewport = "CDP input is limited to the bound page viewport; browser chrome and native dialogs "
                                 "require a separate native take.";
    const std::string scroll = "CDP scroll needs 1–50 ticks or 1–2000 points, a direction and no held input.";
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        const std::size_t before = page.state->sent.size();
        // The third sample lies outside the page: the whole hover is refused first.
        auto hovering = failureIn(engine->hover({{{200, 200}, 0}, {{300, 300}, 100'000'000}, {{50, 300}, 200'000'000}}));
        EXPECT_EQ(co_await std::move(hovering), viewport);
        auto empty = failureIn(engine->hover({}));
        EXPECT_EQ(co_await std::move(empty), "Hover needs a path with no owned input.");
        for (const auto& [direction, distance] : std::vector<std::pair<std::string, ScrollDistance>>{
                 {"down", {ScrollDistance::Kind::ticks, 0}},
                 {"down", {ScrollDistance::Kind::ticks, 51}},
                 {"up", {ScrollDistance::Kind::points, 2001}},
                 {"Down", {ScrollDistance::Kind::ticks, 3}}}) {
            auto scrolling = failureIn(engine->scroll(direction, distance, std::nullopt));
            EXPECT_EQ(co_await std::move(scrolling), scroll) << direction;
        }
        auto clicking = failureIn(engine->click({200, 200}, 3, 1, {}, std::nullopt));
        EXPECT_EQ(co_await std::move(clicking), "Invalid CDP click or unresolved owned input.");
        auto pressing = failureIn(engine->press({"a"}, 101, std::nullopt, std::nullopt));
        EXPECT_EQ(co_await std::move(pressing), "Invalid CDP key sequence or unresolved held input.");
        auto chord = failureIn(engine->press(std::vector<std::string>(51, "a"), 1, std::nullopt, std::nullopt));
        EXPECT_EQ(co_await std::move(chord), "Invalid CDP key sequence or unresolved held input.");
        auto slow = failureIn(engine->press({"a"}, 1, 10001, std::nullopt));
        EXPECT_EQ(co_await std::move(slow), "Invalid CDP key sequence or unresolved held input.");
        auto drop = failureIn(engine->dropHeldDrag());
        EXPECT_EQ(co_await std::move(drop), "No droppable CDP drag is held.");
        auto release = failureIn(engine->releaseVerifiedCancelledDrag());
        EXPECT_EQ(co_await std::move(release), "Request and verify CDP cancellation before releasing.");
        auto drag = failureIn(engine->moveHeldDrag({200, 200}, std::nullopt));
        EXPECT_EQ(co_await std::move(drag), "Grab before drag_to; a pending cancellation cannot move.");
        auto cancel = engine->requestEscapeCancellation();
        co_await std::move(cancel);
        EXPECT_EQ(page.state->sent.size(), before);
    });
}

TEST(PageInputEngine, ThreeTicksDownAreOneScrollGestureOfTheirOwn) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        journal.clear();
        auto scrolling = engine->scroll("down", 3, std::nullopt);
        co_await std::move(scrolling);
        auto left = engine->scroll("left", ScrollDistance{ScrollDistance::Kind::points, 50}, 500);
        co_await std::move(left);
    });
    const auto gestures = page.sent("Input.synthesizeScrollGesture");
    ASSERT_EQ(gestures.size(), 2u);
    const ScrollMotion motion = ScrollDistance{ScrollDistance::Kind::ticks, 3}.motion(1, std::nullopt);
    EXPECT_EQ(writeCDPJSON(gestures[0].params),
              R"({"x":400,"y":300,"speed":)" + std::to_string(std::lround(120000.0 / motion.durationMilliseconds())) +
                  R"(,"gestureSourceType":"mouse","preventFling":true,"yDistance":-120})");
    EXPECT_EQ(gestures[0].timeoutMilliseconds, motion.durationMilliseconds() + 5000);
    EXPECT_EQ(cdpMember(gestures[1].params, "xDistance"), CDPJSON(50.0));
    EXPECT_EQ(gestures[1].timeoutMilliseconds, 5500);
    EXPECT_EQ(kindsOf(journal), (std::vector<std::string>{"input.handoff-attempted", "pointer.scroll", "pointer.scroll",
                                                          "input.handoff-attempted", "pointer.scroll",
                                                          "pointer.scroll"}));
    EXPECT_EQ(journal[1].details,
              "Chrome scrolls the page itself until the next pointer.scroll (one synthesized gesture).");
    EXPECT_EQ(journal[2].details, std::nullopt);
    EXPECT_EQ(engine->acknowledgedCommands(), 2u);
}

TEST(PageInputEngine, WheelRunsNoteTheirFirstEventAndStopAtAPageLoad) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        journal.clear();
        int posted = 0;
        const auto post = [&](const std::function<void()>& handoff) {
            handoff();
            ++posted;
        };
        auto beginning = engine->beginWheelScroll("down", 3, std::nullopt);
        const ScrollMotion motion = co_await std::move(beginning);
        EXPECT_EQ(motion.distance(), 120);
        for (int i = 0; i < 2; ++i) {
            auto wheel = engine->wheelEvent(false, post);
            co_await std::move(wheel);
        }
        // A posting failure counts and journals nothing for its event.
        auto failing = failureIn(engine->wheelEvent(false, [](const std::function<void()>&) {
            throw RecordingError::interrupted("The wheel event could not be posted.");
        }));
        EXPECT_EQ(co_await std::move(failing), "The wheel event could not be posted.");
        page.state->events.push_back(
            {"Page.frameNavigated", readCDPJSON(R"({"frame":{"id":"MAIN","loaderId":"L2","url":"http://127.0.0.1:9/next"}})")});
        std::string stopped;
        try {
            auto wheel = engine->wheelEvent(false, post);
            co_await std::move(wheel);
        } catch (const CDPPageLoaded& loaded) {
            stopped = loaded.address();
        }
        EXPECT_EQ(stopped, "http://127.0.0.1:9/next");
        auto closing = engine->wheelEvent(true, post);
        co_await std::move(closing);
        engine->endWheelScroll();
        EXPECT_EQ(posted, 3);
    });
    EXPECT_EQ(kindsOf(journal),
              (std::vector<std::string>{"input.handoff-attempted", "pointer.scroll", "input.handoff-attempted",
                                        "pointer.scroll", "input.handoff-attempted", "pointer.scroll"}));
    EXPECT_TRUE(journal[1].details);
    EXPECT_FALSE(journal[3].details);
    EXPECT_FALSE(journal[5].details);
    EXPECT_EQ(engine->emittedEventCount(), 3u);
}

// A connection whose scroll gesture takes real time, so that its caller can be cancelled
// while the command is in flight.
class SlowGesture final : public CDPTransport {
public:
    explicit SlowGesture(std::shared_ptr<ScriptedTransport::State> state) : page_(std::move(state)) {}
    bool finished = false;

    bool isConnected() const override { return page_.isConnected(); }
    Task<CDPJSON> command(std::string method, JSONObject params) override {
        auto sent = page_.command(std::move(method), std::move(params));
        co_return co_await std::move(sent);
    }
    Task<CDPJSON> command(std::string method, JSONObject params, std::int64_t timeout) override {
        co_await sleepFor(std::chrono::milliseconds(200));
        auto sent = page_.command(std::move(method), std::move(params), timeout);
        const CDPJSON reply = co_await std::move(sent);
        finished = true;
        co_return reply;
    }
    std::vector<CDPEvent> drainEvents() override { return page_.drainEvents(); }
    void close() override { page_.close(); }

private:
    ScriptedTransport page_;
};

TEST(PageInputEngine, TimedInputOutlivesACancelledCaller) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    CDPConfiguration configuration("http://127.0.0.1:9222", "PAGE1", address, {0, 80, 800, 600}, true, false,
                                   CDPDragMode::pointer, false, std::nullopt, false);
    auto owned = std::make_unique<SlowGesture>(page.state);
    SlowGesture* transport = owned.get();
    CDPInputEngine engine(configuration, std::move(owned), 100, 50, TutorialPacing::standard(), [] {},
                          [&journal](const JournalEvent& event) { journal.push_back(event); }, clock.now(), [] {},
                          clock.sleep());
    RecorderExecutor executor;
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto opening = engine.open();
        co_await std::move(opening);
    });
    auto scrolling = executor.spawn({}, [&](TaskContext&) -> Task<void> {
        auto scroll = engine.scroll("down", 3, std::nullopt);
        co_await std::move(scroll);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scrolling.cancel();
    try {
        scrolling.wait();
    } catch (const TaskCancelled&) {
    }
    EXPECT_TRUE(transport->finished);
    EXPECT_EQ(engine.acknowledgedCommands(), 1u);
    EXPECT_EQ(engine.failure(), std::nullopt);
    executor.run({}, [&](TaskContext&) -> Task<void> {
        auto closing = engine.close();
        co_await std::move(closing);
    });
}

TEST(PageInputEngine, AFailedCommandWithAKeyHeldNeedsInspectionAndLeavesTheCleanUpUnconfirmed) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        page.failingPress = "CDP command timed out; delivery is unconfirmed. No automatic retry.";
        auto clicking = failureIn(engine->click({200, 200}, 0, 1, {"shift"}, std::nullopt));
        // The press failed with shift down.
        EXPECT_EQ(co_await std::move(clicking), "CDP command timed out; delivery is unconfirmed. No automatic retry.");
        EXPECT_EQ(engine->failure(),
                  "CDP outcome needs inspection: CDP command timed out; delivery is unconfirmed. No automatic retry.");
        EXPECT_EQ(engine->cleanupFailure(),
                  "Owned CDP input may remain; reset the selected page manually before a new session.");
        EXPECT_EQ(engine->keys().size(), 1u);
        EXPECT_EQ(engine->mouseButton(), std::optional<std::int64_t>(0));
        auto refused = failureIn(engine->press({"a"}, 1, std::nullopt, std::nullopt));
        EXPECT_EQ(co_await std::move(refused), "Invalid CDP key sequence or unresolved held input.");
        auto closing = engine->close();
        EXPECT_EQ(co_await std::move(closing),
                  "CDP input cleanup remains unconfirmed; reset the original page manually. CDP outcome needs "
                  "inspection: CDP command timed out; delivery is unconfirmed. No automatic retry.");
    });
}

TEST(PageInputEngine, AFailedKeyUpKeepsTheKeyAndTheCleanUpText) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        auto holding = engine->pressModifiers(CDPKeys::modifiers({"shift"}));
        co_await std::move(holding);
        page.failing["Input.dispatchKeyEvent"] = "CDP connection closed.";
        auto releasing = engine->releaseOwnedInputs();
        EXPECT_EQ(co_await std::move(releasing),
                  "CDP input cleanup remains unconfirmed; reset the original page manually. CDP connection closed.");
        EXPECT_EQ(engine->keys().size(), 1u);
        EXPECT_EQ(engine->failure(), "CDP outcome needs inspection: CDP connection closed.");
    });
}

TEST(PageInputEngine, AnHTML5DragThePageNeverStartedIsCancelledAndReleased) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    EngineSetup setup;
    setup.dragMode = CDPDragMode::html5;
    auto engine = makeEngine(page, clock, journal, setup);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        auto grabbing = engine->beginHeldDrag({200, 200}, false, {});
        co_await std::move(grabbing);
        EXPECT_TRUE(engine->hasStagedButton());
        EXPECT_EQ(engine->shape(), CursorShape::grabbing);
        auto moving = engine->moveHeldDrag({300, 220}, std::nullopt);
        co_await std::move(moving);
        auto dropping = failureIn(engine->dropHeldDrag());
        EXPECT_EQ(co_await std::move(dropping),
                  "The page did not start an HTML5 drag. No drop or fabricated drag data was sent; inspect and cancel.");
        EXPECT_TRUE(engine->hasStagedButton());
        auto moveRefused = failureIn(engine->move({250, 250}));
        EXPECT_EQ(co_await std::move(moveRefused), "Use drag_to while a CDP drag is held.");
        page.state->sent.clear();
        journal.clear();
        auto cancelling = engine->requestEscapeCancellation();
        co_await std::move(cancelling);
        auto dragAgain = failureIn(engine->moveHeldDrag({310, 220}, std::nullopt));
        EXPECT_EQ(co_await std::move(dragAgain), "Grab before drag_to; a pending cancellation cannot move.");
        auto releasing = engine->releaseVerifiedCancelledDrag();
        co_await std::move(releasing);
        EXPECT_FALSE(engine->hasOwnedInput());
        EXPECT_EQ(engine->shape(), CursorShape::arrow);
    });
    ASSERT_EQ(page.state->sent.front().method, "Input.cancelDragging");
    EXPECT_EQ(kindsOf(journal),
              (std::vector<std::string>{"input.handoff-attempted", "session.drag-cancel-requested",
                                        "input.handoff-attempted", "key.down", "input.handoff-attempted", "key.up",
                                        "session.drag-cancel-requested", "input.handoff-attempted", "pointer.up"}));
    const auto release = page.sent("Input.dispatchMouseEvent").back();
    EXPECT_EQ(cdpMember(release.params, "type"), CDPJSON("mouseReleased"));
    EXPECT_EQ(cdpMember(release.params, "buttons"), CDPJSON(0));
    const auto keys = page.sent("Input.dispatchKeyEvent");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(cdpMember(keys[0].params, "key"), CDPJSON("Escape"));
}

} // namespace

namespace {

TEST(PageInputEngine, ATextTooLongToJudgeInAPageScriptIsTypedWithoutTheCheck) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    std::string euros;
    for (int i = 0; i < 2000; ++i)
        euros += "\u20AC";
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        // Its JSON form has 6,002 bytes: a page script could not take it.
        auto typing = engine->type(euros, false, false);
        co_await std::move(typing);
        auto tooLong = failureIn(engine->type(euros + "a", false, false));
        EXPECT_EQ(co_await std::move(tooLong), "CDP typing requires at most 2000 UTF-16 units and no held input.");
        // Two UTF-16 units count twice.
        std::string faces;
        for (int i = 0; i < 1000; ++i)
            faces += "\U0001F600";
        auto faceCount = failureIn(engine->type(faces + "a", false, false));
        EXPECT_EQ(co_await std::move(faceCount), "CDP typing requires at most 2000 UTF-16 units and no held input.");
        // A short text is judged.
        auto shortText = engine->type("ok", false, false);
        co_await std::move(shortText);
    });
    EXPECT_EQ(page.sent("Input.insertText").size(), 2002u);
    std::size_t judged = 0;
    for (const auto& command : page.sent("Runtime.evaluate"))
        judged += cdpMember(command.params, "expression").stringValue()->find("bramelTypedText") != std::string::npos;
    EXPECT_EQ(judged, 1u);
    EXPECT_EQ(engine->failure(), std::nullopt);
}

} // namespace
