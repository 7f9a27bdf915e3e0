// Synthetic input on a real recording desktop, driving the GTK test app: typed text on three
// keyboard layouts, clicks with modifiers, a double click, a held drag over several calls, a
// wheel scroll, and nothing left held after failures.
#include "PlatformKit/Accessibility/AccessibilityBus.h"
#include "PlatformKit/X11/Clipboard.h"
#include "PlatformKit/X11/RunningApplications.h"
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ClipboardPaste.h"
#include "Recorder/RecordingKit/MenuCommand.h"
#include "Recorder/RecordingKit/OffCameraInput.h"
#include "Recorder/RecordingKit/VirtualInputController.h"
#include "tests/Recorder/Input/InputTestSupport.h"
#include "tests/Support/RecordingDesktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using ::testing::ElementsAre;

namespace {

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";

// What the X server holds down now: pointer buttons and keys.
struct HeldInput {
    std::uint16_t buttons = 0;
    std::vector<int> keys;
};

HeldInput heldInput() {
    HeldInput held;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (auto* pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr)) {
        held.buttons = pointer->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
        std::free(pointer);
    }
    if (auto* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr)) {
        for (int code = 8; code < 256; ++code)
            if (keymap->keys[code / 8] & (1 << (code % 8)))
                held.keys.push_back(code);
        std::free(keymap);
    }
    xcb_disconnect(c);
    return held;
}

// The GTK test app on a private desktop, in front, with a controller aimed at its window.
class DesktopInput : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = desktop_.launch({binaries + "gtk-test-app"});
        output_ = std::make_unique<OutputLines>(*app_);
        ASSERT_TRUE(output_->waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }));
        windows_ = std::make_shared<PlatformKit::X11WindowSystem>();
        for (int attempt = 0; attempt < 100 && !window_; ++attempt) {
            for (const auto& window : windows_->windows())
                if (window.processID == app_->pid() && !window.overrideRedirect && window.viewable)
                    window_ = window;
            if (!window_)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(window_);
        windows_->activate(window_->number);
        for (int attempt = 0; attempt < 100 && windows_->activeWindow() != window_->number; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input_ = std::make_shared<PlatformKit::X11SyntheticInput>();
        bus_ = std::make_unique<PlatformKit::ATSPIBus>(std::chrono::milliseconds(2000));
    }

    std::unique_ptr<VirtualInputController> controller(WindowInputTarget& target, Journal& journal,
                                                       VirtualInputController::Admission admission = {}) {
        return std::make_unique<VirtualInputController>(target, journal.writer(), std::move(admission),
                                                        InputDevices{input_, windows_});
    }

    WindowInputTarget target(TutorialInputMode mode = TutorialInputMode::virtualInput) {
        const auto& f = window_->frame;
        return WindowInputTarget(inputOptions(app_->pid(), window_->number, mode), {f.x, f.y, f.width, f.height});
    }

    // The centre of the app's element with that name, on the screen.
    CursorPoint centreOf(const std::string& name) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (auto application = bus_->application(app_->pid()))
                for (const auto& item : bus_->items(*application, 500))
                    if (item.name == name)
                        if (auto frame = bus_->extents(item.reference); frame && frame->width > 0)
                            return {frame->x + frame->width / 2, frame->y + frame->height / 2};
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "no element " << name;
        return {};
    }

    template <class Body>
    void run(Body body) {
        executor_.run(TaskContext("3f2a9c1e-0000-4000-8000-00000000abcd"), std::move(body));
    }

    RecordingDesktop desktop_;
    std::unique_ptr<ChildProcess> app_;
    std::unique_ptr<OutputLines> output_;
    std::shared_ptr<PlatformKit::X11WindowSystem> windows_;
    std::shared_ptr<PlatformKit::X11SyntheticInput> input_;
    std::unique_ptr<PlatformKit::ATSPIBus> bus_;
    std::optional<PlatformKit::SystemWindow> window_;
    RecorderExecutor executor_;
};

