#pragma once
// The synthetic-input backend of one take. It turns each pointer, click, drag, wheel,
// typing and key action into paced synthetic X events aimed at the capture target, checks
// every event just before it goes out, journals every event it sends, and keeps a ledger of
// the keys and buttons it pressed so that a failure or the end of the take never leaves one
// down.
//
// Routes. The foreground route fakes input through XTEST where the person's own devices
// would put it. The targeted route ("public" and "skylight" are kept as words in options and
// journals; X has one route for both) sends keys after giving the receiving window the
// keyboard focus, without raising it, and pointer events at the global point once the
// receiving window is checked to be the top window there (raised when it is covered). The
// one X pointer moves on both routes. A check that fails sends nothing, and input is never
// sent another way.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/WindowSystem.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/PairedInputLedger.h"
#include "Recorder/RecordingKit/KeyboardLayout.h"
#include "Recorder/RecordingKit/TutorialInputBackend.h"
#include "Recorder/RecordingKit/VirtualEventTransport.h"
#include "Recorder/RecordingKit/VirtualInputTarget.h"
#include "Recorder/RecordingKit/VirtualKeys.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace RecordingKit {

// The value every synthetic event of the recorder is known by. X events carry no user data:
// the input monitor tells the recorder's events by the XTEST devices they come from, and
// journals keep this value beside them.
struct TutorialInputTag {
    static constexpr std::int64_t value = 0x57656E646C6F72; // "Wendlor"
};

// One synthetic event before it is posted.
struct SyntheticEvent {
    enum class Type {
        leftMouseDown, leftMouseUp, rightMouseDown, rightMouseUp, otherMouseDown, otherMouseUp,
        mouseMoved, leftMouseDragged, rightMouseDragged, otherMouseDragged,
        keyDown, keyUp, flagsChanged, scrollWheel,
    };
    enum class ScrollPhase { began = 1, changed = 2, ended = 4 };

    Type type = Type::mouseMoved;
    std::uint64_t flags = 0;
    RecordingCore::CursorPoint location;
    std::int64_t clickState = 0;
    std::int64_t buttonNumber = 0;
    // Keyboard events: the recorder's key code, and the X key code that carries it.
    std::uint16_t keyCode = 0;
    std::uint8_t xKeycode = 0;
    // A flags-changed event presses (true) or releases its modifier key.
    bool flagsDown = false;
    // Typed text the key stands for.
    std::string unicode;
    // Wheel events: the pixel deltas (up and left positive) and the phase.
    std::int32_t wheelVertical = 0;
    std::int32_t wheelHorizontal = 0;
    ScrollPhase phase = ScrollPhase::changed;
    // Wheel clicks (40 points each) that this event carries to X.
    std::int32_t wheelClicks = 0;

    static SyntheticEvent mouse(Type type, RecordingCore::CursorPoint point, std::uint64_t flags,
                                std::int64_t clickState, std::int64_t buttonNumber);
    // Throws RecordingError interrupted "Cannot create key event." for a key with no X key.
    static SyntheticEvent key(std::uint16_t keyCode, bool down, std::uint64_t flags);

    bool isKeyboard() const { return type == Type::keyDown || type == Type::keyUp || type == Type::flagsChanged; }
};

// The name handed to willDispatch before an event of the type is sent.
std::string dispatchLabel(SyntheticEvent::Type type);

// The X devices the controller posts through.
struct InputDevices {
    std::shared_ptr<PlatformKit::SyntheticInput> input;
    std::shared_ptr<PlatformKit::WindowSystem> windows;
};

class VirtualInputController final : public TutorialInputBackend {
public:
    using Record = std::function<void(const RecordingCore::JournalEvent&)>;
    using Admission = std::function<void()>;

