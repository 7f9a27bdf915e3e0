// Opening a take end to end, with its complete rollback.
#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/BackgroundFocusRecoveryTicket.h"
#include "Recorder/RecordingKit/CDPRecoveryTicket.h"
#include "Recorder/RecordingKit/DragRecoveryTicket.h"
#include "Recorder/RecordingKit/ElectronAccessibility.h"
#include "Recorder/RecordingKit/FilterStill.h"
#include "Recorder/RecordingKit/NativeDialogRecoveryTicket.h"
#include "Recorder/RecordingKit/VirtualInputController.h"

#include <charconv>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

// The shortest decimal that reads back to the same value, with at least one fractional digit.
std::string coordinate(double value) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

Task<std::unique_ptr<NativeRecordingSession>> NativeRecordingSession::open(
    RecorderExecutor& executor, CaptureDesktop desktop, PlatformKit::UUID ownerID, RivavuviVurordingOptions options,
    std::optional<BackgroundRoutingReport> routing, std::optional<std::uint32_t> adoptedFocusWindow) {
    // Steps before the session exists: a failure drops the locks already taken.
    const std::filesystem::path lockFolder = DesktopRecordingLock::defaultDirectory();
    std::optional<DesktopRecordingLock> sessionLock;
    try {
        sessionLock = DesktopRecordingLock::acquire(lockFolder, DesktopRecordingLock::takeLockName);
    } catch (const RecordingError& error) {
        if (error.kind() == RecordingError::Kind::busy)
            throw RecordingError::invalid(DesktopRecordingLock::busyMessage(lockFolder, std::chrono::system_clock::now()));
        throw;
    }
    std::optional<DesktopRecordingLock> realInputLock;
    if (options.inputMode == TutorialInputMode::foreground)
        realInputLock = DesktopRecordingLock::acquireRealInput(RecorderFolders::mac());
    NativeDialogRecoveryTicket::recover(false);
    CDPRecoveryTicket::recover(false);
    DragRecoveryTicket::recover(false);
    BackgroundFocusRecoveryTicket::recover(false);
    if (options.inputBackend == TutorialInputBackendKind::cdp)
        throw RecordingError::invalid("Browser takes cannot be opened by this recorder yet. Record the browser "
                                      "window with input_backend=native.");
    std::unique_ptr<CaptureTarget> target = CaptureTarget::resolve(desktop, options, true);
    std::optional<CursorStart> cursorStart;
    if (options.cursorStart)
        cursorStart = options.cursorStart->resolved(target->windowBounds());
    auto store = std::make_unique<SessionStore>(options.root);
    auto session = std::make_unique<NativeRecordingSession>(ownerID, std::move(target), options, std::move(store),
                                                            cursorStart);
    session->executor_ = &executor;
    session->setLocks(std::move(sessionLock), std::move(realInputLock));
    session->manifest_.backgroundRouting = std::move(routing);

    // From here on a failure rolls the whole take back.
    std::exception_ptr failure;
    std::string description;
    try {
        NativeRecordingSession* self = session.get();
        std::weak_ptr<NativeRecordingSession*> weak = session->handle_;
        session->virtualInput_ = VirtualInputController::make(
            *session->rootTarget_, [self](const JournalEvent& event) { self->journal(event); },
            [weak] {
                const auto alive = weak.lock();
                if (!alive)
                    throw RecordingError::notRecording();
                (*alive)->validateEventAdmission();
            });
        if (cursorStart && cursorStart->global && options.inputMode != TutorialInputMode::foreground) {
            try {
                session->virtualInput_->restoreCheckpointCursor(*cursorStart->global, cursorStart->shape);
            } catch (const std::exception& error) {
                throw RecordingError::invalid("cursor_start cannot be used: " + std::string(error.what()));
            }
            JournalEvent event("session.cursor-start", now());
            std::string details = cursorStart->source == CursorStart::Source::explicitPoint ? "explicit" : "previous";
            details += " window=(" + coordinate(cursorStart->window.x) + "," + coordinate(cursorStart->window.y) + ")";
            if (cursorStart->take)
                details += " take=" + *cursorStart->take;
            event.details = std::move(details);
            session->journal(std::move(event));
        }
        session->statusIndicator_ = std::make_shared<RecordingStatusIndicator>();
        session->state_.open();
        if (desktop.accessibility)
            ElectronAccessibility(*desktop.accessibility).enable(options.processID);
        session->rootTarget_->noteWindowsAtStart();
        if (adoptedFocusWindow)
            session->backgroundFocus_->setRecordsWindow(adoptedFocusWindow);
        co_await session->backgroundFocus_->holdWindowFocus();
        co_await session->startCapture();
        co_await checkCancellation();
        session->persist();
    } catch (const std::exception& error) {
        failure = std::current_exception();
        description = error.what();
    } catch (...) {
        failure = std::current_exception();
        description = "The take could not be opened.";
    }
    if (failure) {
        co_await session->rollBackOpening(description);
        std::rethrow_exception(failure);
    }
    // The start checkpoint's reference picture; a take without one stays open.
    try {
        session->writeStartPicture();
    } catch (const std::exception& error) {
        JournalEvent event("session.checkpoint-reference-unavailable", now());
        event.details = error.what();
        session->journal(std::move(event));
    }
    co_return session;
}

void NativeRecordingSession::writeStartPicture() {
    const CaptureTarget& root = *rootTarget_;
    const CaptureDesktop desktop = root.desktop();
    const auto windows = desktop.windows ? desktop.windows->windows() : std::vector<PlatformKit::SystemWindow>{};
    const PlatformKit::PixelPicture picture =
        filterStill(root.observationFilter, root.observationSourceRect, static_cast<int>(root.transform.pixelWidth),
                    static_cast<int>(root.transform.pixelHeight), windows);
    const std::string checkpointID = checkpoints_.current().id;
    RecordingCheckpoints updated = checkpoints_;
    updated.attachReferenceImage(checkpointID);
    store_->writeCheckpointImage(PlatformKit::encodePNG(picture), checkpointID);
    checkpoints_ = std::move(updated);
    checkpointRevision_ = inputRevision_;
    persist();
}

Task<> NativeRecordingSession::rollBackOpening(const std::string& failure) {
    handle_.reset();
    if (virtualInput_) {
        co_await virtualInput_->close(TaskContext());
        virtualInput_.reset();
    }
    backgroundFocus_->releaseWindowFocus();
    if (monitor_) {
        monitor_->stop();
        monitor_.reset();
    }
    stopVideoCapture();
    if (appAudio_) {
        appAudio_->stop();
        appAudio_.reset();
    }
    manifest_.lastError = failure;
    manifest_.phase = RecordingPhase::finished;
    try {
        store_->writeManifest(manifest_.json());
    } catch (const std::exception&) {
    }
    statusIndicator_.reset();
    releaseLocks();
}

void NativeRecordingSession::validateEventAdmission() {
    validateAdmission(TaskContext(actionToken_ ? actionToken_->text() : std::string()));
    if (!inputMonitoringHealthy())
        throw RecordingError::interrupted("Input monitoring is not healthy.");
    if (options().background.focus != BackgroundFocusStrategy::none) {
        if (!actionToken_)
            throw RecordingError::staleOperation();
        backgroundFocus_->sampleForeground();
        backgroundFocus_->validate(actionToken_->text(), dragLease_.id);
    }
}

} // namespace RecordingKit