TEST_F(DesktopInput, TypedTextArrivesExactlyOnUSFrenchAndGermanLayouts) {
    auto take = target();
    Journal journal;
    auto input = controller(take, journal);
    const CursorPoint entry = centreOf("Name field");
    run([&](TaskContext& context) -> Task<void> { co_await input->click(context, entry, 0, 1, {}, std::nullopt); });
    const std::string text = "Hi @You é€ A!";
    const std::pair<std::string, std::string> layouts[] = {{"us", "English (US)"}, {"fr", "French"}, {"de", "German"}};
    for (const auto& [layout, name] : layouts) {
        SCOPED_TRACE(layout);
        ASSERT_EQ(desktop_.run({"setxkbmap", layout}).status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run([&](TaskContext& context) -> Task<void> { co_await input->type(context, text, true, false); });
        EXPECT_TRUE(output_->waitForLine("entry " + text)) << output_->seen();
        EXPECT_FALSE(input->hasOwnedInput());
        // The clearing Control-A found its key through the layout.
        EXPECT_EQ(input->lastKeyboardLayout(), name);
    }
    // No character goes out as text alone, and every key line carries the action.
    EXPECT_EQ(journal.count("key.text-only"), 0u);
    for (const auto& event : journal.events)
        EXPECT_EQ(event.actionID, "3F2A9C1E-0000-4000-8000-00000000ABCD");
    EXPECT_TRUE(heldInput().keys.empty());
}

TEST_F(DesktopInput, ClicksWithModifiersDoubleClicksDragsAndScrollsArriveWithTheirJournalLines) {
    auto take = target();
    Journal journal;
    auto input = controller(take, journal);
    const CursorPoint label = centreOf("Waiting");

    run([&](TaskContext& context) -> Task<void> {
        std::vector<std::string> modifiers{"ctrl", "Shift"};
        co_await input->click(context, label, 0, 1, modifiers, std::nullopt);
    });
    EXPECT_TRUE(output_->waitFor([](const std::string& l) { return l.rfind("button 1 ", 0) == 0; })) << output_->seen();
    EXPECT_TRUE(output_->waitForLine("modifiers ctrl shift")) << output_->seen();
    std::vector<std::string> pressed;
    for (const auto& kind : journal.kinds())
        if (kind != "pointer.move" && kind != "cursor.shape")
            pressed.push_back(kind);
    EXPECT_THAT(pressed, ElementsAre("key.down", "key.down", "pointer.down", "pointer.up", "key.up", "key.up"));
    for (const auto& event : journal.events) {
        if (event.kind == "pointer.down") {
            EXPECT_EQ(event.modifiers, ModifierFlag::control | ModifierFlag::shift);
        }
    }
    journal.events.clear();

    run([&](TaskContext& context) -> Task<void> { co_await input->click(context, label, 0, 2, {}, 0); });
    EXPECT_TRUE(output_->waitForLine("double-click 1")) << output_->seen();
    std::vector<std::string> clicks;
    for (const auto& kind : journal.kinds())
        if (kind.rfind("pointer.", 0) == 0 && kind != "pointer.move")
            clicks.push_back(kind);
    EXPECT_THAT(clicks, ElementsAre("pointer.down", "pointer.up", "pointer.down", "pointer.up"));

    // A held drag over three calls: the app sees the press at the grab and the release at the drop.
    const CursorPoint from{label.x - 100, label.y};
    const CursorPoint to{label.x + 100, label.y};
    journal.events.clear();
    run([&](TaskContext& context) -> Task<void> { co_await input->beginHeldDrag(context, from, false, {}); });
    EXPECT_TRUE(input->hasStagedButton());
    EXPECT_EQ(heldInput().buttons, XCB_BUTTON_MASK_1);
    run([&](TaskContext& context) -> Task<void> { co_await input->moveHeldDrag(context, to, 300); });
    EXPECT_EQ(heldInput().buttons, XCB_BUTTON_MASK_1);
    run([&](TaskContext& context) -> Task<void> { co_await input->dropHeldDrag(context); });
    const int fromX = int(from.x - window_->frame.x);
    const int toX = int(to.x - window_->frame.x);
    EXPECT_TRUE(output_->waitFor([&](const std::string& l) { return l.rfind("button 1 " + std::to_string(fromX), 0) == 0; }))
        << output_->seen();
    EXPECT_TRUE(output_->waitFor([&](const std::string& l) { return l.rfind("release 1 " + std::to_string(toX), 0) == 0; }))
        << output_->seen();
    EXPECT_GT(journal.count("pointer.drag"), 1u);
    EXPECT_EQ(journal.count("pointer.down"), 1u);
    EXPECT_EQ(journal.count("pointer.up"), 1u);
    EXPECT_FALSE(input->hasOwnedInput());

    // Three wheel ticks down are three wheel clicks, between a began and an ended line.
    journal.events.clear();
    run([&](TaskContext& context) -> Task<void> {
        co_await input->scroll(context, "down", ScrollDistance{ScrollDistance::Kind::ticks, 3}, std::nullopt);
    });
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(output_->waitForLine("scroll down")) << output_->seen();
    EXPECT_GE(journal.count("pointer.scroll"), 3u);
    EXPECT_EQ(input->position(), to);

    const HeldInput held = heldInput();
    EXPECT_EQ(held.buttons, 0);
    EXPECT_TRUE(held.keys.empty());
}

TEST_F(DesktopInput, AfterAFailureMidDragNoButtonOrKeyStaysHeld) {
    auto take = target();
    Journal journal;
    auto input = controller(take, journal);
    const CursorPoint label = centreOf("Waiting");
    // The session stops the take just before a chosen event goes out.
    std::string refused;
    int dragsLeft = 0;
    input->setWillDispatch([&](const std::string& label) {
        if (label == refused && (label != "pointer.drag" || --dragsLeft < 0))
            throw RecordingError::interrupted("The take was stopped.");
    });

    // The grab fails at its press while shift is down: shift goes up, nothing is held.
    refused = "pointer.down";
    run([&](TaskContext& context) -> Task<void> {
        bool failed = false;
        try {
            std::vector<std::string> shift{"shift"};
            co_await input->beginHeldDrag(context, {label.x - 40, label.y}, false, shift);
        } catch (const RecordingError&) {
            failed = true;
        }
        EXPECT_TRUE(failed);
    });
    EXPECT_FALSE(input->hasOwnedInput());
    EXPECT_EQ(heldInput().buttons, 0);
    EXPECT_TRUE(heldInput().keys.empty());
    EXPECT_GE(journal.count("key.up"), 1u);

    // A drag move that fails on its way keeps the button for the session, which cancels the
    // drag with Escape and releases it: then nothing is held.
    refused = "pointer.drag";
    dragsLeft = 5;
    run([&](TaskContext& context) -> Task<void> {
        std::vector<std::string> control{"ctrl"};
        co_await input->beginHeldDrag(context, {label.x - 40, label.y}, false, control);
        bool failed = false;
        try {
            co_await input->moveHeldDrag(context, {label.x + 150, label.y}, 1000);
        } catch (const RecordingError& error) {
            failed = true;
            EXPECT_EQ(error.description(), "The take was stopped.");
        }
        EXPECT_TRUE(failed);
        EXPECT_TRUE(input->hasStagedButton());
        EXPECT_EQ(heldInput().buttons, XCB_BUTTON_MASK_1);
        co_await input->requestEscapeCancellation(context);
        co_await input->releaseVerifiedCancelledDrag(context);
    });
    EXPECT_TRUE(output_->waitForLine("key Escape")) << output_->seen();
    EXPECT_FALSE(input->hasOwnedInput());
    const HeldInput held = heldInput();
    EXPECT_EQ(held.buttons, 0);
    EXPECT_TRUE(held.keys.empty());
    EXPECT_EQ(journal.count("session.drag-cancel-requested"), 1u);
}

} // namespace

