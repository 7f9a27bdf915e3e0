#include "Recorder/RecordingKit/NativeInspectionState.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/Text/Base64.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/ObservationPictures.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <cmath>
#include <cstdlib>

namespace RecordingKit {

using RecordingCore::CaptureTransform;
using RecordingCore::CoordinateRect;
using RecordingCore::CoordinateReference;
using RecordingCore::CursorPoint;
using RecordingCore::InspectionMode;
using RecordingCore::InspectionOptions;
using RecordingCore::RecordingError;

namespace {

CoordinateRect rectOf(const CaptureTransform& transform) {
    return {transform.x, transform.y, transform.width, transform.height};
}

} // namespace

void NativeInspectionState::reset() {
    previousLuma.clear();
    previousFocus.reset();
    previousReferenceID.reset();
    sinceOverview = 0;
    accessibility.reset();
    ++epoch;
}

bool NativeInspectionState::changedOutside(const std::vector<std::uint8_t>& luma,
                                           const std::vector<CoordinateRect>& regions,
                                           const CoordinateRect& window) const {
    if (luma.size() != thumbnailSize || previousLuma.size() != thumbnailSize)
        return true;
    for (std::size_t i = 0; i < thumbnailSize; ++i) {
        if (std::abs(int(luma[i]) - int(previousLuma[i])) <= 8)
            continue;
        const CursorPoint centre{window.x + window.width * (double(i % thumbnailWidth) + 0.5) / thumbnailWidth,
                                 window.y + window.height * (double(i / thumbnailWidth) + 0.5) / thumbnailHeight};
        bool allowed = false;
        for (const auto& region : regions)
            allowed = allowed || RecordingCore::contains(region, centre);
        if (!allowed)
            return true;
    }
    return false;
}

InspectionImage NativeInspectionState::cut(const PlatformKit::PixelPicture& image, const CoordinateRect& region,
                                           const CaptureTransform& native, const CoordinateReference& fullReference,
                                           std::int64_t edge, const std::string& kind,
                                           const std::optional<std::string>& fullPNG) {
    const double sx = double(image.width) / native.width;
    const double sy = double(image.height) / native.height;
    for (int check = 0;; ++check) {
        const double left = std::max(0.0, std::floor(sx * (region.x - native.x)));
        const double top = std::max(0.0, std::floor(sy * (region.y - native.y)));
        const double right = std::min(double(image.width), std::ceil(sx * (region.x + region.width - native.x)));
        const double bottom = std::min(double(image.height), std::ceil(sy * (region.y + region.height - native.y)));
        if (!(std::isfinite(sx) && std::isfinite(sy) && sx > 0 && sy > 0) || !(right > left) || !(bottom > top))
            throw RecordingError::invalid("Empty inspection crop.");
        const int x = int(left), y = int(top), width = int(right - left), height = int(bottom - top);
        auto piece = ObservationPictures::cropped(image, x, y, width, height);
        if (!piece)
            throw RecordingError::invalid("Empty inspection crop.");
        const CaptureTransform transform = RecordingCore::InspectionGeometry::transform(
            {native.x + left / sx, native.y + top / sy, width / sx, height / sy}, native, edge);
        const bool resized = transform.pixelWidth != width || transform.pixelHeight != height;
        if (resized) {
            auto smaller = ObservationPictures::scaled(*piece, int(transform.pixelWidth), int(transform.pixelHeight), true);
            if (!smaller)
                throw RecordingError::io("Cannot create inspection resize buffer.");
            piece = std::move(smaller);
        }
        auto reference = CoordinateReference::checked(NativeObservationCapture::referenceID(), transform,
                                                      fullReference.createdNanoseconds, fullReference.revision);
        const bool whole = x == 0 && y == 0 && width == image.width && height == image.height;
        std::string png = kind == "full" && fullPNG && !resized && whole ? *fullPNG : NativeObservationCapture::png(*piece);
        if (check < 6 && std::int64_t(png.size()) > imageByteLimit && edge > 320) {
            edge = std::max<std::int64_t>(320, (3 * edge) / 4);
            continue;
        }
        return {std::move(reference), std::move(png), kind};
    }
}

NativeObservation NativeInspectionState::present(const PlatformKit::PixelPicture& image, const CaptureTransform& actual,
                                                 const CoordinateReference& fullReference,
                                                 const std::optional<std::string>& detailPNG,
                                                 const std::vector<std::uint8_t>& cursorFingerprint,
                                                 const std::optional<CoordinateReference>& cursorCropReference,
                                                 CaptureTarget& target, const CursorPoint& cursor,
                                                 const InspectionOptions& options, std::int64_t captureStarted) {
    Surroundings surroundings;
    const auto bounds = target.windowBounds();
    surroundings.windowOrigin = {bounds.x, bounds.y};
    surroundings.summaryStarted = RecordingClock::now();
    if (options.includeAX)
        surroundings.summary = accessibility.summary(target, cursor);
    surroundings.summaryEnded = RecordingClock::now();
    return present(image, actual, fullReference, detailPNG, cursorFingerprint, cursorCropReference, surroundings, cursor,
                   options, captureStarted);
}

NativeObservation NativeInspectionState::present(const PlatformKit::PixelPicture& image, const CaptureTransform& actual,
                                                 const CoordinateReference& fullReference,
                                                 const std::optional<std::string>& detailPNG,
                                                 const std::vector<std::uint8_t>& cursorFingerprint,
                                                 const std::optional<CoordinateReference>& cursorCropReference,
                                                 const Surroundings& surroundings, const CursorPoint& cursor,
                                                 const InspectionOptions& options, std::int64_t captureStarted) {
    const std::int64_t t0 = RecordingClock::now();
    RecordingCore::InspectionMetrics metrics(fullReference.id, "observation");
    metrics.add("screenshot_capture", captureStarted, t0);
    const auto& summary = surroundings.summary;
    metrics.add("accessibility_inspection", surroundings.summaryStarted, surroundings.summaryEnded);

    const CoordinateRect window = rectOf(actual);
    std::optional<CoordinateRect> focusFrame;
    if (summary && summary->primaryFrame && !options.held &&
        summary->primaryFrame->width * summary->primaryFrame->height <= 0.35 * actual.width * actual.height)
        focusFrame = summary->primaryFrame;
    const CoordinateRect crop = RecordingCore::InspectionGeometry::crop(
        cursor, focusFrame, window, double(actual.pixelWidth) / actual.width, options.maxEdge);
    CoordinateRect region = crop;
    if (options.region)
        region = {options.region->x + surroundings.windowOrigin.x, options.region->y + surroundings.windowOrigin.y,
                  options.region->width, options.region->height};

    const std::int64_t t2 = RecordingClock::now();
    const auto luma = ObservationPictures::greyThumbnail(image, thumbnailWidth, thumbnailHeight);
    std::vector<CoordinateRect> allowed{crop};
    if (options.region)
        allowed = {region, crop};
    const bool outside = changedOutside(luma, allowed, window);
    const bool focusChange = previousFocus && summary && *previousFocus != summary->focusToken;
    const bool first = previousLuma.empty() || !options.baselineID || !previousReferenceID ||
                       *options.baselineID != *previousReferenceID || sinceOverview > 5;
    const auto plan = RecordingCore::InspectionPolicy::choose(options.mode, first, outside,
                                                              focusChange || options.broadChange, options.held,
                                                              options.verified, options.forceImage);
    metrics.add("local_full_frame_check", t2, RecordingClock::now());

    const std::int64_t t3 = RecordingClock::now();
    const std::string fullPNG = NativeObservationCapture::png(image);
    const auto kinds = RecordingCore::InspectionPolicy::pictures(plan, options.mode, options.region.has_value(),
                                                                 options.forceImage,
                                                                 RecordingCore::contains(region, cursor));
    std::vector<InspectionImage> images;
    for (const auto& kind : kinds) {
        if (kind == "control-detail")
            images.push_back(cut(image, crop, actual, fullReference, options.maxEdge, kind, std::nullopt));
        else if (kind == "region" && plan.mode != InspectionMode::region)
            images.push_back(cut(image, region, actual, fullReference, options.maxEdge, kind, std::nullopt));
        else if (kind == "detail")
            images.push_back(cut(image, region, actual, fullReference, options.maxEdge, kind, std::nullopt));
        else {
            const std::int64_t edge =
                plan.mode == InspectionMode::overview ? 1280
                : plan.mode == InspectionMode::full
                    ? std::min<std::int64_t>(options.fullMaxEdge, std::max(image.width, image.height))
                    : options.maxEdge;
            images.push_back(cut(image, plan.mode == InspectionMode::region ? region : window, actual, fullReference,
                                 edge, std::string(RecordingCore::toString(plan.mode)), fullPNG));
        }
    }

    sinceOverview = plan.mode == InspectionMode::overview || plan.mode == InspectionMode::full ? 0 : sinceOverview + 1;
    previousLuma = luma;
    previousFocus = summary ? std::optional(summary->focusToken) : std::nullopt;
    previousReferenceID = fullReference.id;
    metrics.add("image_encoding", t3, RecordingClock::now());

    metrics.inspectionMode = std::string(RecordingCore::toString(plan.mode));
    metrics.fallbackReason = plan.reason;
    RecordingCore::JSONValue::Array transforms;
    for (const auto& picture : images) {
        metrics.images.push_back({picture.reference.transform.pixelWidth, picture.reference.transform.pixelHeight,
                                  std::int64_t(picture.png.size())});
        transforms.push_back(picture.reference.transform.json());
    }
    const std::string key = std::to_string(epoch) + ":" + std::string(RecordingCore::toString(plan.mode)) + ":" +
                            PlatformKit::sha256Hex(fullPNG) + ":" +
                            PlatformKit::base64Encoded(
                                DodedaZid::JSONWriter::canonicalCompact(RecordingCore::JSONValue(std::move(transforms))));

    NativeObservation observation;
    observation.reference = fullReference;
    observation.png = fullPNG;
    observation.cursorCropPNG = detailPNG;
    observation.cursorCropReference = cursorCropReference;
    observation.cursorRegionFingerprint = cursorFingerprint;
    if (summary)
        observation.elements = summary->items;
    observation.accessibilityComplete = false;
    InspectionPresentation presentation;
    presentation.plan = plan;
    presentation.images = std::move(images);
    presentation.accessibilityScope = summary ? summary->scope : "not-requested";
    presentation.focusToken = summary ? summary->focusToken : "unknown";
    presentation.imageKey = key;
    presentation.metrics = std::move(metrics);
    observation.presentation = std::move(presentation);
    return observation;
}

} // namespace RecordingKit
