#include "Recorder/RecordingCore/VisualSettle.h"

#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace RecordingCore {

namespace {
double pointScale(double pixelsPerPoint) {
    return std::isfinite(pixelsPerPoint) && pixelsPerPoint > 0 ? pixelsPerPoint : 1;
}
} // namespace

std::string VisualSettleResult::journalDetails() const {
    return std::string("{\"timedOut\":") + (timedOut ? "true" : "false") +
           ",\"waitedMs\":" + std::to_string(waitedMilliseconds) + "}";
}

VisualSettleResult VisualSettleResult::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredInt64("settledAt"), reader.requiredBool("timedOut"), reader.requiredInt64("waitedMilliseconds"),
            reader.requiredInt64("quietMilliseconds"), reader.requiredInt64("capMilliseconds")};
}

JSONValue VisualSettleResult::json() const {
    return RecordWriter()
        .set("settledAt", jsonInteger(settledAt))
        .set("timedOut", timedOut)
        .set("waitedMilliseconds", jsonInteger(waitedMilliseconds))
        .set("quietMilliseconds", jsonInteger(quietMilliseconds))
        .set("capMilliseconds", jsonInteger(capMilliseconds));
}

VisualSettlePolicy::VisualSettlePolicy(std::int64_t since, std::int64_t startedAt, std::int64_t quietMilliseconds,
                                       std::int64_t capMilliseconds)
    : since_(since), startedAt_(startedAt), quietMilliseconds_(quietMilliseconds), capMilliseconds_(capMilliseconds) {
    if (quietMilliseconds < 0 || quietMilliseconds > 10000 || capMilliseconds < 0 || capMilliseconds > 10000)
        throw RecordingError::invalid("Settle quiet/cap must be 0–10000 ms.");
}

VisualSettlePolicy::Decision VisualSettlePolicy::decide(std::int64_t now, std::int64_t lastVisualChange) const {
    const std::int64_t lastChange = std::max(lastVisualChange, since_);
    const std::int64_t waited = std::max<std::int64_t>(now - startedAt_, 0);
    if (now - lastChange >= quietMilliseconds_ * 1'000'000)
        return VisualSettleResult{lastChange, false, waited / 1'000'000, quietMilliseconds_, capMilliseconds_};
    if (waited >= capMilliseconds_ * 1'000'000)
        return VisualSettleResult{now, true, waited / 1'000'000, quietMilliseconds_, capMilliseconds_};
    return Wait{};
}

std::int64_t VisualSettlePolicy::pollDelay(std::int64_t now, std::int64_t lastVisualChange) const {
    const std::int64_t quietEnd = std::max(lastVisualChange, since_) + quietMilliseconds_ * 1'000'000;
    const std::int64_t capEnd = startedAt_ + capMilliseconds_ * 1'000'000;
    return std::clamp<std::int64_t>(std::min(quietEnd, capEnd) - now, 1'000'000, pollNanoseconds);
}

bool VisualSettlePolicy::sampledPixelsIndicateChange(std::span<const std::uint32_t> previous,
                                                     std::span<const std::uint32_t> current, std::int64_t columns,
                                                     std::int64_t spacing, double pixelsPerPoint, int tolerance) {
    if (current.empty() || previous.size() != current.size() || columns < 1)
        return true;
    std::int64_t minRow = INT64_MAX, maxRow = -1, minColumn = INT64_MAX, maxColumn = -1;
    for (std::size_t i = 0; i < current.size(); ++i) {
        const std::uint32_t a = previous[i], b = current[i];
        if (a == b)
            continue;
        bool changed = false;
        for (int shift = 0; shift <= 16; shift += 8)
            changed |= std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance;
        if (!changed)
            continue;
        const auto index = static_cast<std::int64_t>(i);
        minRow = std::min(minRow, index / columns);
        maxRow = std::max(maxRow, index / columns);
        minColumn = std::min(minColumn, index % columns);
        maxColumn = std::max(maxColumn, index % columns);
    }
    if (maxRow < 0)
        return false;
    const double height = static_cast<double>(maxRow - minRow + 1) * static_cast<double>(spacing) / pointScale(pixelsPerPoint);
    return !(height <= caretMaximumHeightPoints && minColumn == maxColumn);
}

std::optional<bool> VisualSettlePolicy::dirtyRectsIndicateChange(const std::optional<std::vector<CoordinateRect>>& rects,
                                                                 double pixelsPerPoint) {
    if (!rects)
        return std::nullopt;
    const double scale = pointScale(pixelsPerPoint);
    return std::any_of(rects->begin(), rects->end(), [scale](const CoordinateRect& r) {
        return std::isfinite(r.width) && std::isfinite(r.height) && r.height > 0 && r.width / scale > caretMaximumWidthPoints;
    });
}

} // namespace RecordingCore
