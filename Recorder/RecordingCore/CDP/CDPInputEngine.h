#pragma once
// The object that drives one bound browser page of a browser take over the debugging
// protocol. It checks that the page it talks to is still exactly the page that was
// discovered and filmed, maps window points to the page's CSS pixels, sends paced input as
// protocol commands, journals every input it hands to the page, follows the page loads and
// tabs its input starts, and undoes every page-side setting it made when the take ends.
//
// Everything runs on the recorder's executor and the engine holds no lock: its operations
// interleave only at their co_awaits. Each concern lives in its own source file,
// CDPInputEngine+<Concern>.cpp; the object, readiness, metrics, journal lines and the
// input dispatch sequence are in CDPInputEngine.cpp.
#include "Recorder/RecordingCore/CDP/CDPBridgeDescriptor.h"
#include "Recorder/RecordingCore/CDP/CDPConfiguration.h"
#include "Recorder/RecordingCore/CDP/CDPDOMQuery.h"
#include "Recorder/RecordingCore/CDP/CDPDateField.h"
#include "Recorder/RecordingCore/CDP/CDPKeys.h"
#include "Recorder/RecordingCore/CDP/CDPLocatedElement.h"
#include "Recorder/RecordingCore/CDP/CDPPageChange.h"
#include "Recorder/RecordingCore/CDP/CDPPageControl.h"
#include "Recorder/RecordingCore/CDP/CDPPageElements.h"
#include "Recorder/RecordingCore/CDP/CDPPageScroll.h"
#include "Recorder/RecordingCore/CDP/CDPPasteField.h"
#include "Recorder/RecordingCore/CDP/CDPPointDescription.h"
#include "Recorder/RecordingCore/CDP/CDPSelectField.h"
#include "Recorder/RecordingCore/CDP/CDPSessionStatus.h"
#include "Recorder/RecordingCore/CDP/CDPTabConnector.h"
#include "Recorder/RecordingCore/CDP/CDPTargetList.h"
#include "Recorder/RecordingCore/CDP/CDPTransport.h"
#include "Recorder/RecordingCore/CDP/CDPTypedText.h"
#include "Recorder/RecordingCore/CDP/CDPViewportMapping.h"
#include "Recorder/RecordingCore/CDP/CDPZoomPreview.h"
#include "Recorder/RecordingCore/CaretSampling.h"
#include "Recorder/RecordingCore/CursorGeometry.h"
#include "Recorder/RecordingCore/CursorPath.h"
#include "Recorder/RecordingCore/ScrollMotion.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/PageNotices.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/TutorialPacing.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace RecordingCore {

// Which gate a page read passes at each of its check points: the action gate of input
// that resolves its target first, or the read-only gate of inspections.
enum class CDPReadAdmission { action, readOnly };

class CDPInputEngine {
public:
    // The capture-target check run before every page action; throws when the filmed window
    // no longer qualifies for input.
    using Validate = std::function<void()>;
    // Appends one line to the take's journal.
    using Record = std::function<void(const JournalEvent&)>;
    // Waits whole milliseconds; TaskCancelled when the task is cancelled.
    using Sleep = std::function<Task<void>(std::int64_t)>;
    // The take's source clock, in nanoseconds.
    using Now = std::function<std::int64_t()>;
    // Run before every command that changes the page; its failure refuses the command.
    using BeforeMutation = std::function<void()>;
    using WillDispatch = std::function<void(const std::string& kind)>;
    using CaretSampled = std::function<void(const CoordinateRect&, std::int64_t nanoseconds)>;
    // Confirms that the filmed window shows the page whose PNG is given.
    using ConfirmShown = std::function<Task<void>(std::vector<std::uint8_t> png)>;
    // How far the filmed window's picture is from the page's PNG.
    using PictureDistance = std::function<Task<double>(std::vector<std::uint8_t> png)>;

