// The approval panel on a real recording desktop: its countdown, Wait and Cancel clicked
// through XTEST, the result that closes itself, and where the panel goes.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/PhysicalInputOverlay.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using View = PhysicalInputOverlay::View;

namespace {

class ApprovalPanel : public ::testing::Test {
protected:
    void SetUp() override {
        windows_ = std::make_shared<PlatformKit::X11WindowSystem>();
        overlay_.emplace(executor_->executor(), windows_);
    }
    void TearDown() override {
        // The panel goes first, on the executor's thread, while the executor its window thread
        // posts to is still there; then the executor.
        executor_->run(TaskContext(), [this](TaskContext&) -> Task<void> {
            overlay_.reset();
            co_return;
        });
        executor_.reset();
    }

    View view() {
        return executor_->run(TaskContext(), [this](TaskContext&) -> Task<View> { co_return overlay_->view(); });
    }
    // Waits until the panel's view satisfies the test.
    std::optional<View> waitFor(const std::function<bool(const View&)>& test) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            const View now = view();
            if (test(now))
                return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    void click(const PlatformKit::ScreenRect& button) {
        input_.movePointer(button.midX(), button.midY());
        input_.button(1, true);
        input_.button(1, false);
        input_.sync();
    }
    TaskHandle<void> ask(const std::string& purpose) {
        return executor_->spawn(TaskContext(), [this, purpose](TaskContext&) -> Task<void> {
            co_await overlay_->request(purpose, {});
        });
    }

    RecordingDesktop desktop_;
    PlatformKit::X11SyntheticInput input_;
    std::shared_ptr<PlatformKit::X11WindowSystem> windows_;
    std::optional<PhysicalInputOverlay> overlay_;
    std::optional<RecorderExecutor> executor_{std::in_place};
};

TEST_F(ApprovalPanel, CountsDownAndContinuesByItself) {
    auto request = ask("Drag the file into the dock.");
    std::set<std::string> countdowns;
    while (!request.done()) {
        const View now = view();
        if (now.countdownShown)
            countdowns.insert(now.countdown);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NO_THROW(request.wait());
    EXPECT_EQ(countdowns, (std::set<std::string>{"Continuing automatically in 5 seconds",
                                                 "Continuing automatically in 4 seconds",
                                                 "Continuing automatically in 3 seconds",
                                                 "Continuing automatically in 2 seconds",
                                                 "Continuing automatically in 1 second"}));
    const View after = view();
    EXPECT_FALSE(after.visible) << "the panel hides while the recorder works";
    EXPECT_EQ(after.heading, "Recorder is using the pointer");
}

TEST_F(ApprovalPanel, WaitStopsTheCountdownAndCancelEndsTheRequest) {
    const auto focusBefore = windows_->focusedWindow();
    auto request = ask("Drag the file into the dock.");
    const auto shown = waitFor([](const View& v) { return v.visible && v.waitShown; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->heading, "Allow physical pointer control?");
    // Inside the work area of the display.
    const auto usable = windows_->displays().front().usable;
    EXPECT_GE(shown->frame.x, usable.x);
    EXPECT_GE(shown->frame.y, usable.y);
    EXPECT_LE(shown->frame.x + shown->frame.width, usable.x + usable.width);

    click(shown->waitButton);
    const auto waiting = waitFor([](const View& v) { return !v.waitShown; });
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->countdownShown);
    EXPECT_EQ(waiting->detail, "Drag the file into the dock. Press Continue when ready.");
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
    EXPECT_FALSE(request.done()) << "no countdown continues it after Wait";
    EXPECT_EQ(windows_->focusedWindow(), focusBefore) << "the panel takes no keyboard focus";

    click(view().cancelButton);
    try {
        request.wait();
        ADD_FAILURE() << "the request went on";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "Physical pointer control cancelled before input.");
    }
    const View cancelled = view();
    EXPECT_TRUE(cancelled.visible);
    EXPECT_EQ(cancelled.heading, "Cancelled");
    EXPECT_EQ(cancelled.detail, "No physical input was started.");
    EXPECT_EQ(cancelled.primaryTitle, "Dismiss");
    EXPECT_TRUE(waitFor([](const View& v) { return !v.visible; })) << "the result closes itself";

    // A second request while one waits is refused; Continue clicked ends the first.
    auto first = ask("First.");
    ASSERT_TRUE(waitFor([](const View& v) { return v.visible && v.primaryShown; }));
    auto second = ask("Second.");
    try {
        second.wait();
        ADD_FAILURE() << "a second request waited";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.kind(), RecordingError::Kind::busy);
    }
    click(view().primaryButton);
    EXPECT_NO_THROW(first.wait());
}

TEST(ApprovalPanelPlacement, AvoidsTheAreasItWouldCover) {
    const PlatformKit::ScreenRect usable{0, 30, 1920, 1050};
    const auto centred = PhysicalInputOverlay::placement(usable, {});
    EXPECT_EQ(centred.x, 960 - 175);
    EXPECT_EQ(centred.y, 30 + 525 - 89);
    const auto bottomRight = PhysicalInputOverlay::placement(usable, {{{1400, 30, 520, 300}, 1}});
    EXPECT_EQ(bottomRight.x, 1920 - 12 - 350);
    EXPECT_EQ(bottomRight.y, 1080 - 12 - 178);
    // Equal cost everywhere: the top right wins.
    const auto topRight = PhysicalInputOverlay::placement(usable, {{{0, 0, 10, 10}, 1}});
    EXPECT_EQ(topRight.x, 1920 - 12 - 350);
    EXPECT_EQ(topRight.y, 42);
}

} // namespace

// Fontconfig keeps caches of fonts that a panel drew with on a worker thread past the test
// process's end, where LeakSanitizer counts them; they are the font library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
