// Filming a take: the capture stream of the target handed to the frame writer, the
// recorded apps' sound, and the monitor of the person's own input with its decisions.
#include "Recorder/RecordingKit/NativeRecordingSession.h"

#include "PlatformKit/X11/AreaCapture.h"
#include "PlatformKit/X11/WindowCapture.h"
#include "Recorder/RecordingCore/CaptureModes.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/FilterStill.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using namespace RecordingCore;

namespace {

// Frames may come up to 5 % faster than the take's rate.
int captureRate(std::int64_t fps) {
    return static_cast<int>(std::clamp<double>(std::ceil(1.05 * static_cast<double>(fps)), 1, 120));
}

CaptureFrameStatus statusOf(PlatformKit::CapturedFrame::Status status) {
    using Status = PlatformKit::CapturedFrame::Status;
    switch (status) {
    case Status::complete:
        return CaptureFrameStatus::complete;
    case Status::idle:
        return CaptureFrameStatus::idle;
    case Status::blank:
        return CaptureFrameStatus::blank;
    default:
        return CaptureFrameStatus::stopped;
    }
}

} // namespace

void NativeRecordingSession::stopVideoCapture() {
    if (stream_)
        stream_->stop();
    if (areaStream_)
        areaStream_->stop();
    stream_.reset();
    areaStream_.reset();
}

Task<> NativeRecordingSession::startVideoCapture(CaptureTarget& target, bool nativeDialog) {
    stopVideoCapture();
    const CaptureStreamID id = ++streamID_;
    frames_->selectStream(id, target.transform, nativeDialog);
    RecordingFrameWriter* writer = frames_.get();
    const int rate = captureRate(baseOptions_.fps);
    const CaptureFilter& filter = target.filter;
    try {
        if (filter.kind == CaptureFilter::Kind::window && !target.sourceRect) {
            stream_ = std::make_unique<PlatformKit::WindowCapture>(
                filter.windowID, rate, [writer, id](PlatformKit::CapturedFrame frame) {
                    if (frame.status == PlatformKit::CapturedFrame::Status::failed) {
                        writer->streamStopped(id, frame.error);
                        return;
                    }
                    CaptureDelivery delivery;
                    delivery.status = statusOf(frame.status);
                    delivery.presentationTime = frame.presentationTime;
                    if (frame.status == PlatformKit::CapturedFrame::Status::complete)
                        delivery.picture = std::make_shared<const PlatformKit::PixelPicture>(std::move(frame.picture));
                    if (frame.dirtyRects) {
                        std::vector<CoordinateRect> rects;
                        for (const auto& rect : *frame.dirtyRects)
                            rects.push_back({rect.x, rect.y, rect.width, rect.height});
                        delivery.dirtyRects = std::move(rects);
                    }
                    writer->deliver(id, std::move(delivery));
                });
        } else {
            const CaptureDesktop desktop = target.desktop();
            const auto windows = desktop.windows ? desktop.windows->windows() : std::vector<PlatformKit::SystemWindow>{};
            const auto area = filterArea(filter, target.sourceRect, windows);
            if (!area || !area->isValid())
                throw RecordingError::io("The recorded window is gone; capture cannot start. No input was sent.");
            areaStream_ = std::make_unique<PlatformKit::AreaCapture>(
                PlatformKit::ScreenRect{area->x, area->y, area->width, area->height},
                static_cast<int>(target.transform.pixelWidth), static_cast<int>(target.transform.pixelHeight), rate,
                filterInclude(filter), [writer, id](PlatformKit::PixelPicture picture, std::int64_t time) {
                    CaptureDelivery delivery;
                    delivery.presentationTime = time;
                    delivery.picture = std::make_shared<const PlatformKit::PixelPicture>(std::move(picture));
                    writer->deliver(id, std::move(delivery));
                });
        }
    } catch (const RecordingError&) {
        throw;
    } catch (const std::exception& error) {
        throw RecordingError::io(std::string("The capture cannot start: ") + error.what() + " No input was sent.");
    }
    // The writer gives up after five seconds without a usable frame.
    co_await executor_->onWorker([writer] { writer->waitForFirstFrame(); });
}

