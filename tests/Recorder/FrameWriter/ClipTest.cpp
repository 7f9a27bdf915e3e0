// Clips of the person's own: targets and plans, the input log's events, and a clip of the
// GTK test app's window on a recording desktop that follows the window, logs XTEST input
// and is refused while another process holds the take lock.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ClipRecording.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "tests/Recorder/FrameWriter/TakeSupport.h"
#include "tests/Recorder/Input/InputTestSupport.h"
#include "tests/Support/RecordingDesktop.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>

namespace {

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
using Raw = ClipInputLog::Raw;
using Event = ClipInputLog::Event;

const std::string binaries = std::string(WENDLORIN_BINARY_DIR) + "/bin/";

TEST(ClipTarget, NamesStoredFormsAndEquality) {
    ClipTarget window{ClipTarget::Kind::window, 42, std::nullopt, 7, "Editor", "org.example.editor", "notes.txt", 800, 600};
    EXPECT_EQ(window.name(), "Editor — notes.txt");
    window.title = "Editor";
    EXPECT_EQ(window.name(), "Editor");
    window.title = "";
    EXPECT_EQ(window.name(), "Editor");
    ClipTarget screen{ClipTarget::Kind::screen, std::nullopt, 3, std::nullopt, "Ignored", std::nullopt, "DP-1", 1920, 1080};
    EXPECT_EQ(screen.name(), "DP-1");
    screen.application.reset();
    const std::string text = encodeCompact(screen.json());
    EXPECT_EQ(text, R"({"displayID":3,"height":1080,"kind":"screen","title":"DP-1","width":1920})");
    EXPECT_EQ(ClipTarget::fromJSON(screen.json(), "t"), screen);
    EXPECT_EQ(ClipTargetHash()(ClipTarget::fromJSON(screen.json(), "t")), ClipTargetHash()(screen));
    EXPECT_NE(screen, window);
    EXPECT_THROW(ClipTarget::fromJSON(parseRecordText(R"({"kind":"screen","width":1,"height":1})", "t"), "t"),
                 RecordingError);
    EXPECT_THROW(ClipTarget::fromJSON(parseRecordText(R"({"kind":"app","title":"x","width":1,"height":1})", "t"), "t"),
                 RecordingError);
    const ClipTarget read = ClipTarget::fromJSON(parseRecordText(R"({"kind":"window","title":"x","width":1,"height":1})", "t"), "t");
    EXPECT_EQ(read.windowID, std::nullopt);
}

TEST(ClipCapturePlan, WindowsAndScreens) {
    PlatformKit::SystemDisplay left{1, "left", true, {0, 0, 1000, 800}, {0, 0, 1000, 800}, 1000, 800, {}};
    PlatformKit::SystemDisplay right{2, "right", false, {1000, 0, 1000, 800}, {1000, 0, 1000, 800}, 1000, 800, {}};
    PlatformKit::SystemWindow halfOff;
    halfOff.number = 9;
    halfOff.processID = 77;
    halfOff.frame = {900, 100, 300, 200};
    halfOff.viewable = true;
    ClipTarget target{ClipTarget::Kind::window, 9, std::nullopt, 77, "App", std::nullopt, "Doc", 300, 200};
    // The midpoint lies on the right display: the part on it is filmed.
    ClipCapturePlan plan = ClipCapturePlan::make(target, {halfOff}, {left, right}, {});
    EXPECT_EQ(plan.display.id, 2u);
    EXPECT_EQ(plan.sourceRect.x, 0);
    EXPECT_EQ(plan.sourceRect.width, 200);
    EXPECT_EQ(plan.origin.x, 900);
    EXPECT_EQ(plan.origin.y, 100);
    // The application's windows only.
    PlatformKit::SystemWindow other = halfOff;
    other.processID = 78;
    EXPECT_TRUE(plan.filter(halfOff));
    EXPECT_FALSE(plan.filter(other));
    // On no display: the first one.
    halfOff.frame = {5000, 5000, 300, 200};
    EXPECT_EQ(ClipCapturePlan::make(target, {halfOff}, {left, right}, {}).display.id, 1u);
    try {
        ClipCapturePlan::make(target, {}, {left}, {});
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "That window is no longer open. Choose it again.");
    }
    try {
        ClipCapturePlan::make(target, {halfOff}, {}, {});
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "No screen shows that window.");
    }
    const ClipTarget screen{ClipTarget::Kind::screen, std::nullopt, 2, std::nullopt, std::nullopt, std::nullopt, "right", 1000, 800};
    const ClipCapturePlan screenPlan = ClipCapturePlan::make(screen, {halfOff, other}, {left, right}, {78});
    EXPECT_EQ(screenPlan.sourceRect.width, 1000);
    EXPECT_EQ(screenPlan.origin.x, 1000);
    EXPECT_TRUE(screenPlan.filter(halfOff));
    EXPECT_FALSE(screenPlan.filter(other));
    try {
        ClipCapturePlan::make({ClipTarget::Kind::screen, std::nullopt, 5, {}, {}, {}, "gone", 1, 1}, {}, {left}, {});
        ADD_FAILURE();
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "That screen is no longer connected. Choose it again.");
    }
}