    // The controller of a target over the X server of DISPLAY. Outside foreground mode
    // throws RecordingError invalid when the server cannot take synthetic input.
    static std::unique_ptr<VirtualInputController> make(VirtualInputTarget& target, Record record,
                                                        Admission validateAdmission);
    // The same over given devices; devices.input absent means the server has no XTEST.
    VirtualInputController(VirtualInputTarget& target, Record record, Admission validateAdmission,
                           InputDevices devices);

    // The input-backend interface.
    std::uint64_t emittedEventCount() const override { return emittedEventCount_; }
    bool hasOwnedInput() const override { return !ownedInputs_.isEmpty() || stagedButton_ || cleanupFailure_; }
    bool hasStagedButton() const override { return stagedButton_.has_value(); }
    std::optional<std::string> cleanupFailure() const override { return cleanupFailure_; }
    CursorPoint position() const override { return position_; }
    CursorShape shape() const override { return shape_; }
    const RecordingCore::TutorialPacing& pacing() const override { return pacing_; }
    void setPacing(const RecordingCore::TutorialPacing& pacing) override { pacing_ = pacing; }
    std::optional<std::string> focusLeaseID() const override { return focusLeaseID_; }
    void setFocusLeaseID(std::optional<std::string> id) override { focusLeaseID_ = std::move(id); }
    DispatchCallback willDispatch() const override { return willDispatch_; }
    void setWillDispatch(DispatchCallback callback) override { willDispatch_ = std::move(callback); }

    void snapshot(const TaskContext& context) override;
    void setShape(const TaskContext& context, std::optional<CursorShape> hint) override;
    void restoreCheckpointCursor(const CursorPoint& point, CursorShape shape) override;

    using TutorialInputBackend::move;
    Task<> move(const TaskContext& context, CursorPoint point, std::optional<std::int64_t> requestedMilliseconds) override;
    Task<> hover(const TaskContext& context, std::vector<RecordingCore::CursorSample> samples) override;
    Task<> click(const TaskContext& context, CursorPoint point, std::int64_t button, std::int64_t count,
                 std::vector<std::string> modifierNames, std::optional<std::int64_t> preClickDelay) override;
    Task<> type(const TaskContext& context, std::string text, bool clear, bool append) override;
    Task<> press(const TaskContext& context, std::vector<std::string> chords, std::int64_t count,
                 std::optional<std::int64_t> delayMilliseconds, std::optional<std::int64_t> holdMilliseconds) override;
    Task<> scroll(const TaskContext& context, std::string direction, RecordingCore::ScrollDistance distance,
                  std::optional<std::int64_t> durationMilliseconds) override;
    Task<> beginHeldDrag(const TaskContext& context, CursorPoint point, bool right,
                         std::vector<std::string> modifierNames) override;
    Task<> moveHeldDrag(const TaskContext& context, CursorPoint point,
                        std::optional<std::int64_t> requestedMilliseconds) override;
    Task<> dropHeldDrag(const TaskContext& context) override;
    Task<> requestEscapeCancellation(const TaskContext& context) override;
    Task<> releaseVerifiedCancelledDrag(const TaskContext& context) override;
    Task<std::optional<std::string>> releaseOwnedInputs(const TaskContext& context) override;
    Task<std::optional<std::string>> close(const TaskContext& context) override;