    static constexpr std::int64_t defaultPageLoadTimeoutMilliseconds = 15000;
    // Closes most messages that end a take's input on a tab change.
    static constexpr std::string_view stopSentenceText =
        "Input stops for this take; the footage so far is kept. Stop the take (it can be imported).";
    static constexpr std::size_t maximumScreenshotBytes = 24'000'000;
    // The page script that reads the window's size, zoom, visual viewport, address, ready
    // state and scroll position; the capture target measures the viewport with it too.
    static const std::string metricsExpression;

    // Sends nothing. The engine owns the transport.
    CDPInputEngine(CDPConfiguration configuration, std::unique_ptr<CDPTransport> transport, double windowX, double windowY,
                   TutorialPacing pacing, Validate validate, Record record, Now now, BeforeMutation beforeMutation,
                   Sleep sleep);
    CDPInputEngine(const CDPInputEngine&) = delete;
    CDPInputEngine& operator=(const CDPInputEngine&) = delete;

    // ---- Binding and releasing the page (CDPInputEngine+Binding.cpp) ----
    // Binds the page once, before any action; a failed opening records its failure,
    // closes the engine and rethrows.
    Task<void> open();
    // Releases held input, undoes the page settings, removes bindings and the page guard and
    // closes the transport: the first clean-up problem, else the failure, else none. Never fails.
    Task<std::optional<std::string>> close();

    // ---- Readiness, metrics and the journal (CDPInputEngine.cpp) ----
    // The gate of every page action; cleanup input skips the page-change and capture checks.
    Task<void> requireReady(bool cleanup);
    // Whether a global point lies inside the bound viewport (its CSS point), sending nothing.
    CursorPoint preflightPoint(const CursorPoint& point) const;
    // Readiness and a fresh metrics check before an action.
    Task<void> prepareAction();
    // The page-metrics object of a transport (the engine's own when none is given).
    Task<CDPJSON> metrics(CDPTransport* on = nullptr);
    // Compares a metrics object with the binding; throws RecordingError interrupted.
    void validateMetrics(const CDPJSON& metrics) const;
    // Writes one journal line.
    void emit(const std::string& kind, std::optional<std::int64_t> button = std::nullopt,
              std::optional<std::string> details = std::nullopt);
    // The page's own picture as PNG bytes.
    Task<std::vector<std::uint8_t>> screenshot();
    void snapshot();
    void setShape(std::optional<CursorShape> shape);
    void restoreCheckpointCursor(const CursorPoint& point, CursorShape shape);

    // ---- Event drain and status (CDPInputEngine+Events.cpp) ----
    // Drains and handles the pending protocol events; throws interrupted with the failure
    // when one is recorded.
    void checkEvents();
    CDPSessionStatus status() const;

    // ---- Page guard (CDPInputEngine+LinkGuard.cpp) ----
    Task<void> installLinkGuard(CDPTransport& on);
    Task<void> removeLinkGuard(CDPTransport& from);

    // ---- Release of owned input (CDPInputEngine+Release.cpp) ----
    // One mouse event through the dispatch sequence.
    Task<void> mouse(std::string type, CursorPoint point, std::optional<std::int64_t> button, std::int64_t count,
                     bool cleanup);
    // One key event through the dispatch sequence, without the keyboard check that a
    // key-down of new input passes first (key() does that, then calls this).
    Task<void> keyEvent(CDPKey key, bool down, std::vector<std::string> commands,
                        std::optional<std::int64_t> overrideMask, bool cleanup);
    // Releases every button and key the engine holds: none when all was released, else the
    // clean-up failure. Never fails.
    Task<std::optional<std::string>> releaseOwnedInputs();

    // ---- Tabs (CDPInputEngine+Tabs.cpp, the move in CDPInputEngine+TabMove.cpp) ----
    // Notes the page targets open before the next input.
    Task<void> noteOpenTabs();
    // Records the page's request for a new tab (the address may be empty).
    void noteNewTab(const std::string& to);
    // Moves the take onto the new tab the last input opened; none when nothing is pending.
    Task<std::optional<CDPPageChange>> followNewTab();
    // Goes back to the tab the take came from, leaving the current tab open or closing it.
    Task<CDPPageChange> leaveTab(bool close);
    // After input: when the tab the take is on has gone, moves back to the tab it came from.
    Task<std::optional<CDPPageChange>> returnFromClosedTab();

