#include "DodedaZid/Compiler/VideoGeometry.h"

#include "DodedaZid/Compiler/BoundedCache.h"
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Model/Take.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace DodedaZid {

namespace {

std::optional<std::int64_t> safeInteger(const JSONValue* value) {
    return value ? value->safeIntegerValue() : std::nullopt;
}

const JSONValue* member(const JSONValue* value, std::string_view key) {
    return value ? (*value)[key] : nullptr;
}

std::optional<double> number(const JSONValue* value) {
    return value ? value->numberValue() : std::nullopt;
}

std::int64_t evenFloor(std::int64_t value) {
    return value - value % 2;
}

// A value already limited to the video's range, truncated toward zero.
std::int64_t truncated(double value) {
    return checkedInt64(std::trunc(value)).value_or(0);
}

} // namespace

// --- TakeScale

double TakeScale::readableTextPixels(std::int64_t videoHeight) {
    return static_cast<double>(videoHeight) * 20 / 1080;
}

double TakeScale::textPixels(double pixelsPerPoint, double pageZoom, double scale, double points) {
    return scale * (pageZoom * (pixelsPerPoint * points));
}

std::string TakeScale::number(double x) {
    const double r = std::round(x * 100) / 100;
    char buffer[64];
    if (r == std::trunc(r) && std::isfinite(r))
        std::snprintf(buffer, sizeof buffer, "%.0f", r);
    else if (const double tenths = r * 10; tenths == std::trunc(tenths))
        std::snprintf(buffer, sizeof buffer, "%.1f", r);
    else
        std::snprintf(buffer, sizeof buffer, "%.2f", r);
    return buffer;
}

std::optional<double> TakeScale::textPixels() const {
    if (!pixelsPerPoint)
        return std::nullopt;
    return ((*pixelsPerPoint * appTextPoints) * pageZoom) * defaultScale;
}

double TakeScale::sharpZoom() const {
    return std::max(1 / defaultScale, 1.0);
}

double TakeScale::goodZoom() const {
    return std::max(1.5 / defaultScale, 1.0);
}

std::pair<double, double> TakeScale::minimumSharpView() const {
    return {static_cast<double>(video.width), static_cast<double>(video.height)};
}

std::string TakeScale::summary() const {
    if (defaultScale <= 1.0001)
        return "shown at " + number(defaultScale) + ", sharp";
    return "enlarged " + number(defaultScale) + " times, " + (defaultScale <= 1.500000001 ? "slightly soft" : "soft");
}

JSONValue TakeScale::json() const {
    const auto size = [](double w, double h) {
        return std::to_string(truncated(w)) + " \u00d7 " + std::to_string(truncated(h));
    };
    const double w = static_cast<double>(video.width);
    const double h = static_cast<double>(video.height);
    const std::string advice = "Views down to " + size(w, h) + " recording pixels stay sharp (a zoom of " +
                               number(sharpZoom()) + " from the default view); down to " + size(w / 1.5, h / 1.5) +
                               " with \"sharpness\": \"good\"; down to " + size(w * 0.5, h * 0.5) +
                               " with \"sharpness\": \"enlarged\" (soft).";
    JSONObject object;
    object.set("width", JSONValue::integer(width));
    object.set("height", JSONValue::integer(height));
    object.set("pixelsPerPoint", pixelsPerPoint ? JSONValue(*pixelsPerPoint) : JSONValue());
    if (pageZoom != 1)
        object.set("pageZoom", JSONValue(pageZoom));
    object.set("video", JSONValue::object({{"width", JSONValue::integer(video.width)},
                                           {"height", JSONValue::integer(video.height)}}));
    object.set("defaultView", JSONValue(canvas ? "canvas" : "fitted"));
    object.set("defaultScale", JSONValue(roundedToDecimals(defaultScale, 3)));
    const auto text = textPixels();
    object.set("textPixels", text ? JSONValue(roundedToDecimals(*text, 1)) : JSONValue());
    object.set("shown", JSONValue(summary()));
    object.set("sharpZoom", JSONValue(roundedToDecimals(sharpZoom(), 2)));
    object.set("goodZoom", JSONValue(roundedToDecimals(goodZoom(), 2)));
    object.set("sharpnessLimit", JSONValue(advice));
    return JSONValue(std::move(object));
}

// --- VideoGeometry

PixelSize VideoGeometry::videoSize(const JSONObject& output, const std::vector<PixelSize>& footage) {
    const JSONValue* size = output.get("size");
    const auto askedWidth = safeInteger(member(size, "width"));
    const auto askedHeight = safeInteger(member(size, "height"));
    if (askedWidth && askedHeight && *askedWidth >= 2 && *askedWidth <= 7680 && *askedHeight >= 2 &&
        *askedHeight <= 4320)
        return {evenFloor(*askedWidth), evenFloor(*askedHeight)};

    const auto fallbackWidth = safeInteger(output.get("width"));
    const auto fallbackHeight = safeInteger(output.get("height"));
    const PixelSize fallback{fallbackWidth.value_or(0), fallbackHeight.value_or(0)};

    // Counted in first-met order, so that sizes of equal count and area keep the first met.
    std::vector<std::pair<PixelSize, std::int64_t>> counts;
    for (const auto& size : footage) {
        if (size.width < 2 || size.height < 2)
            continue;
        const auto found =
            std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == size; });
        if (found == counts.end())
            counts.emplace_back(size, 1);
        else
            ++found->second;
    }
    if (counts.empty())
        return fallback;
    const auto area = [](const PixelSize& s) { return static_cast<double>(s.width) * static_cast<double>(s.height); };
    const auto* best = &counts.front();
    for (const auto& entry : counts)
        if (entry.second > best->second || (entry.second == best->second && area(entry.first) > area(best->first)))
            best = &entry;
    const double w = static_cast<double>(best->first.width);
    const double h = static_cast<double>(best->first.height);
    const double s = std::min({1.0, 7680 / w, 4320 / h});
    const auto side = [&](double value) {
        const std::int64_t whole = truncated(s * value);
        return whole < 2 ? std::int64_t{2} : evenFloor(whole);
    };
    return {side(w), side(h)};
}

