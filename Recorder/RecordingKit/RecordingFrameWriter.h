#pragma once
// The take's frame writer. The capture delivers every frame of the filmed window or
// screen to it; it times each on the recording clock, composes what has to be drawn with
// it, writes the frames of open intervals into one movie per scene (scene-%04d.mov,
// H.264 or HEVC in 2 s fragments, times in microseconds), journals the take's events with
// their scene, action and movie time, and answers the recording engine's questions:
// capture health, settling, the latest picture. Everything it owns lives on one serial
// queue; a capture problem never escapes to the capture: the first one becomes the take's
// failure, after which nothing more is written.
#include "PlatformKit/Pictures/PixelPicture.h"
#include "PlatformKit/System/SerialQueue.h"
#include "Recorder/RecordingCore/ActionRegions.h"
#include "Recorder/RecordingCore/CaptureCadence.h"
#include "Recorder/RecordingCore/CaptureHealth.h"
#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/CaptureWords.h"
#include "Recorder/RecordingCore/EventAttribution.h"
#include "Recorder/RecordingCore/FrameTimingSequence.h"
#include "Recorder/RecordingCore/JournalEvent.h"
#include "Recorder/RecordingCore/NativeDialogHandoff.h"
#include "Recorder/RecordingCore/RecordedScene.h"
#include "Recorder/RecordingCore/RecordingTimeline.h"
#include "Recorder/RecordingCore/SessionStore.h"
#include "Recorder/RecordingCore/VisualSettle.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace RecordingKit {

class MovieFrameWriter;

using PictureRef = std::shared_ptr<const PlatformKit::PixelPicture>;

// Which capture stream a delivery comes from: the writer handles only the selected one.
using CaptureStreamID = std::uint64_t;

// One delivery of a capture stream.
struct CaptureDelivery {
    RecordingCore::CaptureFrameStatus status = RecordingCore::CaptureFrameStatus::complete;
    // Recording time of the picture; a complete frame without one counts as unknown.
    std::optional<std::int64_t> presentationTime;
    // Complete frames: the picture, 8-bit BGRA.
    PictureRef picture;
    // What changed since the frame before, in pixels; none when not known.
    std::optional<std::vector<RecordingCore::CoordinateRect>> dirtyRects;
    // Pixels per point of the picture, when the source says.
    std::optional<double> scaleFactor;
};

// A picture and its place on the frame, in frame pixels from the top-left corner.
struct ScreenPicture {
    PictureRef picture;
    RecordingCore::CoordinateRect place;
};

// The latest picture of the screen's top bar, fed by a stream of its own.
class ScreenMenuBarSource {
public:
    void store(PictureRef picture) {
        const std::lock_guard guard(lock_);
        pixels_ = std::move(picture);
    }
    PictureRef pixels() const {
        const std::lock_guard guard(lock_);
        return pixels_;
    }

private:
    mutable std::mutex lock_;
    PictureRef pixels_;
};

// The writer's state as the engine reads it.
struct WriterSnapshot {
    std::int64_t durationNanoseconds = 0;
    std::vector<RecordingCore::RecordingInterval> intervals;
    // The completed scenes, then the current one.
    std::vector<RecordingCore::RecordedScene> scenes;
    std::optional<std::string> failure;
    std::optional<std::int64_t> currentSceneIndex;
    bool hasFrame = false;
    std::int64_t lastFrameHostTime = 0;
    RecordingCore::CaptureHealth captureHealth{std::string()};
    std::optional<std::string> sourceIssue;
    std::optional<RecordingCore::CaptureCadence::Summary> cadence;
};

// The picture on screen when an action began.
struct BeforeFrame {
    PictureRef pixels;
    // Video time.
    std::int64_t recordingTime = 0;
};

struct PointerEvidenceFrame {
    std::string png;
    std::int64_t originalPTS = 0;
    std::int64_t receivedAt = 0;
    std::int64_t selectedAt = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

class RecordingFrameWriter {
public:
    // The store must outlive the writer.
    RecordingFrameWriter(RecordingCore::SessionStore& store, const RecordingCore::CaptureTransform& transform,
                         std::int64_t fps, RecordingCore::RecordingCodec codec,
                         std::optional<std::int64_t> videoFPS = std::nullopt);
    // Ends an open scene movie as it stands (its written fragments stay readable).
    ~RecordingFrameWriter();
    RecordingFrameWriter(const RecordingFrameWriter&) = delete;
    RecordingFrameWriter& operator=(const RecordingFrameWriter&) = delete;

    // The bound of frames waiting for the encoder: 256 MiB of frames of the take's size,
    // 2 to 24.
    static std::int64_t maximumQueuedFrames(std::int64_t pixelWidth, std::int64_t pixelHeight);

    // Capture: a delivery of a stream, handed to the queue; returns at once.
    void deliver(CaptureStreamID stream, CaptureDelivery frame);
    // The stream stopped with an error (its connection was lost).
    void streamStopped(CaptureStreamID stream, const std::string& description);

    // Intervals and scenes. Each waits for the queue and throws RecordingError.
    void begin(const std::string& actionID, const std::string& label);
    void pause();
    void finishScene();
    void setReview(std::int64_t scene, RecordingCore::ReviewDisposition review,
                   const std::optional<std::string>& evidence = std::nullopt);

    // Source and composition.
    void selectStream(std::optional<CaptureStreamID> stream, const RecordingCore::CaptureTransform& source,
                      bool nativeDialog);
    void configureMenuBar(std::shared_ptr<ScreenMenuBarSource> source,
                          std::optional<RecordingCore::CoordinateRect> place);
    void setMenuBarKeep(double pixels);
    void setMenuBarShown(bool shown);
    void setMenuBarFill(bool fill);
    void setBackdrop(PictureRef backdrop);
    void setOpenMenus(std::optional<ScreenPicture> menus);

    // Visual change, liveness and waits; the waits end with CancellationError when asked to.
    std::int64_t visualChangeSnapshot();
    void waitForFirstFrame(std::stop_token stop = {});
    bool settle(std::int64_t minimumMilliseconds, std::stop_token stop = {});
    RecordingCore::VisualSettleResult settleAfterInput(std::int64_t since, std::int64_t quietMilliseconds,
                                                       std::int64_t capMilliseconds, std::stop_token stop = {});
    void holdWithLiveCapture(std::int64_t milliseconds, std::stop_token stop = {});

    // Journal, snapshot and evidence.
    void record(RecordingCore::JournalEvent event);
    std::optional<std::int64_t> videoTime(std::int64_t at);
    WriterSnapshot snapshot();
    void noteObservation(std::int64_t at, std::uint64_t revision);
    void noteScroll(std::int64_t from, std::int64_t to, double limitMilliseconds);
    std::optional<BeforeFrame> beforeFrame(const std::string& actionID);
    PointerEvidenceFrame pointerEvidenceFrame(const std::string& actionID);
    std::optional<RecordingCore::ChangeGrid> changeGrid(std::int64_t cell);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace RecordingKit