    // ---- Locating, describing and listing page elements (CDPInputEngine+Locate.cpp) ----
    // The element a query names, as the page reports it; usability is judged by the caller.
    Task<CDPLocatedElement> locate(CDPDOMQuery query, CDPReadAdmission admission);
    // What lies under a point of the page, in CSS pixels.
    Task<CDPPointDescription> describe(CursorPoint css, CDPReadAdmission admission);
    // The page's actionable control ids that begin with the prefix (empty for all).
    Task<CDPTargetList> targets(std::string prefix, CDPReadAdmission admission);
    // The admission check of a read-only page inspection; throws RecordingError interrupted.
    Task<void> requireReadOnlyConnection();
    // Runs the locate script with the argument, passing the admission's gate before, between
    // and after its steps; the script's answer object.
    Task<CDPJSON> evaluateLocate(CDPJSON argument, CDPReadAdmission admission);
    // A value as a literal inside a page script: JSON with sorted keys, at most 4,096 bytes,
    // U+2028 and U+2029 escaped. Throws RecordingError invalid "DOM query is too large.".
    static std::string argumentLiteral(const CDPJSON& value);
    // The whole evaluation expression of the locate script with its argument.
    static std::string locateExpression(const CDPJSON& argument);
    // The argument with the configured target attribute added.
    CDPJSON withAttribute(CDPJSON argument) const;

    // ---- Following page loads after input (CDPInputEngine+PageLoads.cpp) ----
    // Waits a grace for a change that the last input started, follows a closed or new tab,
    // waits for a started load and adopts the new document, or notes a stall.
    Task<std::optional<CDPPageChange>> followPageLoad(std::int64_t graceMilliseconds);
    // The change followed since the last call, handed over once.
    std::optional<CDPPageChange> takePageChange() { return std::exchange(followedPageChange_, std::nullopt); }
    // The stall note since the last call, handed over once.
    std::optional<std::string> takePageLoadNote() { return std::exchange(pageLoadNote_, std::nullopt); }
    bool pageLoadPending() const { return pageLoad_.has_value(); }
    // Drains events, then requires an open, connected engine without a failure.
    void requireFollowConnection();

    // ---- Page scroll position (CDPInputEngine+PageScroll.cpp) ----
    Task<std::optional<CDPPageScroll>> pageScroll();

    // ---- Zoom preview (CDPInputEngine+ZoomPreview.cpp) ----
    // The page at other zooms (1 is 100 %), emulated by the viewport size and device scale,
    // and put back; needs only a connection to the page.
    static Task<CDPZoomPreview> zoomPreview(CDPTransport& transport, std::vector<double> zooms, std::string expectedURL,
                                            std::optional<double> backing, Sleep settle);
    static Task<CDPJSON> documentMetrics(CDPTransport& transport, std::string expectedURL);
    static std::vector<double> checkedZooms(std::vector<double> zooms);

    // ---- Fixed texts of page changes (CDPInputEngine+PageChangeTexts.cpp) ----
    static std::string pageLoadedDetails(const CDPPageChange& change);
    static std::string loadedDuringDragMessage(const std::string& to);
    static std::string newTabMessage(const std::string& to);
    static std::string zoomChangedMessage(const std::string& to, std::optional<double> now, std::optional<double> take);

