#include "Recorder/RecordingKit/RecordingFrameWriter.h"

#include "PlatformKit/Pictures/PNG.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/Cancellation.h"
#include "Recorder/RecordingKit/ErrorText.h"
#include "Recorder/RecordingKit/FramePictures.h"
#include "Recorder/RecordingKit/MovieFrames.h"
#include "Recorder/RecordingKit/RecordingClock.h"
#include "Recorder/RecordingKit/VideoEncoding.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

namespace RecordingKit {

using namespace RecordingCore;
using PlatformKit::PixelPicture;

namespace {

constexpr std::int64_t second = 1'000'000'000;
constexpr std::int64_t maximumSilence = 5 * second;

bool isSessionEvent(const JournalEvent& event) {
    return event.kind.rfind("session.", 0) == 0;
}


// The movie keeps times in microseconds: two frames closer than that are one frame.
std::int64_t microsecond(std::int64_t nanoseconds) {
    return (nanoseconds + 500) / 1000;
}

// Cairo over a picture's own bytes.
struct Surface {
    cairo_surface_t* surface;
    explicit Surface(const PixelPicture& picture)
        : surface(cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(picture.bytes.data()), CAIRO_FORMAT_ARGB32,
                                                      picture.width, picture.height, static_cast<int>(picture.stride))) {}
    ~Surface() { cairo_surface_destroy(surface); }
};

struct Context {
    cairo_t* cairo;
    explicit Context(const Surface& target) : cairo(cairo_create(target.surface)) {}
    ~Context() { cairo_destroy(cairo); }
};

// A bounded set of canvases of the take's size: at most `limit` exist at once, and a
// canvas comes back for reuse when its last holder lets go.
class CanvasPool {
public:
    CanvasPool(int width, int height, std::int64_t limit) : shared_(std::make_shared<Shared>()) {
        shared_->width = width;
        shared_->height = height;
        shared_->limit = limit;
    }

    // None when the limit is reached.
    std::shared_ptr<PixelPicture> acquire() {
        std::unique_ptr<PixelPicture> canvas;
        {
            const std::lock_guard guard(shared_->lock);
            if (shared_->outstanding >= shared_->limit)
                return nullptr;
            ++shared_->outstanding;
            if (!shared_->free.empty()) {
                canvas = std::move(shared_->free.back());
                shared_->free.pop_back();
            }
        }
        if (!canvas)
            canvas = std::make_unique<PixelPicture>(shared_->width, shared_->height);
        std::shared_ptr<Shared> shared = shared_;
        return std::shared_ptr<PixelPicture>(canvas.release(), [shared](PixelPicture* returned) {
            const std::lock_guard guard(shared->lock);
            --shared->outstanding;
            if (shared->free.size() < 3)
                shared->free.emplace_back(returned);
            else
                delete returned;
        });
    }

private:
    struct Shared {
        std::mutex lock;
        int width = 0;
        int height = 0;
        std::int64_t limit = 0;
        std::int64_t outstanding = 0;
        std::vector<std::unique_ptr<PixelPicture>> free;
    };
    std::shared_ptr<Shared> shared_;
};

struct Samples {
    std::int64_t columns = 0;
    std::int64_t spacing = 0;
    std::vector<std::uint32_t> values;
};

} // namespace

struct RecordingFrameWriter::State {
    struct Pending {
        PictureRef picture;
        std::int64_t start = 0;
    };
    struct Frame {
        PictureRef picture;
        // The delivered frame's presentation time.
        std::int64_t pts = 0;
    };

    SessionStore& store;
    CaptureTransform transform;
    CaptureTransform sourceTransform;
    CaptureTransform cursorTransform;
    std::optional<CaptureStreamID> selectedStream;
    std::optional<NativeDialogCaptureLayout> dialogLayout;
    std::unique_ptr<CanvasPool> canvasPool;
    bool allowsNativeSourceEnd = false;
    std::optional<std::string> sourceIssue;
    std::int64_t fps;
    RecordingCodec codec;
    RecordingTimeline timeline;
    EventAttributionIndex attribution;
    std::vector<RecordedScene> scenes;
    std::optional<RecordedScene> currentScene;
    std::unique_ptr<MovieFrameWriter> movie;
    std::optional<Frame> latestFrame;
    std::int64_t lastFrameHostTime = 0;
    CaptureHealth health{PlatformKit::UUID::random().text()};
    CaptureCadence cadence;
    std::optional<CaptureCadence::Summary> lastCadence;
    bool droppedSinceKept = false;
    std::int64_t lastWrittenPTS = -1;
    FrameTimingSequence frameTiming;
    std::optional<Frame> unfinalizedSample;
    std::deque<Pending> pending;
    bool drainScheduled = false;
    std::optional<std::string> activeActionID;
    std::optional<std::string> failure;
    bool finishing = false;
    std::optional<std::string> finalizationID;
    std::optional<Samples> lastSamples;
    std::int64_t lastVisualChange = 0;
    std::int64_t maximumQueuedFrames;
    std::shared_ptr<ScreenMenuBarSource> menuBarSource;
    std::optional<CoordinateRect> menuBarPlace;
    double menuBarKeep = 0;
    bool menuBarShown = true;
    bool menuBarFill = true;
    PictureRef backdrop;
    std::optional<ScreenPicture> openMenus;
    // Last: its thread ends, after the queued work, before the fields above go.
    PlatformKit::SerialQueue queue{"private.hushlark.tutorial.media"};