TEST(ClipRecording, EvenSizesAndMicrophoneLevels) {
    EXPECT_EQ(ClipRecording::evenPixels(1000.4, 2), 2000);
    EXPECT_EQ(ClipRecording::evenPixels(700.6, 2), 1400);
    EXPECT_EQ(ClipRecording::evenPixels(1, 2), 2);
    EXPECT_EQ(ClipRecording::evenPixels(641, 1), 640);
    EXPECT_FLOAT_EQ(ClipRecording::level({0.2f, -1.0f}), 1.0f);
    EXPECT_NEAR(ClipRecording::level({0.1f}), 0.6f, 1e-6);
    EXPECT_FLOAT_EQ(ClipRecording::level({0.001f}), 0.0f);
    EXPECT_FLOAT_EQ(ClipRecording::level({}), 0.0f);
}

Raw raw(Raw::Kind kind, double time, double x = 10, double y = 10, std::string button = "left", std::int64_t clicks = 1) {
    Raw r;
    r.kind = kind;
    r.time = time;
    r.point = {x, y};
    r.button = std::move(button);
    r.clicks = clicks;
    return r;
}

TEST(ClipInputLog, EventsFromObservations) {
    const double t0 = 1000;
    auto build = [&](const std::vector<Raw>& list) { return ClipInputLog::events(list, t0, 2, 200, 100); };
    // Dragged within 4 points (4 included) is a click, 4.5 points a drag.
    auto clickOrDrag = [&](double distance) {
        return build({raw(Raw::Kind::down, t0 + 1), raw(Raw::Kind::dragged, t0 + 1.1, 10 + distance, 10),
                      raw(Raw::Kind::up, t0 + 1.2, 10 + distance, 10)})
            .at(0);
    };
    EXPECT_EQ(clickOrDrag(4.0).kind, Event::Kind::click);
    const Event drag = clickOrDrag(4.5);
    EXPECT_EQ(drag.kind, Event::Kind::drag);
    EXPECT_EQ(drag.x, 20);
    EXPECT_EQ(drag.toX, 29);
    EXPECT_EQ(drag.endSeconds, 1.2);
    // No dragged event: a click however far the release.
    EXPECT_EQ(build({raw(Raw::Kind::down, t0 + 1), raw(Raw::Kind::up, t0 + 1.2, 60, 30)}).at(0).kind, Event::Kind::click);
    // A double click; a drag released outside; a press outside gives nothing.
    const auto list = build({raw(Raw::Kind::down, t0 + 1), raw(Raw::Kind::up, t0 + 1.05),
                             raw(Raw::Kind::down, t0 + 1.2, 10, 10, "left", 2), raw(Raw::Kind::up, t0 + 1.25),
                             raw(Raw::Kind::down, t0 + 2), raw(Raw::Kind::dragged, t0 + 2.1, 500, 10),
                             raw(Raw::Kind::up, t0 + 2.2, 500, 10), raw(Raw::Kind::down, t0 + 3, -5, 10),
                             raw(Raw::Kind::up, t0 + 3.1, 10, 10)});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].clicks, 2);
    EXPECT_EQ(list[2].kind, Event::Kind::drag);
    EXPECT_EQ(list[2].toX, std::nullopt);
    // Wheel runs: 0.5 s apart joined, 0.7 s apart or with a click between split.
    const auto scrolls = build({raw(Raw::Kind::scroll, t0 + 1), raw(Raw::Kind::scroll, t0 + 1.5),
                                raw(Raw::Kind::scroll, t0 + 2.2), raw(Raw::Kind::down, t0 + 2.3),
                                raw(Raw::Kind::up, t0 + 2.35), raw(Raw::Kind::scroll, t0 + 2.5)});
    ASSERT_EQ(scrolls.size(), 4u);
    EXPECT_EQ(scrolls[0].endSeconds, 1.5);
    EXPECT_EQ(scrolls[1].seconds, 2.2);
    EXPECT_EQ(scrolls[3].kind, Event::Kind::scroll);
    // Typing runs: 1.4 s apart joined, 1.6 s apart or a shortcut between split.
    Raw save = raw(Raw::Kind::shortcut, t0 + 6.5);
    save.text = "⌘S";
    const auto typing = build({raw(Raw::Kind::typing, t0 + 1), raw(Raw::Kind::typing, t0 + 2.4),
                               raw(Raw::Kind::typing, t0 + 4), raw(Raw::Kind::typing, t0 + 5.4), save,
                               raw(Raw::Kind::typing, t0 + 6.6)});
    ASSERT_EQ(typing.size(), 4u);
    EXPECT_EQ(typing[0].endSeconds, 2.4);
    EXPECT_EQ(typing[1].endSeconds, 5.4);
    EXPECT_EQ(typing[2].keys, "⌘S");
    EXPECT_EQ(typing[3].seconds, 6.6);
    // Milliseconds; a press before the time zero gives nothing; sorted by start.
    const auto late = build({raw(Raw::Kind::down, t0 - 0.1), raw(Raw::Kind::up, t0 + 0.1),
                             raw(Raw::Kind::typing, t0 + 1.5), raw(Raw::Kind::down, t0 + 1.2346),
                             raw(Raw::Kind::up, t0 + 2)});
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].kind, Event::Kind::click);
    EXPECT_EQ(late[0].seconds, 1.235);
    EXPECT_EQ(late[1].kind, Event::Kind::typing);
}