    // ---- Timed input, single events and paced waits (CDPInputEngine+Senders.cpp) ----
    // One timed input command through the dispatch sequence, sent as a task of its own
    // with a limit of lastingMilliseconds + 5000.
    Task<CDPJSON> sendInput(std::string method, JSONObject params, std::string kind, std::optional<std::int64_t> button,
                            bool cleanup, std::int64_t lastingMilliseconds, std::function<void()> onHandoff,
                            std::function<void()> onSent, std::function<void()> onAcknowledged);
    // One key event; a key-down of new input first passes the keyboard check.
    Task<void> key(CDPKey key, bool down, std::vector<std::string> commands, std::optional<std::int64_t> overrideMask,
                   bool cleanup);
    // One HTML5 drag event carrying the intercepted drag data.
    Task<void> dragEvent(std::string type, CursorPoint point, bool cleanup);
    // Presses modifier keys in order.
    Task<void> pressModifiers(std::vector<CDPKey> keys);
    // Waits in slices of at most 50 ms, checking readiness and (every 250 ms) the viewport.
    Task<void> dwell(std::int64_t milliseconds);
    // The viewport check, at most once per 250 ms.
    Task<void> checkMetadata();

    // ---- Pointer moves, hovers and clicks (CDPInputEngine+Pointer.cpp) ----
    Task<void> move(CursorPoint to, std::optional<std::int64_t> requestedMilliseconds = std::nullopt);
    Task<void> hover(std::vector<CursorSample> samples);
    Task<void> click(CursorPoint at, std::int64_t button, std::int64_t count, std::vector<std::string> modifierNames,
                     std::optional<std::int64_t> preClickDelay);
    // Sends the samples on the path's own clock, skipping late ones.
    Task<void> follow(std::vector<CursorSample> samples);

    // ---- Wheel scrolling (CDPInputEngine+Wheel.cpp) ----
    // Posts one real wheel event; calls the hand-off first; throws when posting failed.
    using WheelPost = std::function<void(const std::function<void()>& handoff)>;
    Task<void> scroll(std::string direction, std::int64_t ticks, std::optional<std::int64_t> durationMilliseconds);
    Task<void> scroll(std::string direction, ScrollDistance distance, std::optional<std::int64_t> durationMilliseconds);
    Task<ScrollMotion> beginWheelScroll(std::string direction, std::int64_t ticks,
                                        std::optional<std::int64_t> durationMilliseconds);
    Task<ScrollMotion> beginWheelScroll(std::string direction, ScrollDistance distance,
                                        std::optional<std::int64_t> durationMilliseconds);
    Task<void> wheelEvent(bool closing, WheelPost post);
    void endWheelScroll();

    // ---- Held drags (CDPInputEngine+Drag.cpp) ----
    Task<void> beginHeldDrag(CursorPoint from, bool right, std::vector<std::string> modifierNames);
    Task<void> moveHeldDrag(CursorPoint to, std::optional<std::int64_t> requestedMilliseconds);
    Task<void> dropHeldDrag();
    Task<void> requestEscapeCancellation();
    Task<void> releaseVerifiedCancelledDrag();
    // Forgets the owned input of a page whose browser has exited; sends nothing.
    void retireExitedReceiver();

    // ---- Focused element and keyboard check (CDPInputEngine+Focus.cpp) ----
    // The keyboard path of the focused, unprotected, readable target (editable when asked;
    // the same field as before when a path is expected). Throws RecordingError interrupted.
    Task<std::string> checkKeyboard(bool requireEditable, std::optional<std::string> expectedPath);
    // The focused element, or none when nothing visible is focused.
    Task<std::optional<CDPFocusedElement>> focusedElement();
    // The focused-element read with its argument object ({} or {"attribute": name}).
    static std::string focusExpression(const CDPJSON& argument);

    // ---- Caret sampling (CDPInputEngine+Caret.cpp) ----
    // Reads the caret when the budget leaves time before the next key and tells the caret
    // hook; never fails.
    Task<void> sampleCaret(CaretReadBudget& budget, std::optional<std::int64_t> due);
    // The caret in global points, or none.
    Task<std::optional<CoordinateRect>> caretRect();