    State(SessionStore& store, const CaptureTransform& transform, std::int64_t fps, RecordingCodec codec,
          std::optional<std::int64_t> videoFPS)
        : store(store), transform(transform), sourceTransform(transform), cursorTransform(transform), fps(fps),
          codec(codec), cadence(fps, videoFPS),
          maximumQueuedFrames(RecordingFrameWriter::maximumQueuedFrames(transform.pixelWidth, transform.pixelHeight)) {}

    // Runs work on the queue and gives its result or error.
    template <class Work>
    auto perform(Work work) -> decltype(work()) {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            queue.sync(work);
        } else {
            std::optional<Result> result;
            queue.sync([&] { result.emplace(work()); });
            return std::move(*result);
        }
    }

    // --- failures

    void fail(const std::string& message) {
        health.failure = message;
        if (!failure)
            failure = message;
        if (currentScene) {
            currentScene->accepted = false;
            currentScene->failure = failure;
            currentScene->review = ReviewDisposition::captureFailed;
        }
    }

    void captureSourceEnded(const std::string& message) {
        if (!allowsNativeSourceEnd) {
            fail(message);
            return;
        }
        if (!sourceIssue)
            sourceIssue = message;
        health.failure = message;
        JournalEvent event("capture.native-source-ended", RecordingClock::now());
        event.details = message;
        try {
            store.append(event);
        } catch (...) {
        }
    }

    // --- the scene movie

    void ensureWriter() {
        if (movie)
            return;
        if (!currentScene)
            throw RecordingError::notRecording();
        const std::filesystem::path file = store.directory() / currentScene->file();
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::symlink_status(file, error)))
            throw RecordingError::io("Refusing to overwrite a scene file.");
        auto writer = std::make_unique<MovieFrameWriter>(file, MovieWriterOptions{true, 2, 1'000'000});
        if (!writer->addVideoInput(VideoEncoding::settings(codec, transform.pixelWidth, transform.pixelHeight, fps)))
            throw RecordingError::io("Video encoder rejected the capture format.");
        try {
            writer->start();
        } catch (const PlatformKit::SystemError& failure) {
            if (failure.error() == EEXIST)
                throw RecordingError::io("Refusing to overwrite a scene file.");
            throw RecordingError::io(failure.what());
        } catch (const RecordingError& failure) {
            throw RecordingError::io(failure.description().empty() ? "Cannot start the video encoder."
                                                                   : failure.description());
        }
        movie = std::move(writer);
    }

    void enqueue(const Frame& frame, std::int64_t t) {
        if (t < 0 || t <= lastWrittenPTS || (lastWrittenPTS >= 0 && microsecond(t) <= microsecond(lastWrittenPTS)))
            return;
        const std::optional<FrameSpan> span = frameTiming.push(t);
        if (span && unfinalizedSample)
            appendFinalized(*unfinalizedSample, *span);
        unfinalizedSample = frame;
        lastWrittenPTS = t;
    }

    void appendFinalized(const Frame& frame, const FrameSpan& span) {
        if (static_cast<std::int64_t>(pending.size()) >= maximumQueuedFrames)
            throw RecordingError::io(
                "Encoder backlog exceeded the bounded native-resolution buffer; capture is damaged.");
        pending.push_back({frame.picture, span.start});
        drain();
    }

    void drain() {
        if (failure || !movie)
            return;
        while (!pending.empty() && movie->isReadyForMoreMediaData()) {
            Pending next = std::move(pending.front());
            pending.pop_front();
            try {
                movie->append(*next.picture, next.start);
            } catch (...) {
                const std::string message = descriptionOf(std::current_exception());
                fail(message.empty() ? "Encoder refused a capture frame." : message);
                return;
            }
        }
        if (!pending.empty() && !drainScheduled) {
            drainScheduled = true;
            queue.asyncAfter(std::chrono::milliseconds(5), [this] {
                drainScheduled = false;
                drain();
            });
        }
    }

    // --- composition

    CanvasPool& pool() {
        if (!canvasPool)
            canvasPool = std::make_unique<CanvasPool>(static_cast<int>(transform.pixelWidth),
                                                      static_cast<int>(transform.pixelHeight), maximumQueuedFrames + 12);
        return *canvasPool;
    }

    PictureRef dialogSample(const PictureRef& frame) {
        if (!dialogLayout)
            return frame;
        if (!frame)
            throw RecordingError::io("Dialog sample has no pixels.");
        std::shared_ptr<PixelPicture> canvas = pool().acquire();
        if (!canvas)
            throw RecordingError::io("Dialog canvas allocation limit reached; no frames were silently dropped.");
        const Surface target(*canvas);
        const Context cairo(target);
        cairo_set_source_rgb(cairo.cairo, 0, 0, 0);
        cairo_set_operator(cairo.cairo, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cairo.cairo);
        cairo_set_operator(cairo.cairo, CAIRO_OPERATOR_OVER);
        const Surface source(*frame);
        cairo_translate(cairo.cairo, dialogLayout->destination.x, dialogLayout->destination.y);
        cairo_scale(cairo.cairo, dialogLayout->pixelScale, dialogLayout->pixelScale);
        cairo_set_source_surface(cairo.cairo, source.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo.cairo), CAIRO_FILTER_GOOD);
        cairo_paint(cairo.cairo);
        cairo_surface_flush(target.surface);
        return canvas;
    }

    PictureRef menuBarSample(const PictureRef& frame) {
        const PictureRef strip = menuBarShown && menuBarSource && menuBarPlace ? menuBarSource->pixels() : nullptr;
        if ((!strip && !openMenus && !backdrop) || !frame)
            return frame;
        std::shared_ptr<PixelPicture> canvas = pool().acquire();
        if (!canvas)
            throw RecordingError::io("Frame canvas allocation limit reached; no frames were silently dropped.");
        const Surface target(*canvas);
        {
            const Context cairo(target);
            cairo_set_operator(cairo.cairo, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(cairo.cairo, 0, 0, 0, 0);
            cairo_paint(cairo.cairo);
            cairo_set_operator(cairo.cairo, CAIRO_OPERATOR_OVER);
            if (backdrop) {
                const Surface picture(*backdrop);
                cairo_set_source_surface(cairo.cairo, picture.surface, 0, 0);
                cairo_paint(cairo.cairo);
            }
            const Surface base(*frame);
            cairo_set_source_surface(cairo.cairo, base.surface, 0, 0);
            cairo_paint(cairo.cairo);
        }
        cairo_surface_flush(target.surface);
        if (strip)
            drawStrip(*canvas, *strip, *menuBarPlace);
        if (openMenus && openMenus->picture) {
            // The menus' bottom-left corner at the place's left and bottom edges.
            const Context cairo(target);
            const Surface menus(*openMenus->picture);
            cairo_set_source_surface(cairo.cairo, menus.surface, openMenus->place.x,
                                     openMenus->place.y + openMenus->place.height - openMenus->picture->height);
            cairo_paint(cairo.cairo);
            cairo_surface_flush(target.surface);
        }
        return canvas;
    }

    // The application's part of the bar as it is, and the rest of the strip in the bar's
    // own colour beside it.
    void drawStrip(PixelPicture& canvas, const PixelPicture& strip, const CoordinateRect& place) const {
        const int h = static_cast<int>(std::min<double>(place.height, strip.height));
        const int w = static_cast<int>(std::min<double>(place.width, strip.width));
        if (h < 1 || w < 1 || !std::isfinite(place.x) || !std::isfinite(place.y))
            return;
        const int keep = static_cast<int>(std::clamp<double>(std::round(menuBarKeep), 0, w));
        const int left = static_cast<int>(std::lround(place.x));
        const int top = static_cast<int>(std::lround(place.y));
        const int column = std::clamp(keep == 0 ? 1 : keep - 1, 0, w - 1);
        for (int y = 0; y < h; ++y) {
            const int canvasY = top + y;
            if (canvasY < 0 || canvasY >= canvas.height)
                continue;
            const std::uint8_t* source = strip.row(y);
            std::uint8_t* destination = canvas.row(canvasY);
            const int end = menuBarFill ? w : keep;
            for (int x = 0; x < end; ++x) {
                const int canvasX = left + x;
                if (canvasX < 0 || canvasX >= canvas.width)
                    continue;
                const int from = x < keep ? x : column;
                std::copy_n(source + 4 * from, 4, destination + 4 * canvasX);
            }
        }
    }

    // --- change detection

    double pixelsPerPoint(const CaptureDelivery& frame) const {
        if (frame.scaleFactor && std::isfinite(*frame.scaleFactor) && *frame.scaleFactor > 0)
            return *frame.scaleFactor;
        return static_cast<double>(sourceTransform.pixelWidth) / std::max(sourceTransform.width, 1.0);
    }

    static std::optional<Samples> samples(const PixelPicture& picture, double perPoint) {
        if (picture.width < 1 || picture.height < 1)
            return std::nullopt;
        Samples result;
        result.spacing = std::isfinite(perPoint) && perPoint > 0
                             ? std::max<std::int64_t>(2, std::llround(perPoint * 3))
                             : 3;
        result.columns = (picture.width + result.spacing - 1) / result.spacing;
        for (std::int64_t y = 0; y < picture.height; y += result.spacing) {
            const std::uint8_t* row = picture.row(static_cast<int>(y));
            for (std::int64_t x = 0; x < picture.width; x += result.spacing) {
                std::uint32_t value;
                std::memcpy(&value, row + 4 * x, 4);
                result.values.push_back(value);
            }
        }
        return result;
    }

    static std::optional<std::vector<CoordinateRect>> dirtyRects(const CaptureDelivery& frame) {
        if (!frame.dirtyRects)
            return std::nullopt;
        if (frame.dirtyRects->size() > 256)
            return std::vector<CoordinateRect>{{0, 0, 16384, 16384}};
        return frame.dirtyRects;
    }

    bool visiblyChanged(const CaptureDelivery& delivery, const PixelPicture& picture) {
        const double perPoint = pixelsPerPoint(delivery);
        std::optional<Samples> current = samples(picture, perPoint);
        if (!droppedSinceKept &&
            VisualSettlePolicy::dirtyRectsIndicateChange(dirtyRects(delivery), perPoint) == std::optional<bool>(false)) {
            if (current)
                lastSamples = std::move(current);
            droppedSinceKept = false;
            return false;
        }
        bool changed = true;
        if (current && lastSamples && lastSamples->columns == current->columns &&
            lastSamples->spacing == current->spacing)
            changed = VisualSettlePolicy::sampledPixelsIndicateChange(lastSamples->values, current->values,
                                                                      current->columns, current->spacing, perPoint,
                                                                      VisualSettlePolicy::sampleTolerance);
        if (current)
            lastSamples = std::move(current);
        droppedSinceKept = false;
        return changed;
    }

    // --- one delivery

    void handle(CaptureStreamID stream, const CaptureDelivery& delivery) {
        if (!selectedStream || *selectedStream != stream || sourceIssue)
            return;
        const std::int64_t now = RecordingClock::now();
        CaptureFrameStatus status = delivery.status;
        if (status == CaptureFrameStatus::complete && (!delivery.presentationTime || !delivery.picture))
            status = CaptureFrameStatus::unknown;
        if (status != CaptureFrameStatus::complete) {
            health.latestStatus = status;
            health.lastCallbackAt = now;
            if (status == CaptureFrameStatus::idle)
                cadence.noteIdle();
            const bool ended = status == CaptureFrameStatus::blank || status == CaptureFrameStatus::suspended ||
                               status == CaptureFrameStatus::stopped;
            const std::string word(toString(status));
            if (timeline.activeStart() && ended)
                captureSourceEnded("Capture became " + word +
                                   " during input; the final application effect needs inspection.");
            if (allowsNativeSourceEnd && ended)
                captureSourceEnded("Native capture source became " + word + "; explicitly return to CDP or stop.");
            return;
        }
        const std::int64_t stamped = *delivery.presentationTime;
        const std::optional<std::int64_t> admitted = cadence.admit(stamped, now);
        if (!admitted) {
            health.latestStatus = CaptureFrameStatus::complete;
            health.lastCallbackAt = now;
            health.lastCompleteFrameAt = now;
            health.originalPresentationTime = std::min(now, stamped);
            droppedSinceKept = true;
            return;
        }
        if (delivery.picture->width != sourceTransform.pixelWidth ||
            delivery.picture->height != sourceTransform.pixelHeight) {
            fail("Capture delivered a different pixel size. Refusing implicit scaling.");
            return;
        }
        PictureRef composed;
        try {
            composed = menuBarSample(dialogSample(delivery.picture));
        } catch (...) {
            fail(descriptionOf(std::current_exception()));
            return;
        }
        health.latestStatus = CaptureFrameStatus::complete;
        health.lastCallbackAt = now;
        health.lastCompleteFrameAt = now;
        health.originalPresentationTime = *admitted;
        latestFrame = Frame{composed, stamped};
        lastFrameHostTime = now;

        const bool changed = visiblyChanged(delivery, *delivery.picture);
        if (changed)
            lastVisualChange = *admitted;

        if (!timeline.activeStart() || finishing || failure)
            return;
        if (changed)
            cadence.noteChange(*admitted);
        if (*admitted < 0 || *admitted - now > 4'999'999'999 || now - *admitted > 4'999'999'999) {
            fail("Capture timestamps do not match the host clock.");
            return;
        }
        const std::optional<std::int64_t> video = timeline.map(*admitted);
        if (!video || !currentScene)
            return;
        try {
            enqueue(*latestFrame, *video - currentScene->videoStartNanoseconds());
        } catch (...) {
            fail(descriptionOf(std::current_exception()));
        }
    }

    // --- scenes

    void completeScene(bool success, const std::optional<std::string>& message) {
        if (currentScene) {
            currentScene->completed = success;
            if (!success) {
                currentScene->accepted = false;
                currentScene->failure = message;
                currentScene->review = ReviewDisposition::captureFailed;
            }
            scenes.push_back(*currentScene);
        }
        currentScene.reset();
        finalizationID.reset();
        movie.reset();
        unfinalizedSample.reset();
        pending.clear();
        lastWrittenPTS = -1;
        frameTiming = FrameTimingSequence();
        finishing = false;
        if (message)
            fail(*message);
    }

    void flushTail(std::int64_t end) {
        if (!unfinalizedSample || !frameTiming.pendingPTS())
            return;
        if (*frameTiming.pendingPTS() >= end)
            throw RecordingError::invalid("Final video sample has no positive duration.");
        const std::optional<FrameSpan> span = frameTiming.flush(end);
        if (span)
            appendFinalized(*unfinalizedSample, *span);
        if (currentScene)
            currentScene->finalFrameSignature = finalFrameSignature(*unfinalizedSample->picture);
        unfinalizedSample.reset();
    }

    void appendEvent(const std::string& kind, std::int64_t at, std::int64_t video,
                     const std::optional<std::string>& details = std::nullopt) {
        JournalEvent event(kind, at);
        event.videoNanoseconds = video;
        if (currentScene)
            event.scene = currentScene->index();
        event.actionID = activeActionID;
        event.details = details;
        store.append(event);
    }

    struct Liveness {
        std::optional<std::string> failure;
        CaptureHealth health{std::string()};
        std::int64_t lastVisualChange = 0;
        std::int64_t checkedAt = 0;
        std::string diagnostic;
    };

    Liveness livenessSnapshot() const {
        Liveness liveness;
        liveness.failure = failure ? failure : sourceIssue;
        liveness.health = health;
        liveness.lastVisualChange = lastVisualChange;
        liveness.checkedAt = RecordingClock::now();
        auto time = [](const std::optional<std::int64_t>& value) {
            return value ? std::to_string(*value) : std::string("none");
        };
        liveness.diagnostic = "stream=" + health.streamGeneration + ", status=" +
                              std::string(toString(health.latestStatus)) + ", " +
                              "checked_at_ns=" + std::to_string(liveness.checkedAt) +
                              ", last_callback_ns=" + time(health.lastCallbackAt) + ", " +
                              "last_complete_ns=" + time(health.lastCompleteFrameAt);
        return liveness;
    }

    // One round of a polling wait: the take's failure or a capture that is no longer live
    // ends the wait.
    Liveness poll(const std::string& prefix, const std::stop_token& stop) {
        checkCancellation(stop);
        Liveness liveness = perform([&] { return livenessSnapshot(); });
        if (liveness.failure)
            throw RecordingError::io(*liveness.failure);
        if (!liveness.health.isLive(liveness.checkedAt, maximumSilence)) {
            const std::string message = prefix + liveness.diagnostic;
            perform([&] { fail(message); });
            throw RecordingError::io(message);
        }
        return liveness;
    }
};

