// The hand-over of page input to a native dialog and its return on a page played by the
// test, and the notices the page shows.
#include "PageInputScriptedPage.h"

#include <gtest/gtest.h>

namespace {

using namespace WendlorinTests;

const std::string suspendedMessage =
    "Renderer input is suspended for a native dialog. Explicitly return to CDP before page actions.";

TEST(PageInputEngine, ANativeDialogTakesInputAndGivesItBackOnTheSamePage) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    EngineSetup setup;
    setup.dragMode = CDPDragMode::html5;
    setup.focusEmulation = true;
    auto engine = makeEngine(page, clock, journal, setup);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        // Held input first: nothing is sent and nothing is recorded.
        auto holding = engine->pressModifiers(CDPKeys::modifiers({"alt"}));
        co_await std::move(holding);
        const std::size_t before = page.state->sent.size();
        auto held = failureIn(engine->suspendForNativeDialog());
        EXPECT_EQ(co_await std::move(held), "Resolve CDP held input before native handoff.");
        EXPECT_EQ(page.state->sent.size(), before);
        EXPECT_FALSE(engine->suspendedForNativeDialog());
        auto releasing = engine->releaseOwnedInputs();
        co_await std::move(releasing);

        page.state->sent.clear();
        journal.clear();
        auto suspending = engine->suspendForNativeDialog();
        co_await std::move(suspending);
        EXPECT_EQ(methodsOf(page.state->sent),
                  (std::vector<std::string>{"Input.setInterceptDrags", "Emulation.setFocusEmulationEnabled"}));
        EXPECT_EQ(kindsOf(journal), std::vector<std::string>{"session.cdp-native-suspended"});
        EXPECT_EQ(engine->status().state, "native_dialog_suspended");
        EXPECT_FALSE(engine->status().setupEffectsPossible);
        RecordingError::Kind kind{};
        try {
            auto again = engine->suspendForNativeDialog();
            co_await std::move(again);
        } catch (const RecordingError& error) {
            kind = error.kind();
        }
        EXPECT_EQ(kind, RecordingError::Kind::busy);
        auto moving = failureIn(engine->move({200, 200}));
        EXPECT_EQ(co_await std::move(moving), suspendedMessage);

        auto pairing = engine->nativeReturnScreenshot();
        const auto png = co_await std::move(pairing);
        EXPECT_EQ(png.size(), 15u);
        page.screenshot = "/9j/4AAQSkZJRg=="; // a JPEG
        auto jpeg = failureIn(engine->nativeReturnScreenshot());
        EXPECT_EQ(co_await std::move(jpeg), "CDP return pairing did not produce a bounded PNG.");
        EXPECT_EQ(engine->failure(), std::nullopt);

        page.state->sent.clear();
        journal.clear();
        auto resuming = engine->resumeAfterNativeDialog();
        co_await std::move(resuming);
        EXPECT_EQ(methodsOf(page.state->sent), (std::vector<std::string>{"Runtime.evaluate",
                                                                         "Emulation.setFocusEmulationEnabled",
                                                                         "Input.setInterceptDrags"}));
        EXPECT_EQ(kindsOf(journal), std::vector<std::string>{"session.cdp-native-resumed"});
        EXPECT_EQ(engine->status().state, "ready");
        EXPECT_TRUE(engine->focusEmulationAcknowledged());
        // The next action reads the viewport again.
        page.state->sent.clear();
        auto moved = engine->move({500, 430});
        co_await std::move(moved);
        EXPECT_EQ(page.state->sent.front().method, "Runtime.evaluate");
    });
}

TEST(PageInputEngine, AReturnAfterAZoomChangeStaysBlocked) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        auto suspending = engine->suspendForNativeDialog();
        co_await std::move(suspending);
        // A hand-over with nothing to disarm sends nothing.
        EXPECT_EQ(journal.back().kind, "session.cdp-native-suspended");
        page.devicePixelRatio = 1.25;
        auto resuming = failureIn(engine->resumeAfterNativeDialog());
        EXPECT_EQ(co_await std::move(resuming), "CDP zoom or display scale changed. Prepare a new take.");
        EXPECT_EQ(engine->failure(),
                  "CDP return remains blocked: CDP zoom or display scale changed. Prepare a new take.");
        EXPECT_TRUE(engine->suspendedForNativeDialog());
        EXPECT_EQ(engine->status().state, "suspended");
        auto noticing = engine->pageNotices();
        EXPECT_EQ(co_await std::move(noticing), std::nullopt);
    });
}

TEST(PageInputEngine, AFailedDisarmLeavesInputHandedOverAndRecorded) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    EngineSetup setup;
    setup.dragMode = CDPDragMode::html5;
    auto engine = makeEngine(page, clock, journal, setup);
    onExecutor([&]() -> Task<void> {
        auto opening = engine->open();
        co_await std::move(opening);
        page.failing["Input.setInterceptDrags"] = "CDP connection closed.";
        auto suspending = failureIn(engine->suspendForNativeDialog());
        EXPECT_EQ(co_await std::move(suspending), "CDP connection closed.");
        EXPECT_EQ(engine->failure(), "CDP handoff preparation unconfirmed: CDP connection closed.");
        EXPECT_TRUE(engine->suspendedForNativeDialog());
        EXPECT_TRUE(engine->status().setupEffectsPossible);
    });
}

TEST(PageInputEngine, PageNoticesArePlacedInGlobalPoints) {
    Page page;
    VirtualClock clock;
    std::vector<JournalEvent> journal;
    auto engine = makeEngine(page, clock, journal);
    std::string notices = "[";
    for (int i = 0; i < 9; ++i)
        notices += std::string(i ? "," : "") + R"({"text":"Saved )" + std::to_string(i) +
                   R"(","x":10,"y":20,"width":100,"height":30})";
    page.notices = readCDPJSON(notices + "]");
    onExecutor([&]() -> Task<void> {
        auto closedRead = engine->pageNotices();
        EXPECT_EQ(co_await std::move(closedRead), std::nullopt);
        auto opening = engine->open();
        co_await std::move(opening);
        auto reading = engine->pageNotices();
        const auto read = co_await std::move(reading);
        CO_ASSERT_TRUE(read);
        EXPECT_EQ(read->size(), 8u);
        EXPECT_EQ(read->front(), (PageNotice{"Saved 0", {110, 150, 100, 30}}));
        page.notices = readCDPJSON("[]");
        auto none = engine->pageNotices();
        EXPECT_EQ(co_await std::move(none), std::vector<PageNotice>{});
        page.state->connected = false;
        auto disconnected = engine->pageNotices();
        EXPECT_EQ(co_await std::move(disconnected), std::nullopt);
    });
}

} // namespace