    // ---- Date and time fields (CDPInputEngine+DateField.cpp) ----
    struct DateFieldObject {
        std::string objectID; // a page object the caller releases
        CDPDateField::Kind kind;
    };
    // The focused date, time or date-and-time input, or none.
    Task<std::optional<DateFieldObject>> focusedDateField();
    // The field's segments as the accessibility tree describes them, in the field's order.
    Task<std::vector<CDPDateField::RawPart>> dateFieldParts(std::string objectID);
    // Types the text segment by segment and checks the field's value afterwards.
    Task<void> typeDate(std::string text, std::string objectID, CDPDateField::Kind kind);
    // Releases a page object; its outcome is not needed.
    Task<void> releaseObject(std::string objectID);

    // ---- Select fields and popup-list keys (CDPInputEngine+SelectField.cpp) ----
    Task<std::optional<CDPSelectField::Reading>> focusedSelect();
    Task<void> typeSelect(std::string text, std::vector<CDPSelectField::Option> options);
    // Moves to a popup-list item and journals a click between the caller's two steps.
    Task<void> menuClick(CursorPoint at, std::function<Task<void>()> highlight, std::function<Task<void>()> choose);
    void noteMenuKey(const std::string& keyName, bool down);
    Task<void> pause(std::int64_t milliseconds);

    // ---- Paste check and whole-field selection (CDPInputEngine+PasteField.cpp) ----
    Task<std::optional<CDPPasteField>> pasteField();
    Task<bool> selectWholeField();

    // ---- Typed-text confirmation (CDPInputEngine+TypedText.cpp) ----
    // Checks that the field holds a typed text, typing a missing rest once more at half
    // speed when the caret stands right after the part that arrived.
    Task<void> confirmTyped(std::string text);
    // The last of up to four readings, 150 ms apart while the text is still missing.
    Task<std::optional<CDPTypedText>> typedTextSettled(std::string text);
    Task<std::optional<CDPTypedText>> typedText(std::string text);
    // Throws RecordingError invalid "DOM query is too large." for a text whose JSON form
    // is over 4096 bytes.
    static std::string typedTextExpression(const std::string& text);

    // ---- Typing text into the focused field (CDPInputEngine+Type.cpp) ----
    Task<void> type(std::string text, bool clear, bool append);

    // ---- Page controls (CDPInputEngine+Controls.cpp) ----
    Task<CDPPageControls> pageControls(CDPReadAdmission admission);

    // ---- Native dialog hand-over and page notices (CDPInputEngine+NativeDialog.cpp) ----
    // Hands page input over to a native dialog: the page settings are disarmed on the same
    // connection and page actions are refused until the return.
    Task<void> suspendForNativeDialog();
    // The connection check used throughout the hand-over.
    Task<void> requireHandoffConnection();
    // A PNG of the page while input is handed over, to pair the filmed window with it.
    Task<std::vector<std::uint8_t>> nativeReturnScreenshot();
    // Takes page input back; the next action reads the viewport again.
    Task<void> resumeAfterNativeDialog();
    // The notices the page shows, in global points; none when the page cannot be read.
    Task<std::optional<std::vector<PageNotice>>> pageNotices();

    // ---- Key chords and characters (CDPInputEngine+Keys.cpp) ----
    Task<void> press(std::vector<std::string> chords, std::int64_t count, std::optional<std::int64_t> delayMilliseconds,
                     std::optional<std::int64_t> holdMilliseconds);
    // sentAll becomes true once the last character was acknowledged.
    Task<void> insertCharacters(std::string text, std::string keyboardPath, bool slower, bool& sentAll);