namespace {

TEST_F(DesktopInput, MenuCommandsArePressedThroughAccessibilityAndRefusedWithTheirMessages) {
    PlatformKit::ATSPIBus bus(std::chrono::milliseconds(500));
    const std::int32_t pid = app_->pid();
    centreOf("Name field"); // the app's tree is on the bus
    const auto refusal = [&](const std::string& text) -> std::string {
        try {
            MenuCommand::choose(bus, *windows_, MenuCommand::path(text), pid, [] {});
        } catch (const RecordingError& error) {
            return error.description();
        }
        return "pressed";
    };
    EXPECT_EQ(refusal("File"), "menu names a menu and its item, for example \"Edit > Undo\" or \"Format > Font > Bold\".");
    EXPECT_EQ(refusal("Edit > Close"), "2 items are called \"Close\" in the menu Edit. No input sent.");
    EXPECT_EQ(refusal("Edit > Redo"), "The menu Edit has no item \"Redo\". It has: Close, Close, Undo, Format. No input sent.");
    EXPECT_EQ(refusal("Help > About"), "The menu bar has no item \"Help\". It has: File, Edit. No input sent.");
    EXPECT_EQ(refusal("Edit > Format"), "Edit > Format is a menu, not a command. Name one of its items. No input sent.");
    EXPECT_EQ(refusal("Edit > Undo"), "Edit > Undo is unavailable in the app right now. No input sent.");

    const auto picture = MenuCommand::picture(bus, MenuCommand::path(" file>SAVE "), pid);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->barTitles, (std::vector<std::string>{"File", "Edit"}));
    EXPECT_EQ(picture->chosenBarIndex, 0);
    ASSERT_EQ(picture->menus.size(), 1u);
    ASSERT_EQ(picture->menus[0].items.size(), 3u);
    EXPECT_EQ(picture->menus[0].chosen, 1);
    EXPECT_EQ(picture->menus[0].items[1].title, "Save");
    EXPECT_EQ(picture->menus[0].items[1].shortcut, "\xE2\x8C\x83S");

    bool warned = false;
    EXPECT_EQ(MenuCommand::choose(bus, *windows_, MenuCommand::path("File > Save"), pid, [&] { warned = true; }),
              std::nullopt);
    EXPECT_TRUE(warned);
    EXPECT_TRUE(output_->waitForLine("menu Save")) << output_->seen();
    MenuCommand::choose(bus, *windows_, MenuCommand::path("Edit > Format > Bold"), pid, {});
    EXPECT_TRUE(output_->waitForLine("menu Bold")) << output_->seen();
}

} // namespace