TakeScale VideoGeometry::takeScale(std::int64_t width, std::int64_t height, std::optional<double> pixelsPerPoint,
                                   double pageZoom, PixelSize video, std::optional<double> padding) {
    const double inset = padding.value_or(0) * static_cast<double>(video.height);
    TakeScale scale;
    scale.width = width;
    scale.height = height;
    scale.pixelsPerPoint = pixelsPerPoint;
    scale.pageZoom = pageZoom;
    scale.video = video;
    scale.defaultScale = std::min((static_cast<double>(video.height) - 2 * inset) / static_cast<double>(height),
                                  (static_cast<double>(video.width) - 2 * inset) / static_cast<double>(width));
    scale.canvas = padding.has_value();
    return scale;
}

// --- TakeFacts

namespace {

std::string captureWord(const JSONValue* value) {
    if (value)
        if (const auto* text = value->stringValue())
            return *text;
    return "window";
}

struct CaptureShape {
    double x, y, width, height, windowWidth, windowHeight;
};

std::optional<CaptureShape> captureShape(const JSONValue* geometry) {
    const JSONValue* rectangle = member(geometry, "rectangle");
    const JSONValue* window = member(geometry, "window");
    if (!rectangle || !window)
        return std::nullopt;
    const auto x = number(member(rectangle, "x"));
    const auto y = number(member(rectangle, "y"));
    const auto w = number(member(rectangle, "width"));
    const auto h = number(member(rectangle, "height"));
    const auto ww = number(member(window, "width"));
    const auto wh = number(member(window, "height"));
    if (!x || !y || !w || !h || !ww || !wh)
        return std::nullopt;
    return CaptureShape{*x, *y, *w, *h, *ww, *wh};
}

bool isNonEmptyObject(const JSONValue& value) {
    const auto* object = value.objectValue();
    return object && !object->isEmpty();
}

// The process-wide answers of the take-level readers, one per version of a manifest.
BoundedCache<std::optional<double>>& manifestScales() {
    static auto* shared = new BoundedCache<std::optional<double>>(1024);
    return *shared;
}

std::optional<ProjectFiles::FileInfo> manifestFile(const ProjectFiles& files, const Take& take) {
    try {
        return files.optionalFile(TakeFacts::manifestPath(take));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<JSONValue> parsedManifest(const ProjectFiles::FileInfo& file) {
    try {
        return JSONParser::parse(ProjectFiles::text(file));
    } catch (...) {
        return std::nullopt;
    }
}

// The remembered or freshly read fact of the manifest's current version; none when the
// manifest is missing.
template <class Read>
std::optional<std::optional<double>> rememberedFact(const ProjectFiles& files, const Take& take,
                                                    std::string_view suffix, Read read) {
    const auto file = manifestFile(files, take);
    if (!file)
        return std::nullopt;
    const std::string key = file->absolutePath + ":" + std::to_string(file->size) + ":" +
                            std::to_string(file->lastModified) + std::string(suffix);
    if (auto hit = manifestScales().find(key))
        return hit;
    std::optional<double> value;
    if (const auto manifest = parsedManifest(*file))
        value = read(*manifest);
    return manifestScales().store(key, value);
}

} // namespace

std::optional<double> TakeFacts::pixelsPerPoint(const JSONValue& manifest) {
    if (!isNonEmptyObject(manifest))
        return std::nullopt;
    const auto scale = number(member(manifest["captureGeometry"], "pointPixelScale"));
    if (scale && std::isfinite(*scale) && *scale > 0)
        return scale;
    return std::nullopt;
}

double TakeFacts::pageZoom(const JSONValue& manifest) {
    for (const JSONValue* candidate :
         {member(manifest["cdp"], "pageZoom"), member(manifest["captureGeometry"], "pageZoom")}) {
        const auto zoom = number(candidate);
        if (zoom && std::isfinite(*zoom) && *zoom >= 0.25 && *zoom <= 5)
            return *zoom;
    }
    return 1;
}

bool TakeFacts::hasWindowCorners(const JSONValue& manifest) {
    if (captureWord(manifest["captureMode"]) != "window")
        return false;
    const JSONValue* geometry = manifest["captureGeometry"];
    if (!isNonEmptyObject(manifest) || !geometry)
        return true;
    if (captureWord((*geometry)["area"]) != "window")
        return false;
    if (const auto shape = captureShape(geometry))
        return std::abs(shape->x) <= 1 && std::abs(shape->y) <= 1 && std::abs(shape->width - shape->windowWidth) <= 1 &&
               std::abs(shape->height - shape->windowHeight) <= 1;
    return true;
}

TakeFacts::CornerEdges TakeFacts::windowCornerEdges(const JSONValue& manifest) {
    if (captureWord(manifest["captureMode"]) != "window")
        return {false, false};
    const JSONValue* geometry = manifest["captureGeometry"];
    if (!geometry)
        return {true, true};
    if (const auto shape = captureShape(geometry)) {
        if (std::abs(shape->x) > 1 || std::abs(shape->x + shape->width - shape->windowWidth) > 1)
            return {false, false};
        return {std::abs(shape->y) <= 1, std::abs(shape->y + shape->height - shape->windowHeight) <= 1};
    }
    return captureWord((*geometry)["area"]) == "window" ? CornerEdges{true, true} : CornerEdges{false, false};
}

std::string TakeFacts::manifestPath(const Take& take) {
    const auto slash = take.path.rfind('/');
    return (slash == std::string::npos ? std::string() : take.path.substr(0, slash)) + "/manifest.json";
}

std::optional<double> TakeFacts::pixelsPerPoint(const ProjectFiles& files, const Take& take) {
    const auto fact = rememberedFact(files, take, "",
                                     [](const JSONValue& manifest) { return pixelsPerPoint(manifest); });
    return fact ? *fact : std::nullopt;
}

double TakeFacts::pageZoom(const ProjectFiles& files, const Take& take) {
    const auto fact = rememberedFact(files, take, ":pageZoom", [](const JSONValue& manifest) {
        return std::optional<double>(pageZoom(manifest));
    });
    return fact && *fact ? **fact : 1;
}

bool TakeFacts::hasWindowCorners(const ProjectFiles& files, const Take& take) {
    const auto file = manifestFile(files, take);
    if (!file)
        return true;
    const auto manifest = parsedManifest(*file);
    return manifest ? hasWindowCorners(*manifest) : true;
}

} // namespace DodedaZid