    // ---- Derived state ----
    std::optional<double> devicePixelRatio() const { return initialDevicePixelRatio_; }
    bool hasOwnedInput() const { return mouseButton_.has_value() || !keys_.empty() || cleanupFailure_.has_value(); }
    bool hasStagedButton() const { return staged_ && mouseButton_.has_value(); }
    bool setupEffectsPossible() const { return focusSetupAttempted_ || dragSetupAttempted_; }
    bool followsNewTabs() const { return configuration_.followNewTabs() && tabs_.has_value(); }
    bool newTabPending() const { return newTab_.has_value(); }
    bool canLeaveTab() const { return followsNewTabs() && !tabTrail_.empty(); }
    bool tabChangeFollowed() const { return followedPageChange_ && followedPageChange_->tab; }
    bool pageMoved() const { return pageLoad_.has_value() || newTab_.has_value() || tabGone_; }

    // ---- Plain getters ----
    const CDPConfiguration& configuration() const { return configuration_; }
    CDPTransport& transport() { return *transport_; }
    const CursorPoint& position() const { return position_; }
    const std::optional<CDPViewportMapping>& mapping() const { return mapping_; }
    CursorShape shape() const { return shape_; }
    std::uint64_t emittedEventCount() const { return emittedEventCount_; }
    std::uint64_t acknowledgedCommands() const { return acknowledgedCommands_; }
    const std::optional<std::string>& failure() const { return failure_; }
    const std::optional<std::string>& cleanupFailure() const { return cleanupFailure_; }
    bool focusEmulationAcknowledged() const { return focusEmulationAcknowledged_; }
    const std::string& boundURL() const { return boundURL_; }
    std::int64_t pageLoads() const { return pageLoads_; }
    const std::string& targetID() const { return targetID_; }
    std::int64_t tabChanges() const { return tabChanges_; }
    bool suspendedForNativeDialog() const { return suspendedForNativeDialog_; }
    CDPAppEventsState appEvents() const { return appEvents_; }
    const std::optional<std::string>& appEventsFailure() const { return appEventsFailure_; }
    const std::optional<CDPBridgeDescriptor>& bridge() const { return bridge_; }
    bool opened() const { return opened_; }
    const std::optional<CDPPendingPageLoad>& pageLoad() const { return pageLoad_; }
    const std::optional<CDPPendingNewTab>& newTab() const { return newTab_; }
    bool tabGone() const { return tabGone_; }
    const std::vector<CDPTabPlace>& tabTrail() const { return tabTrail_; }
    const std::set<std::string>& knownTabs() const { return knownTabs_; }
    const std::optional<std::int64_t>& mouseButton() const { return mouseButton_; }
    const std::vector<CDPKey>& keys() const { return keys_; }
    std::int64_t modifierMask() const { return modifierMask_; }
    const std::optional<CDPJSON>& dragData() const { return dragData_; }
    std::uint64_t sequence() const { return sequence_; }