std::int64_t RecordingFrameWriter::maximumQueuedFrames(std::int64_t pixelWidth, std::int64_t pixelHeight) {
    const std::int64_t frameBytes = std::max<std::int64_t>(pixelWidth, 1) * std::max<std::int64_t>(pixelHeight, 1) * 4;
    return std::clamp<std::int64_t>(268'435'456 / frameBytes, 2, 24);
}

RecordingFrameWriter::RecordingFrameWriter(SessionStore& store, const CaptureTransform& transform, std::int64_t fps,
                                           RecordingCodec codec, std::optional<std::int64_t> videoFPS)
    : state_(std::make_unique<State>(store, transform, fps, codec, videoFPS)) {}

RecordingFrameWriter::~RecordingFrameWriter() {
    state_->queue.sync([this] {
        state_->movie.reset();
        state_->pending.clear();
    });
}

void RecordingFrameWriter::deliver(CaptureStreamID stream, CaptureDelivery frame) {
    State* s = state_.get();
    s->queue.async([s, stream, frame = std::move(frame)] { s->handle(stream, frame); });
}

void RecordingFrameWriter::streamStopped(CaptureStreamID stream, const std::string& description) {
    State* s = state_.get();
    s->queue.async([s, stream, description] {
        if (s->selectedStream == stream)
            s->captureSourceEnded("Capture stopped: " + description);
    });
}

