// Ending a take: the running action is asked to stop and waited for within a bounded grace,
// input is closed and the focus given back, the last scene finished, capture stopped, the
// take marked finished and its final manifest written; the locks go with the finished take.
#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/NativeDialogRecoveryTicket.h"

namespace RecordingKit {

using namespace RecordingCore;

namespace {

constexpr std::int64_t shutdownGraceMilliseconds = 30'000;

std::string joined(const std::vector<std::string>& texts) {
    std::string result;
    for (const std::string& text : texts)
        result += (result.empty() ? "" : "; ") + text;
    return result;
}

} // namespace

Task<RecordingManifest> NativeRecordingSession::stop() {
    if (phase() == RecordingPhase::finished) {
        RecordingManifest snapshot = manifestSnapshot(checkpoints_);
        store_->writeManifest(snapshot.json());
        manifest_ = std::move(snapshot);
        co_return manifest_;
    }
    if (administrativeOperation_ || (shutdownStarted_ && actionDrain_))
        throw RecordingError::busy();
    shutdownStarted_ = true;
    // Every exit from here on gives the locks back once the take is finished.
    struct ReleaseWhenFinished {
        NativeRecordingSession& session;
        ~ReleaseWhenFinished() {
            if (session.isFinished())
                session.releaseLocks();
        }
    } release{*this};

    if (cancelAction_)
        cancelAction_();
    // The local keeps the latch alive; the worker's call holds it by pointer only (GCC
    // destroys the captures of a lambda temporary in an awaited expression twice).
    const std::shared_ptr<CompletionLatch> drain = actionDrain_;
    if (drain) {
        CompletionLatch* latch = drain.get();
        const bool drained = co_await executor_->onWorker([latch] { return latch->wait(shutdownGraceMilliseconds); });
        if (!drained) {
            const std::string grace(shutdownGraceMessage);
            try {
                state_.interrupt(grace);
            } catch (const RecordingError&) {
            }
            try {
                frames_->pause();
            } catch (...) {
            }
            manifest_.lastError = grace;
            JournalEvent event("session.shutdown-pending", now());
            event.details = grace;
            journal(std::move(event));
            try {
                persist();
            } catch (const std::exception&) {
            }
            throw RecordingError::interrupted(grace);
        }
    }

    std::optional<std::string> closeFailure;
    bool heldInput = dragLease_.phase != DragLeasePhase::idle;
    if (virtualInput_) {
        closeFailure = co_await virtualInput_->close(TaskContext());
        heldInput = heldInput || virtualInput_->hasOwnedInput();
    }
    std::optional<std::string> ticketFailure;
    if (!closeFailure && !(virtualInput_ && virtualInput_->hasOwnedInput())) {
        try {
            NativeDialogRecoveryTicket::clear();
        } catch (const std::exception& error) {
            ticketFailure = error.what();
        }
    }
    std::vector<std::string> errors;
    const std::optional<std::string> focusFailure = backgroundFocus_->release(heldInput);
    if (options().background.focus == BackgroundFocusStrategy::window && !manifest_.interruptionEvent &&
        personFrontPID_ && CaptureTarget::isFrontmost(rootTarget_->desktop(), options().processID)) {
        const CaptureDesktop desktop = rootTarget_->desktop();
        if (desktop.windows)
            for (const auto& window : desktop.windows->windows())
                if (window.processID == *personFrontPID_ && window.viewable) {
                    desktop.windows->activate(window.number);
                    break;
                }
    }
    backgroundFocus_->releaseWindowFocus();
    const std::optional<std::string> cleanupFailure = closeFailure ? closeFailure : ticketFailure ? ticketFailure : focusFailure;
    if (monitor_) {
        monitor_->stop();
        monitor_.reset();
    }
    state_.beginFinish();
    manifest_.inputCleanupWarning =
        cleanupFailure ? std::optional<std::string>("Input cleanup failed: " + *cleanupFailure +
                                                    " The footage is not affected. Reload the page or click once in "
                                                    "the app off camera before the next take.")
                       : std::nullopt;
    try {
        frames_->finishScene();
    } catch (const std::exception& error) {
        errors.push_back(error.what());
    }
    stopVideoCapture();
    if (appAudio_) {
        const AppAudioCapture::Info info = appAudio_->stop();
        appAudio_.reset();
        AppAudioReport report;
        report.apps = info.apps;
        report.error = info.error;
        manifest_.appAudio = std::move(report);
    }
    frames_->configureMenuBar(nullptr, std::nullopt);
    frames_->setOpenMenus(std::nullopt);
    frames_->setBackdrop(nullptr);
    statusIndicator_.reset();
    if (physicalInputOverlay_)
        physicalInputOverlay_->close();
    state_.didFinish();
    finishErrors_ = errors;
    manifest_.lastError = errors.empty() ? std::nullopt : std::optional<std::string>(joined(errors));
    persist();
    co_return manifest_;
}

} // namespace RecordingKit
