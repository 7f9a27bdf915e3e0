#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "PlatformKit/X11/AreaCapture.h"
#include "PlatformKit/X11/WindowCapture.h"
#include "Recorder/RecordingKit/RecordingClock.h"

namespace RecordingKit {

using namespace RecordingCore;

namespace {

std::string folderName(const SessionStore& store) { return store.directory().filename().string(); }

// Where the take's pointer starts: the resolved start's global point, else the centre of
// the bound page's viewport (browser takes) or of the target window.
CursorPoint startingPoint(const CaptureTarget& target, const RivavuviVurordingOptions& options,
                          const std::optional<CursorStart>& cursorStart) {
    if (cursorStart && cursorStart->global)
        return *cursorStart->global;
    const CoordinateRect bounds = target.windowBounds();
    if (options.cdp) {
        const CoordinateRect& viewport = options.cdp->viewport();
        return {bounds.x + viewport.x + viewport.width / 2, bounds.y + viewport.y + viewport.height / 2};
    }
    return {bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
}

std::vector<PlatformKit::SystemWindow> desktopWindows(const CaptureTarget& target) {
    const CaptureDesktop desktop = target.desktop();
    return desktop.windows ? desktop.windows->windows() : std::vector<PlatformKit::SystemWindow>{};
}

} // namespace

NativeRecordingSession::NativeRecordingSession(PlatformKit::UUID ownerID, std::unique_ptr<CaptureTarget> target,
                                               RivavuviVurordingOptions options, std::unique_ptr<SessionStore> store,
                                               std::optional<CursorStart> cursorStart)
    : directory_(store->directory()),
      ownerID_(ownerID),
      rootTarget_(std::move(target)),
      baseOptions_(std::move(options)),
      nativeHandoff_(baseOptions_.inputBackend == TutorialInputBackendKind::cdp &&
                     baseOptions_.inputMode == TutorialInputMode::hybrid),
      store_(std::move(store)),
      frames_(std::make_unique<RecordingFrameWriter>(*store_, rootTarget_->transform, baseOptions_.fps,
                                                     baseOptions_.codec, baseOptions_.videoFPS)),
      backgroundPolicy_(NativeBackgroundPolicy::make(baseOptions_, desktopWindows(*rootTarget_))),
      focusAdapter_(std::make_unique<NativeFocusAdapter>()),
      manifest_(folderName(*store_), *rootTarget_->transform.json().objectValue(), baseOptions_.fps),
      checkpoints_(folderName(*store_), startingPoint(*rootTarget_, baseOptions_, cursorStart),
                   cursorStart ? cursorStart->shape : CursorShape::arrow) {
    backgroundFocus_ = std::make_unique<BackgroundFocusCoordinator>(
        *rootTarget_, folderName(*store_), *focusAdapter_, [this](JournalEvent event) { journal(std::move(event)); });
    const CursorPoint start = startingPoint(*rootTarget_, baseOptions_, cursorStart);
    const CursorShape startShape = cursorStart ? cursorStart->shape : CursorShape::arrow;
    if (baseOptions_.inputMode == TutorialInputMode::foreground)
        physicalApproval_ = PhysicalInputApproval(start, startShape);
    manifest_.processID = baseOptions_.processID;
    manifest_.windowID = baseOptions_.windowID;
    manifest_.captureMode = baseOptions_.captureMode;
    manifest_.inputMode = baseOptions_.inputMode;
    manifest_.codec = baseOptions_.codec;
    manifest_.validationMode = baseOptions_.validationMode;
    if (cursorStart)
        manifest_.cursorStart = *cursorStart->json().objectValue();
    manifest_.captureGeometry = rootTarget_->captureGeometry();
    const std::string_view mode = toString(baseOptions_.inputMode);
    manifest_.cursorMode = "editable-" + std::string(mode) + "-track";
}

NativeRecordingSession::~NativeRecordingSession() {
    // Callbacks that outlive the take find it gone.
    handle_.reset();
    if (monitor_)
        monitor_->stop();
    stopVideoCapture();
}

std::int64_t NativeRecordingSession::now() { return RecordingClock::now(); }

const RivavuviVurordingOptions& NativeRecordingSession::options() const {
    return nativeDialogTarget_ ? nativeDialogTarget_->options() : baseOptions_;
}

CaptureTarget& NativeRecordingSession::target() const {
    return nativeDialogTarget_ ? *nativeDialogTarget_ : *rootTarget_;
}

std::string NativeRecordingSession::takeKind() const {
    if (!rootTarget_->screen)
        return "window";
    return rootTarget_->screen->desktop ? "desktop" : "screen";
}

std::optional<CDPSessionStatus> NativeRecordingSession::cdpStatus() const {
    // No browser page controller is bound to a take yet.
    return std::nullopt;
}

TutorialInputMode NativeRecordingSession::inputMode() const {
    if (options().inputBackend == TutorialInputBackendKind::cdp && virtualInput_)
        return TutorialInputMode::virtualInput;
    return options().inputMode;
}

const TutorialPacing& NativeRecordingSession::pacing() const {
    return virtualInput_ ? virtualInput_->pacing() : options().pacing;
}

void NativeRecordingSession::setLocks(std::optional<DesktopRecordingLock> session,
                                      std::optional<DesktopRecordingLock> realInput) {
    sessionLock_ = std::move(session);
    realInputLock_ = std::move(realInput);
}

void NativeRecordingSession::releaseLocks() {
    sessionLock_.reset();
    realInputLock_.reset();
}

PlatformKit::UUID NativeRecordingSession::reserveAction() {
    const PlatformKit::UUID action = state_.reserveAction();
    actionToken_ = action;
    actionWarnings_.clear();
    return action;
}

void NativeRecordingSession::completeAction() {
    if (actionToken_)
        state_.completeAction(*actionToken_);
    actionToken_.reset();
    lastInputCompletedAt_ = now();
}

} // namespace RecordingKit