void RecordingFrameWriter::begin(const std::string& actionID, const std::string& label) {
    State& s = *state_;
    s.perform([&] {
        if (s.failure)
            throw RecordingError::io(*s.failure);
        if (s.finishing || !s.latestFrame)
            throw RecordingError::interrupted("Capture is not ready. No input was sent.");
        if (!s.currentScene)
            s.currentScene.emplace(static_cast<std::int64_t>(s.scenes.size()) + 1, label,
                                   s.timeline.durationNanoseconds());
        const std::int64_t now = RecordingClock::now();
        try {
            s.ensureWriter();
        } catch (...) {
            s.fail(descriptionOf(std::current_exception()));
            throw;
        }
        // The span first: an action id it refuses leaves no interval open behind it.
        s.attribution.begin(now, s.currentScene->index(), actionID);
        try {
            s.timeline.begin(now);
        } catch (...) {
            s.attribution.end(now);
            throw;
        }
        s.activeActionID = actionID;
        s.cadence.beginInterval();
        s.lastCadence.reset();
        try {
            s.enqueue(*s.latestFrame, s.timeline.durationNanoseconds() - s.currentScene->videoStartNanoseconds());
            JournalEvent event("interval.begin", now);
            event.videoNanoseconds = s.timeline.durationNanoseconds();
            event.scene = s.currentScene->index();
            event.actionID = actionID;
            s.store.append(event);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            try {
                s.timeline.end(now);
            } catch (...) {
            }
            try {
                s.attribution.end(now);
            } catch (...) {
            }
            s.activeActionID.reset();
            s.fail(descriptionOf(error));
            std::rethrow_exception(error);
        }
    });
}