TEST(ClipInputLog, KeyNames) {
    const auto letters = [](std::uint16_t key) -> std::optional<std::string> {
        if (key == 1)
            return "s";
        return std::nullopt;
    };
    EXPECT_EQ(ClipInputLog::shortcut(1, ClipInputLog::command, letters), "⌘S");
    EXPECT_EQ(ClipInputLog::shortcut(1, ClipInputLog::control, letters), "⌃S");
    EXPECT_EQ(ClipInputLog::shortcut(48, ClipInputLog::shift, letters), "⇧⇥");
    EXPECT_EQ(ClipInputLog::shortcut(36, 0, letters), "↩");
    EXPECT_EQ(ClipInputLog::shortcut(49, ClipInputLog::command, letters), "⌘Space");
    EXPECT_EQ(ClipInputLog::shortcut(48, 0, letters), "⇥");
    EXPECT_EQ(ClipInputLog::shortcut(1, ClipInputLog::shift, letters), std::nullopt);
    EXPECT_EQ(ClipInputLog::shortcut(1, ClipInputLog::option, letters), std::nullopt);
    EXPECT_EQ(ClipInputLog::shortcut(49, 0, letters), std::nullopt);
    EXPECT_EQ(ClipInputLog::shortcut(51, 0, letters), std::nullopt);
    EXPECT_EQ(ClipInputLog::shortcut(10, ClipInputLog::command | ClipInputLog::control | ClipInputLog::option |
                                             ClipInputLog::shift,
                                     letters),
              "⌃⌥⇧⌘key 10");
}

// Holds a file lock in another process for as long as it lives: one process from the
// shell that opens and locks the file to the sleep it becomes.
struct OtherHolder {
    std::unique_ptr<ChildProcess> process;
    explicit OtherHolder(const std::filesystem::path& file) {
        process = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/bin/sh", "-c", "exec 9>>\"$0\"; /usr/bin/flock 9; echo held; exec sleep 60", file.string()});
        process->readLine();
    }
};