namespace {

TEST_F(DesktopInput, APasteChordTakesThePastedTextAndTheOtherClientsClipboardComesBack) {
    ASSERT_EQ(desktop_.run({"sh", "-c", "printf %s 'copied by the person' | xclip -selection clipboard -i >/dev/null 2>&1"})
                  .status,
              0);
    auto take = target();
    Journal journal;
    auto input = controller(take, journal);
    const CursorPoint entry = centreOf("Name field");
    auto board = std::make_shared<SystemPasteboard>(std::make_shared<PlatformKit::X11Clipboard>());
    for (int attempt = 0; attempt < 50 && !ClipboardPaste::readableText(*board); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ClipboardPaste paste("Grüße aus Köln", board);
    paste.requireIntact();
    ASSERT_TRUE(ClipboardPaste::chords().contains("ctrl+v"));
    run([&](TaskContext& context) -> Task<void> {
        co_await input->click(context, entry, 0, 1, {}, std::nullopt);
        std::vector<std::string> chord{"ctrl+v"};
        co_await input->press(context, chord, 1, std::nullopt, std::nullopt);
    });
    EXPECT_TRUE(output_->waitForLine("entry Grüße aus Köln")) << output_->seen();
    EXPECT_EQ(paste.restore(), "The clipboard was put back.");
    EXPECT_EQ(desktop_.run({"xclip", "-o", "-selection", "clipboard"}).out, "copied by the person");
}

} // namespace

namespace {

TEST_F(DesktopInput, HeldFocusGoesToTheRecordedWindowWithoutRaisingItAndComesBack) {
    using namespace OffCameraInput;
    // Another app is in front.
    auto other = desktop_.launch({binaries + "gtk-test-app"});
    OutputLines otherOutput(*other);
    ASSERT_TRUE(otherOutput.waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }));
    std::optional<std::uint32_t> otherWindow;
    for (int attempt = 0; attempt < 100 && !otherWindow; ++attempt) {
        for (const auto& window : windows_->windows())
            if (window.processID == other->pid() && !window.overrideRedirect && window.viewable)
                otherWindow = window.number;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(otherWindow);
    windows_->activate(*otherWindow);
    const auto otherInFront = [&] {
        return windows_->focusedWindow() == otherWindow && windows_->activeWindow() == otherWindow &&
               PlatformKit::frontmostProcess(windows_->windows()) == other->pid();
    };
    for (int attempt = 0; attempt < 150 && !otherInFront(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(otherInFront());

    auto take = target();
    FocusDevices devices{*input_, *windows_};
    const auto hold = [&] {
        run([&](TaskContext&) -> Task<void> { co_await holdFocus(take, window_->number, devices); });
    };
    hold();
    ASSERT_TRUE(held());
    EXPECT_EQ(held()->focusWindow, window_->number);
    EXPECT_EQ(held()->previousFocus, otherWindow);
    EXPECT_EQ(windows_->focusedWindow(), window_->number);
    EXPECT_EQ(PlatformKit::frontmostProcess(windows_->windows()), other->pid())
        << "the recorded app is not brought to the front";
    // Keys reach the recorded app behind the other one.
    input_->key(38, true);
    input_->key(38, false);
    EXPECT_TRUE(output_->waitForLine("key a")) << output_->seen();

    const HeldFocus first = *held();
    hold();
    EXPECT_EQ(held(), first) << "held again for the same window, nothing changes";

    EXPECT_EQ(handOverHeldFocus(app_->pid(), devices), window_->number);
    EXPECT_FALSE(held());
    EXPECT_EQ(windows_->focusedWindow(), window_->number) << "a hand-over gives nothing back";

    windows_->activate(*otherWindow);
    for (int attempt = 0; attempt < 150 && !otherInFront(); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hold();
    ASSERT_TRUE(held());
    EXPECT_EQ(handOverHeldFocus(other->pid(), devices), std::nullopt);
    EXPECT_FALSE(held());
    EXPECT_EQ(windows_->focusedWindow(), otherWindow) << "the focus went back to the other app";

    // The recorded app in front: nothing is held.
    windows_->activate(window_->number);
    // The window manager names the active window and restacks in steps: wait for both.
    for (int attempt = 0; attempt < 150 && (windows_->activeWindow() != window_->number ||
                                            PlatformKit::frontmostProcess(windows_->windows()) != app_->pid());
         ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(PlatformKit::frontmostProcess(windows_->windows()), app_->pid());
    hold();
    EXPECT_FALSE(held());
}

} // namespace