void RecordingFrameWriter::pause() {
    State& s = *state_;
    s.perform([&] {
        if (!s.timeline.activeStart())
            return;
        const std::int64_t start = *s.timeline.activeStart();
        const std::int64_t end = std::max(start + 1, RecordingClock::now());
        const std::int64_t videoEnd = *s.timeline.map(end);
        s.timeline.end(end);
        s.attribution.end(end);
        std::exception_ptr error;
        if (s.currentScene) {
            s.currentScene->durationNanoseconds = videoEnd - s.currentScene->videoStartNanoseconds();
            if (!s.failure) {
                try {
                    s.flushTail(s.currentScene->durationNanoseconds);
                } catch (...) {
                    s.fail(descriptionOf(std::current_exception()));
                }
            }
        }
        s.lastCadence = s.cadence.finishInterval(end - start);
        try {
            std::optional<std::string> details;
            try {
                details = encodeCompact(s.lastCadence->json());
            } catch (...) {
            }
            s.appendEvent("capture.cadence", end, videoEnd, details);
            s.appendEvent("interval.end", end, videoEnd);
            s.store.flush();
        } catch (...) {
            error = std::current_exception();
        }
        s.activeActionID.reset();
        if (error)
            std::rethrow_exception(error);
        if (s.failure)
            throw RecordingError::io(*s.failure);
    });
}

