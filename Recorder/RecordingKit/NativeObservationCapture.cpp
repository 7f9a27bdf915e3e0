#include "PlatformKit/Hashing/SHA256.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/FilterStill.h"
#include "Recorder/RecordingKit/NativeInspectionState.h"
#include "Recorder/RecordingKit/NativeObservation.h"
#include "Recorder/RecordingKit/ObservationPictures.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit::NativeObservationCapture {

using RecordingCore::CaptureArea;
using RecordingCore::CaptureTransform;
using RecordingCore::CoordinateRect;
using RecordingCore::CoordinateReference;
using RecordingCore::CursorPoint;
using RecordingCore::RecordingError;

namespace {

const char* const contentMessage = "The window's picture does not hold its content rectangle; look again.";

// Rounds to the nearest, halves away from zero, within the int range.
int rounded(double value) {
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        throw RecordingError::io(contentMessage);
    return int(std::round(value));
}

} // namespace

std::vector<AXObservationItem> nearestFirst(std::vector<AXObservationItem> items, const CursorPoint& cursor) {
    auto distance = [&](const AXObservationItem& item) {
        const auto& f = *item.frame;
        return std::hypot(f.x + f.width / 2 - cursor.x, f.y + f.height / 2 - cursor.y);
    };
    std::stable_sort(items.begin(), items.end(), [&](const AXObservationItem& a, const AXObservationItem& b) {
        if (!a.frame || !b.frame)
            return a.frame.has_value() && !b.frame.has_value();
        return distance(a) < distance(b);
    });
    return items;
}

NativeObservation capture(CaptureTarget& target, std::uint64_t revision, const CursorPoint& cursor, bool includeAX,
                          bool crop, const std::optional<RecordingCore::InspectionOptions>& inspection,
                          NativeInspectionState* state, bool fullWindow, bool pageOnly) {
    target.validate(std::nullopt, false);

    const auto& options = target.options();
    const bool captureArea = !fullWindow && (options.framing.area == CaptureArea::content || options.cdp.has_value());
    const CaptureTransform T = captureArea ? target.transform : target.observationTransform;
    const auto content = captureArea ? target.windowContentRect() : std::nullopt;
    const bool cutAfterwards = captureArea && content.has_value();
    std::optional<CoordinateRect> source;
    if (captureArea && !content)
        source = target.sourceRect;
    else if (!captureArea)
        source = target.observationSourceRect;
    const CaptureTransform& size = cutAfterwards ? target.observationTransform : T;

    CaptureFilter filter = target.observationFilter;
    if (!pageOnly) {
        if (target.panelServiceFilter)
            filter = *target.panelServiceFilter;
        else if (target.browserPopupFilter)
            filter = *target.browserPopupFilter;
    }
    const std::int64_t captureStarted = RecordingClock::now();
    const auto windows = target.desktop().windows ? target.desktop().windows->windows()
                                                  : std::vector<PlatformKit::SystemWindow>{};
    PlatformKit::PixelPicture picture =
        filterStill(filter, source, int(size.pixelWidth), int(size.pixelHeight), windows);

    if (cutAfterwards) {
        const double W = target.observationTransform.width, H = target.observationTransform.height;
        const double w = picture.width, h = picture.height;
        if (!(W > 0 && H > 0 && w > 0 && h > 0))
            throw RecordingError::io(contentMessage);
        const double sx = w / W, sy = h / H;
        // The content rectangle within the window: the filmed area less the window's corner.
        const CoordinateRect local{T.x - target.observationTransform.x, T.y - target.observationTransform.y, T.width,
                                   T.height};
        const int cutWidth = std::abs(sx * T.width - double(T.pixelWidth)) < 1 ? int(T.pixelWidth)
                                                                                 : rounded(sx * local.width);
        const int cutHeight = std::abs(sy * T.height - double(T.pixelHeight)) < 1 ? int(T.pixelHeight)
                                                                                   : rounded(sy * local.height);
        const int x = std::max(0, rounded(sx * local.x));
        const int y = std::max(0, rounded(sy * local.y));
        const int width = std::min(cutWidth, picture.width - x);
        const int height = std::min(cutHeight, picture.height - y);
        if (width < 1 || height < 1 || width < cutWidth - 1 || height < cutHeight - 1)
            throw RecordingError::io(contentMessage);
        auto cut = ObservationPictures::cropped(picture, x, y, width, height);
        if (!cut)
            throw RecordingError::io(contentMessage);
        picture = std::move(*cut);
    }

    target.validate(std::nullopt, false);

    const std::int64_t created = RecordingClock::now();
    const auto transform = CaptureTransform::checked(T.x, T.y, T.width, T.height, picture.width, picture.height);
    const auto reference = CoordinateReference::checked(referenceID(), transform, created, revision);

    // The region around the pointer, in the picture's pixels.
    std::optional<std::string> regionPNG;
    std::optional<CoordinateReference> regionReference;
    std::vector<std::uint8_t> fingerprint;
    const double px = (cursor.x - T.x) * picture.width / T.width;
    const double py = (cursor.y - T.y) * picture.height / T.height;
    if (std::isfinite(px) && std::isfinite(py) && std::abs(px) < 1e9 && std::abs(py) < 1e9) {
        const double left = std::max(0.0, std::floor(px - regionWidth / 2));
        const double top = std::max(0.0, std::floor(py - regionHeight / 2));
        const double right = std::min(double(picture.width), std::floor(px - regionWidth / 2) + regionWidth);
        const double bottom = std::min(double(picture.height), std::floor(py - regionHeight / 2) + regionHeight);
        if (right > left && bottom > top)
            if (const auto region =
                    ObservationPictures::cropped(picture, int(left), int(top), int(right - left), int(bottom - top))) {
                regionPNG = png(*region);
                const auto digest = PlatformKit::sha256(*regionPNG);
                fingerprint.assign(digest.begin(), digest.end());
                if (crop)
                    regionReference = CoordinateReference::checked(
                        referenceID(),
                        CaptureTransform::checked(T.x + T.width * left / picture.width,
                                                  T.y + T.height * top / picture.height,
                                                  T.width * (right - left) / picture.width,
                                                  T.height * (bottom - top) / picture.height, region->width,
                                                  region->height),
                        created, revision);
            }
    }

    if (inspection && state)
        return state->present(picture, transform, reference, regionPNG, fingerprint, regionReference, target, cursor,
                              *inspection, captureStarted);

    NativeObservation observation;
    observation.reference = reference;
    if (includeAX) {
        const auto reading = NativeCompletionProbe::read(target);
        observation.elements = nearestFirst(reading.items, cursor);
        observation.accessibilityComplete = reading.complete && reading.items.size() <= elementLimit;
        if (observation.elements.size() > elementLimit)
            observation.elements.resize(elementLimit);
    }
    observation.png = png(picture);
    if (crop)
        observation.cursorCropPNG = regionPNG;
    observation.cursorCropReference = regionReference;
    observation.cursorRegionFingerprint = std::move(fingerprint);
    return observation;
}

} // namespace RecordingKit::NativeObservationCapture