    // ---- Getters and setters ----
    const TutorialPacing& pacing() const { return pacing_; }
    void setPacing(TutorialPacing pacing) { pacing_ = std::move(pacing); }
    void setWillDispatch(WillDispatch hook) { willDispatch_ = std::move(hook); }
    void setCaretSampled(CaretSampled hook) { caretSampled_ = std::move(hook); }
    std::int64_t pageLoadTimeoutMilliseconds() const { return pageLoadTimeoutMilliseconds_; }
    void setPageLoadTimeoutMilliseconds(std::int64_t milliseconds) { pageLoadTimeoutMilliseconds_ = milliseconds; }
    const std::optional<CDPTabConnector>& tabs() const { return tabs_; }
    void setTabs(std::optional<CDPTabConnector> tabs) { tabs_ = std::move(tabs); }
    void setConfirmShown(ConfirmShown hook) { confirmShown_ = std::move(hook); }
    void setPictureDistance(PictureDistance hook) { pictureDistance_ = std::move(hook); }

private:
    // The input dispatch sequence of one command: readiness, the mutation check, the
    // dispatch hook, the hand-off, the journal lines, the command itself, the acknowledgement
    // and the event drain. A send failure records the failure; a lost clean-up records
    // cleanupFailure. A timeout of its own (lastingMilliseconds + 5000) when given.
    // Coroutine arguments are taken by value: a caller's temporaries end before the await.
    Task<CDPJSON> dispatchInput(std::string method, JSONObject params, std::string kind,
                                std::optional<std::int64_t> button, bool cleanup, std::function<void()> onHandoff,
                                std::function<void()> onSent, std::function<void()> onAcknowledged,
                                std::optional<std::int64_t> timeoutMilliseconds = std::nullopt);
    // One "Runtime.evaluate" of a page script by value (silent, no promise) with its own
    // page time limit, between two readiness checks.
    Task<CDPJSON> evaluateInPage(std::string expression, std::int64_t timeoutMilliseconds, bool userGesture = false);
    // The value of a page read's reply; none when the script threw.
    static std::optional<CDPJSON> pageValue(const CDPJSON& reply);
    // The checks of a scroll request on both routes, then a fresh viewport check; gives
    // the motion and the pointer in CSS pixels.
    Task<std::pair<ScrollMotion, CursorPoint>> checkScroll(std::string direction, ScrollDistance distance,
                                                           std::optional<std::int64_t> durationMilliseconds);
    // The parameters of a "Runtime.evaluate" page read: silent, no user gesture unless
    // asked, no promise, the page time limit given, by value unless asked otherwise.
    static JSONObject pageRead(std::string expression, std::int64_t timeoutMilliseconds, bool userGesture = false,
                               bool byValue = true);
    // The gate of a page read: the action's readiness or the read-only inspection's.
    Task<void> admit(CDPReadAdmission admission);
    // The PNG or other bytes of a screenshot reply; none when missing, over the size
    // bound, not Base64 or empty.
    static std::optional<std::vector<std::uint8_t>> screenshotBytes(const CDPJSON& reply);
    // Runs steps; a failure also becomes the engine's failure, after the prefix.
    Task<void> recordingFailure(std::string prefix, std::function<Task<void>()> steps);
    // Follows a pending or running page load before the return from a native dialog.
    Task<void> followLoadBeforeReturn();
    // Turns a page setting of the engine on or off, after the mutation check.
    Task<void> setPageSetting(std::string method, bool enabled);
    // Sets cleanupFailure when input the engine owns may remain after a failure, else clears it.
    void noteCleanupAfterFailure();
    // " (" + the shown address + ")", or nothing for an empty address.
    static std::string place(const std::string& address);
    // Turns on focus emulation and drag interception as the configuration asks, each after
    // the mutation check (and a cancellation check when asked); whether focus emulation was
    // turned on.
    Task<bool> enablePageSettings(CDPTransport& on, bool checkingCancellation);
    // The page's bridge; a failed read while the connection holds gives an absent bridge
    // with the problem.
    static Task<CDPBridgeDescriptor> readBridge(CDPTransport& on);
    // Sends a command whose failure changes nothing (cancellation still ends the caller).
    static Task<void> sendBestEffort(CDPTransport& transport, std::string method, JSONObject params);
    static std::string stopSentence() { return std::string(stopSentenceText); }
    static std::string openedDuringDragMessage(const std::string& to);
    Task<CDPTarget> findNewTab(CDPPendingNewTab request, std::int64_t started);
    Task<void> waitUntilClosed(std::string targetID, std::string address, std::int64_t started);
    // The tab move: a new connection to the target, its page settled, checked and set up
    // like the bound page, the old tab retired, then the engine switched over in one step.
    Task<CDPPageChange> move(CDPTarget target, std::string from, std::optional<std::string> awaited,
                             CDPTabChange kind, std::int64_t started);
    void requireNewPage(CDPTransport& transport, std::vector<CDPEvent>& events, const std::string& address);
    Task<bool> shows(CDPTransport& transport, std::vector<CDPEvent>& events, std::string address,
                     CDPTransport* ratherThan);
    static Task<std::optional<double>> windowID(CDPTransport& on);
    static Task<std::vector<std::uint8_t>> picture(CDPTransport& of);
    static std::vector<CDPEvent> eventsAfter(const std::string& loader, const std::string& frameID,
                                             const std::vector<CDPEvent>& events);
    static std::string newWindowMessage(const std::string& to);
    static std::string notShownMessage(const std::string& to);
    // Adopts the pending load's document: the same main frame with the announced loader,
    // the take's pixel ratio and viewport, the page settings again. Sets failure when it cannot.
    Task<CDPPageChange> adoptPageLoad(bool loaded, std::int64_t started);
    // The followed-connection test of requireFollowConnection without its event drain.
    void requireFollowState() const;
    // Whether a metrics object shows the take's viewport (size, no pinch zoom, no offset);
    // a missing scale counts as 1 and missing offsets as 0.
    bool fillsViewport(const CDPJSON& metrics) const;
    // Sets failure to the page's viewport message for the address and returns it as the error.
    RecordingError viewportChanged(const std::string& address);
    // Folds a change into followedPageChange and journals it.
    void recordPageChange(const CDPPageChange& change);
    // The still-loading note, naming the page-load limit in whole seconds.
    std::string stillLoadingNote(const std::string& subject) const;