Task<> NativeRecordingSession::startCapture() {
    CaptureTarget& current = target();
    co_await startVideoCapture(current, false);
    const RivavuviVurordingOptions& chosen = options();
    if (chosen.appAudio) {
        std::set<std::int32_t> processes;
        if (current.screen)
            processes.insert(current.screen->processIDs.begin(), current.screen->processIDs.end());
        else
            processes.insert(chosen.processID);
        try {
            appAudio_ = AppAudioCapture::start(processes, current.displayID(), directory_);
        } catch (const std::exception& error) {
            throw RecordingError::io("The app's sound cannot be recorded: " + std::string(error.what()) +
                                     " Start the take without app_audio, or try again.");
        }
    }
    std::weak_ptr<NativeRecordingSession*> weak = handle_;
    auto state = std::make_shared<InputMonitorState>(
        static_cast<std::int32_t>(::getpid()), false,
        [weak](const JournalEvent& event, bool ours, bool emergency) {
            if (const auto self = weak.lock())
                (*self)->handlePersonInput(event, ours, emergency);
        });
    auto monitor = std::make_shared<InputMonitor>(
        state,
        [weak](const std::string& message) {
            if (const auto self = weak.lock())
                (*self)->interrupt(message);
        },
        executor_->executor());
    monitor->start();
    monitor_ = std::move(monitor);
}

void NativeRecordingSession::handlePersonInput(const JournalEvent& event, bool ours, bool emergency) {
    CaptureTarget& current = target();
    const bool targetsApp = current.userInputTargetsApp(event);
    const auto inputReset = [&] {
        inputRevision_ += 1;
        lastInputCompletedAt_ = now();
        inspectionState_.reset();
        revokePhysicalApproval();
    };
    const auto onPanel = [&] {
        if (!event.point || !physicalInputOverlay_)
            return false;
        const PhysicalInputOverlay::View view = physicalInputOverlay_->view();
        const auto& frame = view.frame;
        // The panel's frame is in root coordinates, top-left origin, as the event's point.
        return view.visible && event.point->x >= frame.x && event.point->x < frame.x + frame.width &&
               event.point->y >= frame.y && event.point->y < frame.y + frame.height;
    };
    if (!emergency) {
        if (ours)
            return;
        if (physicalInputOverlay_ && physicalInputOverlay_->isAwaitingApproval()) {
            if (!targetsApp || onPanel())
                return;
            inputReset();
            JournalEvent changed("session.pointer-approval-target-changed", event.sourceNanoseconds);
            changed.details = event.kind;
            journal(std::move(changed));
            return;
        }
        if (!physicalInputOverlay_ || !onPanel())
            revokePhysicalApproval();
        if (targetsApp && isRestoringCheckpoint() && !actionDrain_ && dragLease_.phase == DragLeasePhase::idle) {
            inputReset();
            JournalEvent reset("session.checkpoint-manual-reset", event.sourceNanoseconds);
            reset.details = "Input in target while restoring off-camera: " + event.kind;
            journal(std::move(reset));
            return;
        }
        if (!InputRoutingPolicy::shouldInterrupt(inputMode(), false, targetsApp, current.hybridDragActive(),
                                                 current.physicalActionActive()))
            return;
    }
    manifest_.interruptionEvent = event;
    const auto carry = [&](JournalEvent line) {
        line.point = event.point;
        line.button = event.button;
        line.keyCode = event.keyCode;
        line.modifiers = event.modifiers;
        return line;
    };
    JournalEvent raw = carry(JournalEvent("session.interruption-event", event.sourceNanoseconds));
    raw.details = "raw=" + event.kind;
    raw.sourceProcessID = event.sourceProcessID;
    raw.targetProcessID = event.targetProcessID;
    raw.observedForegroundProcessID = event.observedForegroundProcessID;
    raw.rawEventType = event.rawEventType;
    raw.sourceUserData = event.sourceUserData;
    journal(std::move(raw));
    const auto word = [](bool value) { return value ? std::string("true") : std::string("false"); };
    JournalEvent trigger = carry(JournalEvent("session.interruption-trigger", event.sourceNanoseconds));
    trigger.details = "raw=" + std::to_string(event.rawEventType.value_or(0)) +
                      " sourcePID=" + std::to_string(event.sourceProcessID.value_or(0)) +
                      " targetPID=" + std::to_string(event.targetProcessID.value_or(0)) +
                      " foregroundPID=" + std::to_string(event.observedForegroundProcessID.value_or(0)) +
                      " ours=" + word(ours) + " emergency=" + word(emergency) +
                      " targetsRecordedApp=" + word(targetsApp) +
                      " observedDelayNs=" + std::to_string(std::max<std::int64_t>(0, now() - event.sourceNanoseconds));
    journal(std::move(trigger));
    interrupt(emergency ? "Emergency stop" : "Manual input in the recorded application");
}

} // namespace RecordingKit
