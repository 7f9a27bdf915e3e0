// The page at other zooms: each zoom emulated by overriding the viewport size and device
// scale, measured and pictured, then the override cleared and the page checked back.
#include "PlatformKit/Text/Base64.h"
#include "Recorder/RecordingCore/CDP/CDPBridgeProbe.h"
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"
#include "Recorder/RecordingCore/CDP/CDPPageScripts.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <array>
#include <cmath>

namespace RecordingCore {

namespace {

bool withinZoomRange(double zoom) {
    return std::isfinite(zoom) && zoom >= CDPZoomPreview::minimumZoom && zoom <= CDPZoomPreview::maximumZoom;
}

std::optional<double> positive(const CDPJSON& metrics, std::string_view key) {
    const auto value = cdpMember(metrics, key).numberValue();
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

// The command itself, not a coroutine of its own.
Task<CDPJSON> overrideSize(CDPTransport& transport, double width, double height, double scale) {
    JSONObject params;
    params.set("width", JSONValue(width));
    params.set("height", JSONValue(height));
    params.set("deviceScaleFactor", JSONValue(scale));
    params.set("mobile", JSONValue(false));
    return transport.command("Emulation.setDeviceMetricsOverride", std::move(params));
}

// Strict PNG bytes of a screenshot reply, or none.
std::optional<std::vector<std::uint8_t>> screenshotPNG(const CDPJSON& reply) {
    static constexpr std::array<std::uint8_t, 8> signature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    const std::string* data = cdpMember(reply, "data").stringValue();
    if (!reply.isObject() || !data || data->size() > CDPInputEngine::maximumScreenshotBytes)
        return std::nullopt;
    auto bytes = PlatformKit::base64Decoded(*data);
    if (!bytes || bytes->size() < signature.size() || !std::equal(signature.begin(), signature.end(), bytes->begin()))
        return std::nullopt;
    return bytes;
}

} // namespace

std::vector<double> CDPInputEngine::checkedZooms(std::vector<double> zooms) {
    if (zooms.empty() || zooms.size() > CDPZoomPreview::maximumZooms)
        throw RecordingError::invalid("zooms takes 1 to " + std::to_string(CDPZoomPreview::maximumZooms) +
                                      " page zooms, such as [1, 1.1, 1.25].");
    for (const double zoom : zooms)
        if (!withinZoomRange(zoom))
            throw RecordingError::invalid("Each zoom must be from 0.25 to 5 (1 is 100 %).");
    return zooms;
}

Task<CDPJSON> CDPInputEngine::documentMetrics(CDPTransport& transport, std::string expectedURL) {
    auto reading = CDPBridgeProbe::evaluate(transport, std::string(CDPPageScripts::documentMetrics),
                                            "Reading the page's size");
    const CDPJSON metrics = co_await std::move(reading);
    if (!metrics.isObject())
        throw RecordingError::interrupted("The page's size could not be read.");
    const std::string* url = cdpMember(metrics, "url").stringValue();
    if (!url || *url != expectedURL)
        throw RecordingError::invalid("The selected document changed during the zoom preview.");
    co_return metrics;
}

Task<CDPZoomPreview> CDPInputEngine::zoomPreview(CDPTransport& transport, std::vector<double> zooms,
                                                 std::string expectedURL, std::optional<double> backing, Sleep settle) {
    zooms = checkedZooms(std::move(zooms));
    auto starting = documentMetrics(transport, expectedURL);
    const CDPJSON start = co_await std::move(starting);
    const auto width = positive(start, "width");
    const auto height = positive(start, "height");
    const auto ratio = positive(start, "devicePixelRatio");
    if (!width || !height || !ratio)
        throw RecordingError::invalid("The page did not report its viewport; nothing was changed.");

    std::optional<double> layoutZoom;
    try {
        auto asking = transport.command("Page.getLayoutMetrics", {});
        const CDPJSON layout = co_await std::move(asking);
        layoutZoom = cdpMember(cdpMember(layout, "cssVisualViewport"), "zoom").numberValue();
        if (!layoutZoom)
            layoutZoom = cdpMember(cdpMember(layout, "visualViewport"), "zoom").numberValue();
    } catch (const TaskCancelled&) {
        throw;
    } catch (const std::exception&) {
        // Older browsers do not report their zoom; the display's backing scale then tells it.
    }
    double current = 0;
    if (layoutZoom && withinZoomRange(*layoutZoom))
        current = *layoutZoom;
    else if (backing && *backing > 0 && withinZoomRange(*ratio / *backing))
        current = *ratio / *backing;
    else
        throw RecordingError::invalid("Cannot tell the page's current zoom; nothing was changed.");

    CDPZoomPreview preview;
    preview.currentZoom = current;
    preview.pointWidth = *width * current;
    preview.pointHeight = *height * current;
    std::exception_ptr pending;
    try {
        for (const double zoom : zooms) {
            const double askedWidth = std::round(*width * current / zoom);
            const double askedHeight = std::round(*height * current / zoom);
            const double scale = zoom * (*ratio / current);
            auto overriding = overrideSize(transport, askedWidth, askedHeight, scale);
            co_await std::move(overriding);
            auto settling = settle(300);
            co_await std::move(settling);
            auto measuring = documentMetrics(transport, expectedURL);
            CDPJSON measured = co_await std::move(measuring);
            const auto gotWidth = positive(measured, "width");
            const auto gotHeight = positive(measured, "height");
            if (gotWidth && gotHeight &&
                (std::fabs(*gotWidth - askedWidth) > 1 || std::fabs(*gotHeight - askedHeight) > 1)) {
                const double measuredScale = cdpMember(measured, "devicePixelRatio").numberValue().value_or(scale);
                const double divisor = measuredScale > 0 ? measuredScale : scale;
                auto correcting = overrideSize(transport, std::round(askedWidth * askedWidth / *gotWidth),
                                               std::round(askedHeight * askedHeight / *gotHeight),
                                               scale * scale / divisor);
                co_await std::move(correcting);
                auto resettling = settle(300);
                co_await std::move(resettling);
                auto remeasuring = documentMetrics(transport, expectedURL);
                measured = co_await std::move(remeasuring);
            }
            const auto viewportWidth = cdpMember(measured, "width").numberValue();
            const auto viewportHeight = cdpMember(measured, "height").numberValue();
            const auto clientWidth = cdpMember(measured, "clientWidth").numberValue();
            const auto scrollWidth = cdpMember(measured, "scrollWidth").numberValue();
            const auto scrollHeight = cdpMember(measured, "scrollHeight").numberValue();
            if (!viewportWidth || !viewportHeight || !clientWidth || !scrollWidth || !scrollHeight)
                throw RecordingError::invalid("The page did not report its size at zoom " + decimalText(zoom) + ".");
            JSONObject params;
            params.set("format", JSONValue("png"));
            params.set("fromSurface", JSONValue(true));
            params.set("captureBeyondViewport", JSONValue(false));
            auto capturing = transport.command("Page.captureScreenshot", std::move(params));
            const CDPJSON shot = co_await std::move(capturing);
            auto png = screenshotPNG(shot);
            if (!png)
                throw RecordingError::invalid("CDP did not return a bounded PNG screenshot at zoom " +
                                              decimalText(zoom) + ".");
            CDPZoomPreview::Entry entry;
            entry.zoom = zoom;
            entry.viewportWidth = *viewportWidth;
            entry.viewportHeight = *viewportHeight;
            entry.documentWidth = *scrollWidth;
            entry.documentHeight = *scrollHeight;
            entry.overflowsHorizontally = *clientWidth + 1 < *scrollWidth;
            entry.exact = std::fabs(*viewportWidth - askedWidth) <= 1 && std::fabs(*viewportHeight - askedHeight) <= 1;
            entry.png = std::move(*png);
            preview.entries.push_back(std::move(entry));
        }
    } catch (...) {
        pending = std::current_exception();
    }

    const bool wasConnected = transport.isConnected();
    bool cleared = false;
    if (transport.isConnected()) {
        std::optional<std::string> problem;
        try {
            auto clearing = transport.command("Emulation.clearDeviceMetricsOverride", {});
            co_await std::move(clearing);
            cleared = true;
        } catch (const std::exception& error) {
            problem = error.what();
        }
        if (problem) {
            std::string text;
            if (pending) {
                try {
                    std::rethrow_exception(pending);
                } catch (const std::exception& earlier) {
                    text = std::string(earlier.what()) + " ";
                } catch (...) {
                }
            }
            throw RecordingError::interrupted(text + "The page's size emulation could not be cleared: " + *problem +
                                              ". Reload the page or close its debugging connection before recording.");
        }
    }
    if (pending)
        std::rethrow_exception(pending);
    if (transport.isConnected()) {
        auto settling = settle(100);
        co_await std::move(settling);
        auto reading = documentMetrics(transport, expectedURL);
        const CDPJSON after = co_await std::move(reading);
        const double afterWidth = cdpMember(after, "width").numberValue().value_or(0);
        const double afterHeight = cdpMember(after, "height").numberValue().value_or(0);
        const auto afterRatio = cdpMember(after, "devicePixelRatio").numberValue();
        preview.restored = after.isObject() && std::fabs(afterWidth - *width) <= 1 &&
                           std::fabs(afterHeight - *height) <= 1 && afterRatio && *afterRatio == *ratio;
    } else {
        preview.restored = cleared || !wasConnected;
    }
    co_return preview;
}

} // namespace RecordingCore
