#include "Recorder/RecordingCore/RecordingSharpness.h"

#include "Recorder/RecordingCore/RecorderRounding.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace RecordingCore {

namespace {

double roundedTo(double value, double decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

std::string shownLabel(double fit) {
    if (fit <= 1.0001)
        return "shown at " + RecordingSharpness::text(fit) + ", sharp";
    if (fit <= 1.500000001)
        return "enlarged " + RecordingSharpness::text(fit) + " times, slightly soft";
    return "enlarged " + RecordingSharpness::text(fit) + " times, soft";
}

std::string integerText(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
    return buffer;
}

// The largest even number not above value.
std::int64_t evenFloor(std::int64_t value) { return value & ~std::int64_t{1}; }

std::string joined(const std::vector<std::string>& sentences) {
    std::string text;
    for (const auto& sentence : sentences) {
        if (!text.empty())
            text += ' ';
        text += sentence;
    }
    return text;
}

} // namespace

std::string RecordingSharpness::text(double value) {
    const double rounded = roundedTo(value, 2);
    char buffer[400];
    if (!std::isfinite(rounded) || rounded == std::trunc(rounded))
        std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
    else if (std::round(rounded * 10) / 10 == rounded)
        std::snprintf(buffer, sizeof buffer, "%.1f", rounded);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    return buffer;
}

RecordingSharpness::RecordingSharpness(std::int64_t encodedWidth, std::int64_t encodedHeight, double pointPixelScale,
                                       Video video, bool zoomIntoWork, std::optional<double> pageZoom,
                                       std::optional<AvailableCapture> availableCapture)
    : video(std::move(video)) {
    const double videoWidth = static_cast<double>(this->video.width);
    const double videoHeight = static_cast<double>(this->video.height);
    // A page zoom counts only when it is a finite number above zero.
    const bool zoomed = pageZoom && std::isfinite(*pageZoom) && *pageZoom > 0;
    const double zoom = zoomed ? *pageZoom : 1;
    const double p = std::isfinite(pointPixelScale) && pointPixelScale > 0 ? pointPixelScale : 1;
    const std::int64_t width = encodedWidth > 1 ? encodedWidth : 1;
    const std::int64_t height = encodedHeight > 1 ? encodedHeight : 1;

    const double fit = std::min(videoHeight / static_cast<double>(height), videoWidth / static_cast<double>(width));
    const double sharp = std::max(1 / fit, 1.0);
    // The closest zoom the camera is allowed: the sharp zoom when that leaves the studio
    // room to frame the work, else twice the whole view.
    const double closest = sharp >= 1.3888888878888888 ? sharp : std::max(sharp, 2 / fit);
    const double wholeView = 13 * p * zoom * fit;
    const double sharpest = wholeView * closest;
    const double readable = 20 * videoHeight / 1080;

    std::optional<std::string> suggestion;
    if (availableCapture && availableCapture->width >= 16 && availableCapture->height >= 16) {
        const double aspect = videoWidth / videoHeight;
        const double cap = (zoomIntoWork ? 1.25 : 1.0) * videoWidth / p;
        const double widest = std::min({aspect * availableCapture->height, availableCapture->width, cap});
        const auto pointsWide = DodedaZid::checkedInt64(std::floor(widest));
        const auto pointsHigh = DodedaZid::checkedInt64(std::floor(widest / aspect));
        const auto pixelsWide = pointsWide ? DodedaZid::checkedInt64(std::floor(p * static_cast<double>(*pointsWide)))
                                           : std::nullopt;
        const auto pixelsHigh = pointsHigh ? DodedaZid::checkedInt64(std::floor(p * static_cast<double>(*pointsHigh)))
                                           : std::nullopt;
        if (pixelsWide && pixelsHigh) {
            const double suggestedWidth = static_cast<double>(evenFloor(*pixelsWide)) / p;
            const double suggestedHeight = static_cast<double>(evenFloor(*pixelsHigh)) / p;
            if (p * suggestedWidth >= 1.04 * static_cast<double>(width) && suggestedHeight >= 16) {
                const double suggestedFit =
                    std::min(videoWidth / (p * suggestedWidth), videoHeight / (p * suggestedHeight));
                SuggestedCapture capture{roundedClampedInt64(suggestedWidth), roundedClampedInt64(suggestedHeight),
                                         shownLabel(suggestedFit)};
                const std::string w = std::to_string(capture.width);
                const std::string h = std::to_string(capture.height);
                suggestion = " This display has room for " + w + " × " + h + " points in the video's shape (" +
                             capture.shown + "): pass capture_width " + w + " and capture_height " + h + ".";
                suggestedCapture = std::move(capture);
            }
        }
    }

    std::vector<std::string> warnings;
    if (fit > 1.0001)
        warnings.push_back("The take (" + std::to_string(width) + " × " + std::to_string(height) +
                           " pixels) will be enlarged " + text(fit) + " times in the " +
                           std::to_string(this->video.width) + " × " + std::to_string(this->video.height) +
                           " video, so it is soft and no zoom into it is sharp. Record a larger picture "
                           "(capture_width and capture_height, or a desktop take's sharp display_mode), or ask the "
                           "person whether the tutorial can use a smaller video size." +
                           suggestion.value_or(""));
    if (p < 2)
        warnings.push_back("The window is on a display with " + text(p) +
                           " pixel per point: text is half as sharp as on a Retina display. Move the window to a "
                           "Retina display, or record it larger.");
    if (zoomIntoWork && sharpest < readable - 0.5) {
        const std::string readableText = integerText(readable);
        if (!zoomed)
            warnings.push_back("The app's 13-point text is about " + text(sharpest) +
                               " pixels tall even at the closest zoom; about " + readableText +
                               " reads well. Enlarge the app's text first (a web app's page zoom of 125 to 150 %, "
                               "or the app's own zoom).");
        else
            warnings.push_back("The page's 13-point text, at its page zoom of " + integerText(zoom * 100) +
                               " %, is about " + text(sharpest) + " pixels tall even at the closest zoom; about " +
                               readableText +
                               " reads well. Zoom the page in further first (the browser's page zoom), then prepare "
                               "again.");
    }

    recordingWidth = width;
    recordingHeight = height;
    pixelsPerPoint = roundedTo(p, 2);
    fitScale = roundedTo(fit, 3);
    shown = shownLabel(fit);
    sharpZoom = roundedTo(sharp, 2);
    textPixels = {roundedTo(wholeView, 1), roundedTo(sharpest, 1), roundedTo(readable, 1)};
    if (zoomed)
        this->pageZoom = roundedTo(zoom, 3);
    if (!warnings.empty())
        warning = joined(warnings);
}

RecordingSharpness RecordingSharpness::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingSharpness sharpness;
    const RecordReader video(reader.required("video"), reader.pathOf("video"));
    sharpness.video = {video.requiredInt64("width"), video.requiredInt64("height"), video.requiredString("source")};
    sharpness.shown = reader.requiredString("shown");
    sharpness.warning = reader.optionalString("warning");
    if (const JSONValue* suggested = reader.member("suggested_capture")) {
        const RecordReader capture(*suggested, reader.pathOf("suggested_capture"));
        sharpness.suggestedCapture = SuggestedCapture{capture.requiredInt64("width"), capture.requiredInt64("height"),
                                                      capture.requiredString("shown")};
    }
    sharpness.recordingWidth = reader.requiredInt64("recording_width");
    sharpness.recordingHeight = reader.requiredInt64("recording_height");
    sharpness.pixelsPerPoint = reader.requiredNumber("pixels_per_point");
    sharpness.fitScale = reader.requiredNumber("fit_scale");
    sharpness.sharpZoom = reader.requiredNumber("sharp_zoom");
    const RecordReader text(reader.required("text_pixels"), reader.pathOf("text_pixels"));
    sharpness.textPixels = {text.requiredNumber("whole_view"), text.requiredNumber("sharpest_zoom"),
                            text.requiredNumber("readable")};
    sharpness.pageZoom = reader.optionalNumber("page_zoom");
    return sharpness;
}

JSONValue RecordingSharpness::json() const {
    RecordWriter writer;
    writer.set("video", RecordWriter()
                            .set("width", jsonInteger(video.width))
                            .set("height", jsonInteger(video.height))
                            .set("source", video.source));
    writer.set("shown", shown).setIfPresent("warning", warning);
    if (suggestedCapture)
        writer.set("suggested_capture", RecordWriter()
                                            .set("width", jsonInteger(suggestedCapture->width))
                                            .set("height", jsonInteger(suggestedCapture->height))
                                            .set("shown", suggestedCapture->shown));
    return writer.set("recording_width", jsonInteger(recordingWidth))
        .set("recording_height", jsonInteger(recordingHeight))
        .set("pixels_per_point", pixelsPerPoint)
        .set("fit_scale", fitScale)
        .set("sharp_zoom", sharpZoom)
        .set("text_pixels", RecordWriter()
                                .set("whole_view", textPixels.wholeView)
                                .set("sharpest_zoom", textPixels.sharpestZoom)
                                .set("readable", textPixels.readable))
        .setIfPresent("page_zoom", pageZoom);
}

} // namespace RecordingCore
