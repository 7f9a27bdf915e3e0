// How far the bound page is scrolled and can scroll, in the take's screen points.
#include "Recorder/RecordingCore/CDP/CDPInputEngine.h"

#include <cmath>

namespace RecordingCore {

bool CDPPageScroll::atEnd(std::string_view direction) const {
    if (direction == "down")
        return y >= maxY - 1;
    if (direction == "up")
        return y <= 1;
    if (direction == "right")
        return x >= maxX - 1;
    return x <= 1;
}

CDPPageScroll CDPPageScroll::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredNumber("x"), reader.requiredNumber("y"), reader.requiredNumber("max_x"),
            reader.requiredNumber("max_y")};
}

JSONValue CDPPageScroll::json() const {
    RecordWriter writer;
    writer.set("x", JSONValue(x));
    writer.set("y", JSONValue(y));
    writer.set("max_x", JSONValue(maxX));
    writer.set("max_y", JSONValue(maxY));
    return writer;
}

Task<std::optional<CDPPageScroll>> CDPInputEngine::pageScroll() {
    auto admitted = requireReadOnlyConnection();
    co_await std::move(admitted);
    auto reading = metrics();
    const CDPJSON values = co_await std::move(reading);
    auto again = requireReadOnlyConnection();
    co_await std::move(again);
    if (!mapping_ || !values.isObject())
        co_return std::nullopt;
    const auto scrollX = cdpMember(values, "scrollX").numberValue();
    const auto scrollY = cdpMember(values, "scrollY").numberValue();
    const auto scrollMaxX = cdpMember(values, "scrollMaxX").numberValue();
    const auto scrollMaxY = cdpMember(values, "scrollMaxY").numberValue();
    if (!scrollX || !scrollY || !scrollMaxX || !scrollMaxY)
        co_return std::nullopt;
    const double pointsPerPixel = mapping_->globalViewport.width / mapping_->cssWidth;
    const auto points = [pointsPerPixel](double css) { return std::round(css * pointsPerPixel * 10) / 10; };
    co_return CDPPageScroll{points(*scrollX), points(*scrollY), points(*scrollMaxX), points(*scrollMaxY)};
}

} // namespace RecordingCore
