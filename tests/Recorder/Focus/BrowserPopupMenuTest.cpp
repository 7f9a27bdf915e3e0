// A page's select opened in a real (windowed) Chromium on the recording desktop: its
// option list is found as the browser's pop-up window in front of the page, read through
// the accessibility bus, and an option is chosen by typing its text; the page sees the
// change.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingKit/BrowserPopupMenu.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "tests/PlatformKit/X11/TestClient.h"
#include "tests/Support/GtkTestApp.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace PlatformKit;
using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

// A page whose select has the keyboard focus and writes its choice into the title.
std::string writePage(const TemporaryFolder& folder) {
    const auto page = folder / "select.html";
    PlatformKit::writeFileAtomically(
        page, "<html><head><title>start</title></head><body style='margin:40px'>"
              "<select autofocus onchange=\"document.title='chose '+this.value\" style='font-size:30px'>"
              "<option>Red</option><option disabled>Grey</option><option>Green</option><option>Blue</option>"
              "</select></body></html>");
    return "file://" + page.string();
}

Task<void> pauseFor(std::int64_t milliseconds) { co_await sleepFor(std::chrono::milliseconds(milliseconds)); }

struct ChromiumSelect : ::testing::Test {
    TemporaryFolder pages;
    RecordingDesktop desktop{[&] {
        RecordingDesktopOptions options;
        options.chromium = writePage(pages);
        return options;
    }()};
    X11WindowSystem system{desktop.display()};
    X11SyntheticInput input{desktop.display()};
    ATSPIBus bus;
    RecorderExecutor executor;
    BrowserPopupMenu::Pause pause = pauseFor;

    std::optional<SystemWindow> pageWindow(const std::string& title) {
        for (const auto& window : system.windows())
            if (!window.overrideRedirect && window.viewable && window.title.rfind(title, 0) == 0)
                return window;
        return std::nullopt;
    }
    void run(std::function<Task<void>()> body) {
        executor.run({}, [&](TaskContext&) -> Task<void> { co_await body(); });
    }
};

} // namespace

TEST_F(ChromiumSelect, TheOpenListIsReadAndAnOptionIsChosenByTyping) {
    ASSERT_TRUE(waitUntil([&] { return pageWindow("start").has_value(); }));
    const auto page = *pageWindow("start");
    const pid_t browser = *page.processID;
    system.activate(page.number);
    ASSERT_TRUE(waitUntil([&] { return system.activeWindow() == page.number; }));

    auto options = CapturePreparation::options(browser, page.number, {});
    auto target = CaptureTarget::resolve({&system, &bus}, options, false);
    // Without the popup watch the take does not look for lists.
    EXPECT_FALSE(BrowserPopupMenu::open(*target, input));
    target->showsBrowserPopups = true;
    EXPECT_FALSE(BrowserPopupMenu::open(*target, input)) << "no list is open yet";

    // Space opens the focused select's list.
    std::optional<BrowserPopupMenu> menu;
    for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
        input.key(65, true);
        input.key(65, false);
        input.sync();
        waitUntil([&] { return (menu = BrowserPopupMenu::open(*target, input)).has_value(); }, std::chrono::seconds(3));
    }
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->processID(), browser);

    std::optional<std::pair<BrowserPopupMenu::Items, std::size_t>> read;
    ASSERT_TRUE(waitUntil([&] {
        read = menu->items({menu->frame().x + menu->frame().width / 2, menu->frame().y + menu->frame().height - 10});
        return read.has_value();
    }));
    EXPECT_EQ(read->first.titles, (std::vector<std::string>{"Red", "Grey", "Green", "Blue"}));
    EXPECT_EQ(read->first.enabled, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(read->second, 3u) << "the last item lies at the list's foot";
    EXPECT_EQ(read->first.selected, 0u) << "the list opens on the page's value";
    EXPECT_FALSE(menu->items({menu->frame().x - 3, menu->frame().y + 10})) << "beside the list";

    // Keys the list does not take are refused and nothing is sent.
    const std::string refusal = "The page's list is open: it takes arrow keys, Return, Escape, Space, Home, End, Page "
                                "Up, Page Down and letters, without modifiers. \u201C";
    for (const std::string key : {"ctrl+a", "f1", "ab"})
        EXPECT_EQ(recordingErrorOf([&] { run([&] { return menu->key(key, pause, 30); }); }),
                  refusal + key + "\u201D was not sent.");
    // A text that an enabled option does not begin is the select rule's refusal.
    EXPECT_NE(recordingErrorOf([&] { run([&] { return menu->type("Grey", pause); }); }), "(no error)");
    EXPECT_TRUE(menu->isOpen());

    run([&] { return menu->type("  Blue\n", pause); });
    EXPECT_TRUE(waitUntil([&] { return pageWindow("chose Blue").has_value(); }));
    EXPECT_FALSE(menu->isOpen());
    EXPECT_FALSE(target->browserMenuHighlight);
    EXPECT_EQ(recordingErrorOf([&] { run([&] { return menu->key("Down", pause, 30); }); }),
              "The page's list closed before \u201CDown\u201D was sent. Look at the page.");
}
