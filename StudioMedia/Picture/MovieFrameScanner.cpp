#include "StudioMedia/Picture/MovieFrameScanner.h"
#include "StudioMedia/Picture/LumaScaler.h"
#include "StudioMedia/Picture/MovieLumaReader.h"
#include "StudioMedia/VIdavarMediaKernels/MediaKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

namespace StudioMedia {

namespace {

// The frames of one batch and their scaled planes while they are scaled on other threads.
struct ScalingBatch {
    std::vector<LumaFrame> frames;
    std::vector<std::uint8_t> scaled; // frame i at i × width × height
    std::future<void> done;
};

// How many threads scale the frames of one batch.
std::size_t scalingThreads(std::size_t frames) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(std::min(frames, cores > 1 ? cores - 1 : 1), 1, 8);
}

void startBatch(ScalingBatch& batch, const LumaScaler& scaler) {
    const std::size_t frameBytes = static_cast<std::size_t>(scaler.width()) * scaler.height();
    batch.scaled.resize(batch.frames.size() * frameBytes);
    batch.done = std::async(std::launch::async, [&batch, &scaler, frameBytes] {
        std::atomic<std::size_t> nextFrame {0};
        const auto work = [&] {
            for (std::size_t i = nextFrame++; i < batch.frames.size(); i = nextFrame++)
                scaler.scale(batch.frames[i].plane, batch.frames[i].bytesPerRow, batch.scaled.data() + i * frameBytes);
        };
        std::vector<std::jthread> helpers;
        for (std::size_t t = 1; t < scalingThreads(batch.frames.size()); ++t)
            helpers.emplace_back(work);
        work();
    });
}

} // namespace

std::vector<FrameChange> FrameScan::changes(const PictureAnalysisParameters& parameters,
                                            FFmpegTimestampFormat timestamps) const {
    std::vector<FrameChange> result;
    result.reserve(differences.size());
    for (const auto& difference : differences) {
        FrameChange change;
        change.seconds = FFmpegTimestamp::seconds(timestamps, difference.pts, timescale);
        change.changed = difference.box && !(difference.box->width() <= parameters.caretMaxWidth &&
                                             difference.box->height() <= parameters.caretMaxHeight);
        result.push_back(change);
    }
    return result;
}

std::string FrameScan::bboxLog(FFmpegTimestampFormat timestamps) const {
    std::string log;
    for (const auto& d : differences) {
        log += "[Parsed_bbox_3 @ 0x0] n:" + std::to_string(d.index) + " pts:" + std::to_string(d.pts) +
               " pts_time:" + FFmpegTimestamp::string(timestamps, d.pts, timescale);
        if (d.box) {
            const auto& b = *d.box;
            const std::string w = std::to_string(b.width()), h = std::to_string(b.height());
            const std::string x1 = std::to_string(b.x1), y1 = std::to_string(b.y1);
            log += " x1:" + x1 + " x2:" + std::to_string(b.x2) + " y1:" + y1 + " y2:" + std::to_string(b.y2) +
                   " w:" + w + " h:" + h + " crop=" + w + ":" + h + ":" + x1 + ":" + y1 + " drawbox=" + x1 + ":" +
                   y1 + ":" + w + ":" + h;
        }
        log += '\n';
    }
    return log;
}

MovieFrameScanner::MovieFrameScanner(PictureAnalysisParameters parameters, LumaRangeConversion range,
                                     std::int64_t batchSize)
    : parameters_(parameters), range_(range), batchSize_(std::max<std::int64_t>(batchSize, 1)) {}

FrameScan MovieFrameScanner::scan(const std::filesystem::path& movie, std::optional<std::int64_t> frameLimit) const {
    MovieLumaReader reader(movie);
    FrameScan scan;
    scan.timescale = reader.timescale();
    scan.fullRange = reader.fullRange();
    scan.codec = reader.codec();
    const auto threshold = static_cast<std::int32_t>(std::clamp<std::int64_t>(parameters_.minVal, 0, 255));

    std::unique_ptr<LumaScaler> scaler;
    std::vector<std::uint8_t> previous;
    std::int64_t framesRead = 0;
    // Declared after the scaler so that a batch in flight is waited for before the scaler goes.
    std::unique_ptr<ScalingBatch> inFlight;

    const auto finish = [&](ScalingBatch& batch) {
        batch.done.get();
        const std::size_t frameBytes = static_cast<std::size_t>(scan.scaledWidth * scan.scaledHeight);
        for (std::size_t i = 0; i < batch.frames.size(); ++i) {
            const std::uint8_t* frame = batch.scaled.data() + i * frameBytes;
            if (!previous.empty()) {
                FrameDifference difference;
                difference.index = static_cast<std::int64_t>(scan.differences.size());
                difference.pts = batch.frames[i].pts;
                std::int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
                if (sm_difference_bbox(frame, previous.data(), static_cast<std::int32_t>(scan.scaledWidth),
                                       static_cast<std::int32_t>(scan.scaledHeight), threshold, &x1, &x2, &y1, &y2))
                    difference.box = BoundingBox {x1, x2, y1, y2};
                scan.differences.push_back(difference);
            }
            previous.assign(frame, frame + frameBytes);
            ++scan.frameCount;
        }
    };

    for (;;) {
        auto batch = std::make_unique<ScalingBatch>();
        while (static_cast<std::int64_t>(batch->frames.size()) < batchSize_) {
            if (frameLimit && framesRead + static_cast<std::int64_t>(batch->frames.size()) >= *frameLimit)
                break;
            auto frame = reader.next();
            if (!frame)
                break;
            if (!frame->plane)
                throw PictureAnalysisError::unsupportedPixelBuffer("no luma plane");
            if (!scaler) {
                const std::int64_t height =
                    frame->width > 0 ? LumaScaler::ffmpegHeight(frame->width, frame->height, parameters_.scaleWidth) : 0;
                if (frame->width < 3 || frame->height < 3 || height < 1 || parameters_.scaleWidth < 1 ||
                    parameters_.scaleWidth > 65536 || height > 65536)
                    throw PictureAnalysisError::unsupportedPixelBuffer("frame too small to analyse");
                scaler = std::make_unique<LumaScaler>(frame->width, frame->height,
                                                      static_cast<std::int32_t>(parameters_.scaleWidth),
                                                      static_cast<std::int32_t>(height),
                                                      scan.fullRange ? LumaRangeConversion::none : range_);
                scan.sourceWidth = frame->width;
                scan.sourceHeight = frame->height;
                scan.scaledWidth = scaler->width();
                scan.scaledHeight = scaler->height();
            } else if (frame->width != scan.sourceWidth || frame->height != scan.sourceHeight) {
                throw PictureAnalysisError::unsupportedPixelBuffer("frame size changed to " +
                                                                   std::to_string(frame->width) + "\u00d7" +
                                                                   std::to_string(frame->height));
            }
            batch->frames.push_back(std::move(*frame));
        }
        framesRead += static_cast<std::int64_t>(batch->frames.size());
        if (!scaler)
            break;
        if (inFlight) {
            finish(*inFlight);
            inFlight.reset();
        }
        if (batch->frames.empty())
            break;
        startBatch(*batch, *scaler);
        inFlight = std::move(batch);
    }
    if (scan.frameCount == 0)
        throw PictureAnalysisError::unreadable("no frames");
    return scan;
}

} // namespace StudioMedia
