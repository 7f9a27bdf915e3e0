// The input monitor on a real recording desktop: the recorder's own XTEST input and the
// person's input from the server's own mouse and keyboard, told apart, and the emergency
// stop chord flagged.
#include "PlatformKit/X11/SyntheticInput.h"
#include "Recorder/RecordingCore/RecorderExecutor.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/InputMonitor.h"
#include "Recorder/RecordingKit/VirtualInputController.h"
#include "tests/Support/PersonInput.h"
#include "tests/Support/RecordingDesktop.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;

namespace {

struct Seen {
    JournalEvent event;
    bool synthetic = false;
    bool emergency = false;
};

class Observed {
public:
    InputMonitorState::Handler handler() {
        return [this](const JournalEvent& event, bool synthetic, bool emergency) {
            std::lock_guard lock(mutex_);
            seen_.push_back({event, synthetic, emergency});
            changed_.notify_all();
        };
    }
    // Waits until an event matches; a copy of it.
    std::optional<Seen> waitFor(const std::function<bool(const Seen&)>& matches) {
        std::unique_lock lock(mutex_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            for (const Seen& seen : seen_)
                if (matches(seen))
                    return seen;
            if (changed_.wait_until(lock, deadline) == std::cv_status::timeout)
                return std::nullopt;
        }
    }

    std::vector<Seen> all() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

bool keyDown(const Seen& seen, std::int64_t keyCode) {
    return seen.event.kind == "key.down" && seen.event.keyCode == keyCode;
}

TEST(InputMonitor, TellsTheRecordersInputFromThePersonsAndFlagsTheEmergencyStop) {
    RecordingDesktop desktop;
    // The executor goes first, so no handler it still runs reaches a gone observer.
    Observed observed;
    RecorderExecutor executor;
    auto state = std::make_shared<InputMonitorState>(::getpid(), true, observed.handler());
    auto recorder = std::make_shared<PlatformKit::X11SyntheticInput>();
    std::vector<std::string> failures;
    InputMonitor monitor(state, [&](const std::string& text) { failures.push_back(text); }, executor.executor(), recorder);
    monitor.start();
    ASSERT_TRUE(monitor.isHealthy());
    Person person;
    ASSERT_TRUE(person.ready());

    // The recorder types "s" (key code 1) through XTEST, and leaves "d" (2) down.
    recorder->key(39, true);
    recorder->key(39, false);
    recorder->key(40, true);
    recorder->sync();
    const auto own = observed.waitFor([](const Seen& s) { return keyDown(s, 1); });
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->synthetic);
    EXPECT_FALSE(own->emergency);
    EXPECT_EQ(own->event.sourceUserData, TutorialInputTag::value);
    EXPECT_EQ(own->event.rawEventType, 10u);
    EXPECT_EQ(own->event.details, std::nullopt) << "the server's time stamp is the host's clock";

    // The person presses "f" (3) and clicks on the server's own keyboard and mouse.
    person.key(41, true);
    person.key(41, false);
    person.button(1, true);
    person.button(1, false);
    const auto theirs = observed.waitFor([](const Seen& s) { return keyDown(s, 3); });
    ASSERT_TRUE(theirs);
    EXPECT_FALSE(theirs->synthetic);
    EXPECT_EQ(theirs->event.sourceUserData, 0);
    const auto click = observed.waitFor([](const Seen& s) { return s.event.kind == "pointer.down"; });
    ASSERT_TRUE(click);
    EXPECT_FALSE(click->synthetic);
    EXPECT_EQ(click->event.button, 0);
    EXPECT_TRUE(click->event.point);

    // Control, Alt and Shift held, then Escape: the emergency stop. Escape with only
    // Control and Alt is not.
    person.key(37, true);
    person.key(64, true);
    person.key(9, true);
    person.key(9, false);
    person.key(50, true);
    person.key(9, true);
    person.key(9, false);
    for (std::uint8_t key : {50, 64, 37})
        person.key(key, false);
    const auto modifiers = observed.waitFor([](const Seen& s) { return s.event.kind == "key.modifiers"; });
    ASSERT_TRUE(modifiers);
    EXPECT_EQ(modifiers->event.keyCode, 59);
    const auto stop = observed.waitFor([](const Seen& s) { return s.emergency; });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->event.keyCode, 53);
    EXPECT_FALSE(stop->synthetic);
    EXPECT_NE(*stop->event.modifiers & 0x20000, 0u);
    std::size_t escapes = 0;
    for (const Seen& s : observed.all())
        escapes += keyDown(s, 53) && !s.emergency;
    EXPECT_EQ(escapes, 1u) << "the Escape without Shift";