void RecordingFrameWriter::finishScene() {
    State& s = *state_;
    try {
        pause();
    } catch (...) {
        const std::string message = descriptionOf(std::current_exception());
        s.perform([&] { s.fail(message); });
    }
    s.perform([&] {
        if (s.finishing)
            throw RecordingError::busy();
        s.finishing = true;
    });
    const std::int64_t deadline = RecordingClock::now() + 5 * second;
    while (s.perform([&] { return !s.pending.empty() && !s.failure; })) {
        if (RecordingClock::now() >= deadline) {
            s.perform([&] { s.fail("Encoder did not drain before finalization."); });
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // The movie is finished on a thread of its own while frames keep flowing; whichever
    // comes first, its end or the 10 s limit, decides the scene.
    struct Finalization {
        std::unique_ptr<MovieFrameWriter> movie;
        std::string id;
        std::int64_t end = 0;
    };
    std::optional<Finalization> finalization = s.perform([&]() -> std::optional<Finalization> {
        if (s.movie && s.currentScene) {
            if (s.failure) {
                s.movie->cancel();
                const std::string message = *s.failure;
                s.completeScene(false, message);
                throw RecordingError::io(message);
            }
            s.finalizationID = PlatformKit::UUID::random().text();
            return Finalization{std::move(s.movie), *s.finalizationID, s.currentScene->durationNanoseconds};
        }
        const bool failedBefore = s.failure.has_value();
        const std::optional<std::string> before = s.failure;
        if (s.currentScene)
            s.completeScene(false, s.failure ? *s.failure : std::string("No video frames were written."));
        s.finishing = false;
        if (failedBefore)
            throw RecordingError::io(*before);
        return std::nullopt;
    });
    if (!finalization)
        return;
    auto movie = std::make_shared<std::unique_ptr<MovieFrameWriter>>(std::move(finalization->movie));
    const std::int64_t end = finalization->end;
    std::future<std::optional<std::string>> finished = std::async(std::launch::async, [movie, end] {
        try {
            (*movie)->finish(end);
            return std::optional<std::string>();
        } catch (...) {
            const std::string message = descriptionOf(std::current_exception());
            return std::optional<std::string>(message.empty() ? "Video finalization failed." : message);
        }
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    const std::string id = finalization->id;
    std::optional<std::string> outcome;
    if (inTime) {
        outcome = finished.get();
    } else {
        outcome = "Video writer finalization timed out; the raw scene is retained as damaged.";
        // The late end finds the scene decided and changes nothing.
        std::thread([finished = std::move(finished), movie] { finished.wait(); }).detach();
    }
    s.perform([&] {
        if (s.finalizationID != id)
            return;
        s.completeScene(!outcome, outcome);
        if (outcome)
            throw RecordingError::io(*outcome);
    });
}

void RecordingFrameWriter::setReview(std::int64_t scene, ReviewDisposition review, const std::optional<std::string>&) {
    State& s = *state_;
    s.perform([&] {
        if (s.timeline.activeStart() || s.finishing)
            throw RecordingError::busy();
        RecordedScene* target = nullptr;
        if (s.currentScene && s.currentScene->index() == scene)
            target = &*s.currentScene;
        for (auto& completed : s.scenes)
            if (!target && completed.index() == scene)
                target = &completed;
        if (!target)
            throw RecordingError::invalid("Unknown recording segment.");
        if (target->review == ReviewDisposition::captureFailed && review != ReviewDisposition::captureFailed)
            throw RecordingError::invalid("Damaged capture cannot be accepted by verification.");
        target->review = review;
        switch (review) {
        case ReviewDisposition::awaitingVerification:
        case ReviewDisposition::captureFailed:
            target->accepted = false;
            break;
        case ReviewDisposition::rejected:
            target->accepted = false;
            target->excludedByUser = true;
            break;
        case ReviewDisposition::notApplicable:
        case ReviewDisposition::included:
        case ReviewDisposition::accepted:
            target->accepted = true;
            target->excludedByUser = false;
            break;
        }
    });
}

void RecordingFrameWriter::selectStream(std::optional<CaptureStreamID> stream, const CaptureTransform& source,
                                        bool nativeDialog) {
    State& s = *state_;
    s.perform([&] {
        if (s.timeline.activeStart() || s.finishing || s.movie || !s.pending.empty() || s.unfinalizedSample)
            throw RecordingError::busy();
        std::optional<NativeDialogCaptureLayout> layout;
        const CaptureTransform& t = s.transform;
        const bool same = source.x == t.x && source.y == t.y && source.width == t.width && source.height == t.height &&
                          source.pixelWidth == t.pixelWidth && source.pixelHeight == t.pixelHeight;
        if (!same)
            layout = NativeDialogCaptureLayout::make(source, t.pixelWidth, t.pixelHeight);
        s.selectedStream = stream;
        s.allowsNativeSourceEnd = nativeDialog;
        s.sourceIssue.reset();
        s.sourceTransform = source;
        s.dialogLayout = layout;
        s.cursorTransform = layout ? layout->cursorTransform : s.transform;
        s.canvasPool.reset();
        s.latestFrame.reset();
        s.lastSamples.reset();
        s.lastFrameHostTime = 0;
        s.lastVisualChange = 0;
        s.droppedSinceKept = false;
        s.cadence.restart();
        const std::uint64_t generation = s.health.geometryGeneration + 1;
        s.health = CaptureHealth(PlatformKit::UUID::random().text());
        s.health.geometryGeneration = generation;
    });
}

void RecordingFrameWriter::configureMenuBar(std::shared_ptr<ScreenMenuBarSource> source,
                                            std::optional<CoordinateRect> place) {
    State& s = *state_;
    s.perform([&] {
        s.menuBarSource = std::move(source);
        s.menuBarPlace = place;
    });
}

void RecordingFrameWriter::setMenuBarKeep(double pixels) {
    State* s = state_.get();
    s->queue.async([s, pixels] { s->menuBarKeep = std::isfinite(pixels) ? pixels : 0; });
}

void RecordingFrameWriter::setMenuBarShown(bool shown) {
    State* s = state_.get();
    s->queue.async([s, shown] { s->menuBarShown = shown; });
}

void RecordingFrameWriter::setMenuBarFill(bool fill) {
    State& s = *state_;
    s.perform([&] { s.menuBarFill = fill; });
}

void RecordingFrameWriter::setBackdrop(PictureRef backdrop) {
    State& s = *state_;
    s.perform([&] { s.backdrop = std::move(backdrop); });
}

void RecordingFrameWriter::setOpenMenus(std::optional<ScreenPicture> menus) {
    State* s = state_.get();
    s->queue.async([s, menus = std::move(menus)] { s->openMenus = menus; });
}

std::int64_t RecordingFrameWriter::visualChangeSnapshot() {
    State& s = *state_;
    return s.perform([&] { return s.lastVisualChange; });
}

void RecordingFrameWriter::waitForFirstFrame(std::stop_token stop) {
    State& s = *state_;
    const std::int64_t deadline = RecordingClock::now() + 5 * second;
    while (RecordingClock::now() < deadline) {
        checkCancellation(stop);
        const WriterSnapshot now = snapshot();
        if (now.failure)
            throw RecordingError::io(*now.failure);
        if (now.sourceIssue)
            throw RecordingError::io(*now.sourceIssue);
        if (now.hasFrame)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    (void)s;
    throw RecordingError::interrupted("No usable capture frame arrived within five seconds. No input was sent.");
}

bool RecordingFrameWriter::settle(std::int64_t minimumMilliseconds, std::stop_token stop) {
    State& s = *state_;
    const std::int64_t start = RecordingClock::now();
    const std::int64_t minimum = minimumMilliseconds * 1'000'000;
    const std::int64_t deadline = start + std::max<std::int64_t>(minimum, 2'500'000'000);
    while (true) {
        const auto liveness = s.poll("Capture is not live during diagnostic settling. ", stop);
        const bool settled =
            minimum > 0 ? liveness.checkedAt >= start + minimum &&
                              liveness.checkedAt - liveness.lastVisualChange >= 250'000'000
                        : liveness.health.lastCallbackAt && *liveness.health.lastCallbackAt >= start;
        if (settled)
            return true;
        if (liveness.checkedAt >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

VisualSettleResult RecordingFrameWriter::settleAfterInput(std::int64_t since, std::int64_t quietMilliseconds,
                                                          std::int64_t capMilliseconds, std::stop_token stop) {
    State& s = *state_;
    if (quietMilliseconds < 0 || quietMilliseconds > 10'000 || capMilliseconds < 0 || capMilliseconds > 10'000)
        throw RecordingError::invalid("Settle quiet/cap must be 0\u201310000 ms.");
    const std::int64_t startedAt = RecordingClock::now();
    const VisualSettlePolicy policy(since, startedAt, quietMilliseconds, capMilliseconds);
    while (true) {
        const auto liveness = s.poll("Capture is not live while the result settles. ", stop);
        const VisualSettlePolicy::Decision decision = policy.decide(liveness.checkedAt, liveness.lastVisualChange);
        if (const auto* result = std::get_if<VisualSettleResult>(&decision))
            return *result;
        const std::int64_t quietEnd = std::max(since, liveness.lastVisualChange) + quietMilliseconds * 1'000'000;
        const std::int64_t capEnd = startedAt + capMilliseconds * 1'000'000;
        const std::int64_t wait = std::clamp<std::int64_t>(std::min(quietEnd, capEnd) - liveness.checkedAt, 1'000'000,
                                                           25'000'000);
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
}

void RecordingFrameWriter::holdWithLiveCapture(std::int64_t milliseconds, std::stop_token stop) {
    State& s = *state_;
    const std::int64_t deadline = RecordingClock::now() + std::max<std::int64_t>(milliseconds, 0) * 1'000'000;
    while (true) {
        const auto liveness = s.poll("Capture is not live during the viewer hold. ", stop);
        if (liveness.checkedAt >= deadline)
            return;
        std::this_thread::sleep_for(
            std::chrono::nanoseconds(std::clamp<std::int64_t>(deadline - liveness.checkedAt, 1, 25'000'000)));
    }
}

void RecordingFrameWriter::record(JournalEvent event) {
    State* s = state_.get();
    s->queue.async([s, event = std::move(event)]() mutable {
        const bool session = isSessionEvent(event);
        if (s->failure && !session)
            return;
        event.videoNanoseconds = s->timeline.map(event.sourceNanoseconds);
        if (!event.videoNanoseconds && !session)
            return;
        if (const EventOwner* owner = s->attribution.owner(event.sourceNanoseconds)) {
            event.scene = owner->scene;
            event.actionID = owner->actionID;
        } else {
            event.scene.reset();
        }
        if (event.point) {
            const CaptureTransform& t = s->cursorTransform;
            event.videoPoint = CursorPoint{(event.point->x - t.x) * static_cast<double>(t.pixelWidth) / t.width,
                                           (event.point->y - t.y) * static_cast<double>(t.pixelHeight) / t.height};
        }
        try {
            s->store.append(event);
        } catch (...) {
            s->fail(descriptionOf(std::current_exception()));
        }
    });
}

std::optional<std::int64_t> RecordingFrameWriter::videoTime(std::int64_t at) {
    State& s = *state_;
    return s.perform([&]() -> std::optional<std::int64_t> {
        if (!s.timeline.activeStart())
            return std::nullopt;
        return s.timeline.map(at);
    });
}

WriterSnapshot RecordingFrameWriter::snapshot() {
    State& s = *state_;
    return s.perform([&] {
        WriterSnapshot snapshot;
        snapshot.durationNanoseconds = s.timeline.durationNanoseconds();
        snapshot.intervals = s.timeline.intervals();
        snapshot.scenes = s.scenes;
        if (s.currentScene)
            snapshot.scenes.push_back(*s.currentScene);
        snapshot.failure = s.failure;
        if (s.currentScene)
            snapshot.currentSceneIndex = s.currentScene->index();
        snapshot.hasFrame = s.latestFrame.has_value();
        snapshot.lastFrameHostTime = s.lastFrameHostTime;
        snapshot.captureHealth = s.health;
        snapshot.sourceIssue = s.sourceIssue;
        snapshot.cadence = s.lastCadence;
        return snapshot;
    });
}

void RecordingFrameWriter::noteObservation(std::int64_t at, std::uint64_t revision) {
    State* s = state_.get();
    s->queue.async([s, at, revision] {
        s->health.observationCapturedAt = at;
        s->health.observationInputRevision = revision;
    });
}

void RecordingFrameWriter::noteScroll(std::int64_t from, std::int64_t to, double limitMilliseconds) {
    State* s = state_.get();
    s->queue.async([s, from, to, limitMilliseconds] { s->cadence.noteScroll(from, to, limitMilliseconds); });
}

std::optional<BeforeFrame> RecordingFrameWriter::beforeFrame(const std::string& actionID) {
    State& s = *state_;
    return s.perform([&]() -> std::optional<BeforeFrame> {
        if (s.activeActionID != actionID || !s.timeline.activeStart() || s.failure || s.finishing || !s.latestFrame ||
            !s.latestFrame->picture)
            return std::nullopt;
        const std::optional<std::int64_t> video =
            s.timeline.map(std::max(s.latestFrame->pts, *s.timeline.activeStart()));
        if (!video)
            return std::nullopt;
        return BeforeFrame{s.latestFrame->picture, *video};
    });
}

PointerEvidenceFrame RecordingFrameWriter::pointerEvidenceFrame(const std::string& actionID) {
    State& s = *state_;
    return s.perform([&] {
        const std::int64_t now = RecordingClock::now();
        if (s.activeActionID != actionID || !s.timeline.activeStart() || s.failure || s.finishing ||
            !s.health.isLive(now, maximumSilence) || !s.latestFrame || !s.latestFrame->picture)
            throw RecordingError::interrupted(
                "No healthy active capture frame for pointer evidence. No replacement input was sent.");
        const PixelPicture& frame = *s.latestFrame->picture;
        const double scale = std::min(1.0, 1600.0 / std::max(frame.width, frame.height));
        const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
        const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
        PixelPicture picture(width, height);
        {
            const Surface target(picture);
            const Surface source(frame);
            if (cairo_surface_status(target.surface) != CAIRO_STATUS_SUCCESS)
                throw RecordingError::io("Cannot encode pre-cleanup pointer evidence.");
            const Context cairo(target);
            cairo_scale(cairo.cairo, static_cast<double>(width) / frame.width, static_cast<double>(height) / frame.height);
            cairo_set_source_surface(cairo.cairo, source.surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cairo.cairo), CAIRO_FILTER_GOOD);
            cairo_paint(cairo.cairo);
            cairo_surface_flush(target.surface);
        }
        PointerEvidenceFrame evidence;
        evidence.png = PlatformKit::encodePNG(picture);
        evidence.originalPTS = s.latestFrame->pts;
        evidence.receivedAt = s.lastFrameHostTime;
        evidence.selectedAt = now;
        evidence.width = width;
        evidence.height = height;
        return evidence;
    });
}

std::optional<ChangeGrid> RecordingFrameWriter::changeGrid(std::int64_t cell) {
    State& s = *state_;
    return s.perform([&]() -> std::optional<ChangeGrid> {
        if (!s.latestFrame || !s.latestFrame->picture)
            return std::nullopt;
        const PixelPicture& frame = *s.latestFrame->picture;
        return ChangeGrid::make(std::span<const std::uint8_t>(frame.bytes.data(), frame.bytes.size()), frame.width,
                                frame.height, frame.stride, cell);
    });
}

} // namespace RecordingKit