    // Fields, in the order of the engine's record.
    const CDPConfiguration configuration_;
    std::unique_ptr<CDPTransport> transport_;
    const double windowX_;
    const double windowY_;
    const Validate validate_;
    const Record record_;
    const Sleep sleep_;
    const Now now_;
    const BeforeMutation beforeMutation_;
    TutorialPacing pacing_;
    WillDispatch willDispatch_;
    CaretSampled caretSampled_;
    CursorPoint position_;
    std::optional<double> initialDevicePixelRatio_;
    std::optional<CDPViewportMapping> mapping_;
    CursorShape shape_ = CursorShape::arrow;
    std::uint64_t emittedEventCount_ = 0;
    std::uint64_t acknowledgedCommands_ = 0;
    std::optional<std::string> failure_;
    std::optional<std::string> cleanupFailure_;
    bool focusEmulationAcknowledged_ = false;
    bool focusSetupAttempted_ = false;
    bool dragSetupAttempted_ = false;
    std::optional<std::string> mainFrameID_;
    std::optional<std::string> loaderID_;
    std::string boundURL_;
    std::optional<CDPPendingPageLoad> pageLoad_;
    bool mainFrameLoading_ = false;
    std::int64_t pageLoads_ = 0;
    std::optional<CDPPageChange> followedPageChange_;
    std::optional<std::string> pageLoadNote_;
    std::int64_t pageLoadTimeoutMilliseconds_ = defaultPageLoadTimeoutMilliseconds;
    std::optional<CDPTabConnector> tabs_;
    ConfirmShown confirmShown_;
    PictureDistance pictureDistance_;
    std::string targetID_;
    std::optional<CDPPendingNewTab> newTab_;
    bool tabGone_ = false;
    std::vector<CDPTabPlace> tabTrail_;
    std::set<std::string> knownTabs_;
    std::int64_t tabChanges_ = 0;
    std::vector<CDPEvent> heldEvents_;
    bool dropping_ = false;
    bool suspendedForNativeDialog_ = false;
    CDPAppEventsState appEvents_ = CDPAppEventsState::off;
    std::optional<std::string> appEventsFailure_;
    std::vector<std::string> installedBindings_;
    std::map<const CDPTransport*, std::string> linkGuardScripts_;
    std::optional<CDPBridgeDescriptor> bridge_;
    bool opened_ = false;
    std::optional<std::int64_t> mouseButton_;
    bool staged_ = false;
    std::vector<CDPKey> keys_;
    std::int64_t modifierMask_ = 0;
    std::optional<CDPJSON> dragData_;
    bool dragEntered_ = false;
    bool cancelRequested_ = false;
    std::int64_t wheelEvents_ = 0;
    std::optional<CursorShape> shapeHint_;
    std::uint64_t sequence_ = 0;
    std::int64_t lastMetadataCheck_ = 0;
};

} // namespace RecordingCore