    // Stopping releases the key the recorder's own input left down.
    EXPECT_EQ(state->heldKeys(), std::set<std::uint16_t>{2});
    monitor.stop();
    EXPECT_FALSE(monitor.isHealthy());
    EXPECT_TRUE(state->heldKeys().empty());
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    auto* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    ASSERT_NE(keymap, nullptr);
    EXPECT_EQ(keymap->keys[40 / 8] & (1 << (40 % 8)), 0) << "d is up again";
    std::free(keymap);
    xcb_disconnect(c);
    EXPECT_TRUE(failures.empty());
}

TEST(InputMonitorState, TimestampsChordsAndOwnedInputsFollowTheirRules) {
    std::vector<Seen> seen;
    InputMonitorState state(4242, true, [&](const JournalEvent& event, bool synthetic, bool emergency) {
        seen.push_back({event, synthetic, emergency});
    });
    const std::int64_t now = VirtualInputController::now();
    struct Case {
        const char* name;
        std::uint32_t type;
        ObservedInput input;
        bool synthetic;
        bool emergency;
        std::optional<std::string> details;
    };
    const Case cases[] = {
        {"escape with all four", 10, {0x1E0000, {}, 0, 53, now, 0, 1, 0}, false, true, std::nullopt},
        {"escape with control and option", 10, {0xC0000, {}, 0, 53, now, 0, 1, 0}, false, false, std::nullopt},
        {"tagged from elsewhere", 1, {0, {5, 6}, 0, 0, now, TutorialInputTag::value, 99, 0}, true, false, std::nullopt},
        {"own process untagged", 2, {0, {5, 6}, 0, 0, now, 0, 4242, 0}, true, false, std::nullopt},
        {"no time stamp", 5, {0, {1, 2}, 0, 0, 0, 0, 1, 0}, false, false, "timestamp=host-observed"},
        {"4.9 s away", 5, {0, {1, 2}, 0, 0, now - 4'900'000'000, 0, 1, 0}, false, false, std::nullopt},
        {"5 s away", 5, {0, {1, 2}, 0, 0, now + 5'100'000'000, 0, 1, 0}, false, false, "timestamp=host-observed"},
        {"wheel", 22, {0, {7, 8}, 0, 0, now, 0, 1, 0}, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        state.receive(c.type, c.input, 17);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].synthetic, c.synthetic);
        EXPECT_EQ(seen[0].emergency, c.emergency);
        EXPECT_EQ(seen[0].event.details, c.details);
        EXPECT_EQ(seen[0].event.observedForegroundProcessID, 17);
        EXPECT_EQ(seen[0].event.rawEventType, c.type);
        if (c.type == 22) {
            EXPECT_EQ(seen[0].event.kind, "pointer.scroll");
            EXPECT_EQ(seen[0].event.point, (CursorPoint{7, 8}));
            EXPECT_EQ(seen[0].event.button, 0);
        }
    }
    seen.clear();
    state.receive(13, {}, std::nullopt);
    EXPECT_TRUE(seen.empty()) << "a type outside the table";
    // Caps Lock changes no held key; the recorder's own Shift does.
    const ObservedInput caps{0x10000, {}, 0, 57, now, TutorialInputTag::value, 0, 0};
    state.receive(12, caps, std::nullopt);
    EXPECT_TRUE(state.heldKeys().empty());
    const ObservedInput shift{0x20000, {}, 0, 56, now, TutorialInputTag::value, 0, 0};
    state.receive(12, shift, std::nullopt);
    EXPECT_EQ(state.heldKeys(), std::set<std::uint16_t>{56});

    InputMonitorState untracked(4242, false, {});
    untracked.receive(1, {0, {}, 0, 0, now, TutorialInputTag::value, 0, 0}, std::nullopt);
    EXPECT_TRUE(untracked.heldButtons().empty());
}

} // namespace