TEST(ClipRecordingOnDesktop, FollowsAMovedWindowLogsInputAndRespectsTheTakeLock) {
    RecordingDesktop desktop;
    auto app = desktop.launch({binaries + "gtk-test-app"});
    OutputLines lines(*app);
    ASSERT_TRUE(lines.waitFor([](const std::string& line) { return line.rfind("ready ", 0) == 0; }));
    const auto window = FrameWriterTests::windowOf(app->pid());
    PlatformKit::X11WindowSystem windows;
    windows.activate(window.number);
    for (int attempt = 0; attempt < 100 && windows.activeWindow() != window.number; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    const TemporaryFolder folder;
    const std::filesystem::path locks = folder.path() / "recorder";
    const auto targets = ClipTargets::windows();
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [&](const ClipTarget& target) { return target.windowID == window.number; });
    ASSERT_NE(found, targets.end());
    EXPECT_EQ(found->title, "Wendlorin Test App");
    EXPECT_EQ(found->processID, app->pid());
    const auto screens = ClipTargets::screens();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0].kind, ClipTarget::Kind::screen);
    ASSERT_TRUE(screens[0].displayID);
    EXPECT_EQ(screens[0].title, ClipTargets::screenName(*screens[0].displayID));
    EXPECT_EQ(ClipTargets::screenName(0xFFFFFFF0u), "Display");
    const auto still = ClipTargets::picture(*found, 100);
    ASSERT_TRUE(still);
    EXPECT_EQ(std::max(still->width, still->height), 100);

    // An agent's take holds the lock: the clip is refused at once and leaves no movie.
    {
        std::filesystem::create_directories(locks);
        OtherHolder take(locks / "recorder.lock");
        try {
            ClipRecording::start(*found, folder.path() / "refused.mov", std::nullopt, true, 15, locks);
            ADD_FAILURE();
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.description(), "Your agent is recording a take right now. Record your clip when it stops.");
        }
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "refused.mov"));
    }

    const std::filesystem::path movie = folder.path() / "clip.mov";
    auto clip = ClipRecording::start(*found, movie, std::nullopt, true, 15, locks);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Moved 100 points to the right: the clip follows it.
    auto moved = window.frame;
    moved.x += 100;
    windows.moveResize(window.number, moved);
    PlatformKit::SystemWindow now = window;
    for (int attempt = 0; attempt < 100; ++attempt) {
        now = FrameWriterTests::windowOf(app->pid());
        if (now.frame.x != window.frame.x)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(now.frame.x, window.frame.x);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // A click, a wheel step, typing and Control+S over the moved window.
    PlatformKit::X11SyntheticInput input;
    const double clickX = now.frame.x + 30;
    const double clickY = now.frame.y + now.frame.height - 60;
    input.movePointer(clickX, clickY);
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    input.button(1, true);
    input.button(1, false);
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    input.button(5, true);
    input.button(5, false);
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    FrameWriterTests::typeText("abc");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    input.key(37, true);
    input.key(39, true);
    input.key(39, false);
    input.key(37, false);
    input.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_GT(clip->seconds(), 1.0);
    EXPECT_EQ(clip->problem(), std::nullopt);
    EXPECT_EQ(clip->level(), 0.0f);
    const ClipRecording::Result result = clip->stop();
    // The lock is free again.
    EXPECT_NO_THROW(DesktopRecordingLock::acquire(locks, DesktopRecordingLock::takeLockName));

    EXPECT_EQ(result.pixelWidth, static_cast<std::int64_t>(window.frame.width) & ~1);
    EXPECT_EQ(result.pixelHeight, static_cast<std::int64_t>(window.frame.height) & ~1);
    EXPECT_GT(result.seconds, 2.0);
    EXPECT_FALSE(result.hasMicrophone);
    std::vector<Event::Kind> kinds;
    for (const auto& event : result.events)
        kinds.push_back(event.kind);
    EXPECT_THAT(kinds, testing::ElementsAre(Event::Kind::click, Event::Kind::scroll, Event::Kind::typing,
                                            Event::Kind::shortcut));
    ASSERT_EQ(result.events.size(), 4u);
    // Measured from the window's new corner.
    EXPECT_EQ(result.events[0].x, 30);
    EXPECT_EQ(result.events[0].y, std::round(now.frame.height - 60));
    EXPECT_EQ(result.events[0].button, "left");
    EXPECT_EQ(result.events[0].clicks, 1);
    EXPECT_EQ(result.events[3].keys, "⌃S");

    // The movie shows the window all along: after the move its left part is not the black
    // of an area the window left.
    MovieFrameReader reader(movie);
    EXPECT_EQ(reader.width(), result.pixelWidth);
    ASSERT_EQ(reader.startDecoding(), MovieFrameReader::DecoderStart::started);
    std::optional<MovieFrame> last;
    while (auto frame = reader.next())
        last = std::move(frame);
    ASSERT_TRUE(last);
    const std::uint8_t* pixel = last->picture.row(static_cast<int>(result.pixelHeight / 2)) + 4 * 40;
    EXPECT_GT(pixel[0] + pixel[1] + pixel[2], 200) << "the filmed area did not follow the window";
}

} // namespace