    // Called between typed characters when time allows.
    void setAfterCharacter(std::function<void()> callback) { afterCharacter_ = std::move(callback); }
    // The layout that resolved the last chord with a character.
    const std::optional<std::string>& lastKeyboardLayout() const { return lastKeyboardLayout_; }
    // Releases every key and button still owned (a held drag's excepted); the first failure.
    std::optional<std::string> releaseOwned(const TaskContext& context);
    // Nanoseconds of the host's monotonic clock.
    static std::int64_t now();

private:
    // Journal and shared operations.
    void emit(const TaskContext& context, const std::string& kind, std::optional<std::int64_t> button = std::nullopt,
              std::optional<std::string> details = std::nullopt);
    bool mayUseGlobalEvents() const;
    void pressModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys);
    void releaseModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys);
    Task<> sleepUntil(std::int64_t deadline);
    Task<> delay(std::int64_t milliseconds);
    void setCurrentShape(const TaskContext& context, CursorShape shape, const std::string& source);
    void refreshShape(const TaskContext& context, const CursorPoint& point);
    void finishHybridDragIfReleased(const TaskContext& context);
    void releaseOne(const TaskContext& context, const RecordingCore::PairedInput& input);
    std::uint64_t flags() const { return VirtualKeys::eventFlags(modifiers_); }

    // The posting core and the receivers.
    void send(const TaskContext& context, SyntheticEvent& event, std::optional<CursorPoint> pointer, bool cleanup);
    PointerReceiver receiver(const TaskContext& context, SyntheticEvent::Type type, const CursorPoint& point);
    KeyboardReceiver keyboardReceiver(const TaskContext& context, const SyntheticEvent& event);
    void post(const SyntheticEvent& event, const std::optional<PointerReceiver>& pointerReceiver,
              const std::optional<KeyboardReceiver>& keyboard);
    void bringToTop(const PointerReceiver& receiver, const CursorPoint& point);

    // Pointer verbs.
    Task<> path(const TaskContext& context, CursorPoint to, std::int64_t duration, std::optional<std::int64_t> dragging);
    Task<> follow(const TaskContext& context, const std::vector<RecordingCore::CursorSample>& samples,
                  std::optional<std::int64_t> dragging);
    Task<> clickBody(const TaskContext& context, CursorPoint point, std::int64_t button, std::int64_t count,
                     std::vector<ModifierKey> keys);
    Task<> grab(const TaskContext& context, CursorPoint point, bool right, const std::vector<ModifierKey>& keys);
    void releaseStagedButton(const TaskContext& context, bool cleanup);

    // Keyboard verbs.
    Task<> pressChords(const TaskContext& context, const std::vector<VirtualKeys::Chord>& chords, std::int64_t count,
                       const std::vector<RecordingCore::TutorialKeyTiming>& timings);
    Task<> typeText(const TaskContext& context, const std::string& text);
    void typingModifiers(const TaskContext& context, const std::vector<ModifierKey>& keys, bool down);
    Task<> waitForCharacter(std::int64_t due, std::int64_t& budget, bool& callbacksEnabled);
    std::optional<KeyboardLayout> currentLayout();

    VirtualInputTarget& target_;
    Record record_;
    Admission validateAdmission_;
    InputDevices devices_;
    std::optional<VirtualEventTransport> transport_;
    std::optional<std::string> focusLeaseID_;
    DispatchCallback willDispatch_;
    std::function<void()> afterCharacter_;
    RecordingCore::TutorialPacing pacing_;
    CursorPoint position_;
    CursorShape shape_ = CursorShape::arrow;
    std::string shapeSource_ = "fallback";
    std::optional<CursorShape> shapeHint_;
    RecordingCore::PairedInputLedger ownedInputs_;
    std::optional<std::string> cleanupFailure_;
    std::uint64_t modifiers_ = 0;
    std::int64_t group_ = 0;
    std::uint64_t emittedEventCount_ = 0;
    std::optional<std::int64_t> stagedButton_;
    std::vector<ModifierKey> stagedModifiers_;
    std::optional<PointerReceiver> pressedReceiver_;
    std::optional<std::uint32_t> lastReceiver_;
    std::optional<std::int32_t> lastKeyboardProcess_;
    std::map<std::int64_t, KeyboardReceiver> keyDownProcesses_;
    std::optional<std::string> pressingCharacter_;
    std::optional<std::string> lastKeyboardLayout_;
    // Typed characters no key of the layout types, each on a spare X key code for the text.
    std::map<std::string, std::uint8_t> spareKeys_;
    // The X key code of the third-level key (AltGr) of the layout being typed with.
    std::optional<std::uint8_t> levelThreeKey_;
};

} // namespace RecordingKit
