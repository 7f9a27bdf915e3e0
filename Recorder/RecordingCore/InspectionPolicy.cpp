#include "Recorder/RecordingCore/InspectionPolicy.h"

#include "Recorder/RecordingCore/RecorderRounding.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 5> modeWords = {"auto", "region", "overview", "full", "state"};
} // namespace

std::string_view toString(InspectionMode mode) { return modeWords[static_cast<std::size_t>(mode)]; }
std::optional<InspectionMode> parseInspectionMode(std::string_view word) {
    return caseOfWord<InspectionMode>(modeWords, word);
}

void InspectionOptions::validate() const {
    const bool baselineFits = !baselineID || (!baselineID->empty() && characterCount(*baselineID) <= 256);
    if (maxEdge < 320 || maxEdge > 2400 || (region && !region->isValid()) || !baselineFits)
        throw RecordingError::invalid("Invalid inspection region, edge size (320–2400) or baseline ID.");
}

InspectionPlan InspectionPlan::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredWord<InspectionMode>("mode", parseInspectionMode), reader.requiredString("reason")};
}

JSONValue InspectionPlan::json() const {
    return RecordWriter().set("mode", std::string(toString(mode))).set("reason", reason);
}

namespace InspectionPolicy {

InspectionPlan choose(InspectionMode mode, bool first, bool outsideChange, bool broadChange, bool held, bool verified,
                      bool forceImage) {
    if (mode == InspectionMode::full)
        return {InspectionMode::full, "explicit-full"};
    if (mode == InspectionMode::overview)
        return {InspectionMode::overview, "explicit-overview"};
    if (first)
        return {InspectionMode::overview, "orientation"};
    if (outsideChange)
        return {InspectionMode::overview, "change-outside-region"};
    if (broadChange)
        return {InspectionMode::overview, "broad-change"};
    if (held)
        return {InspectionMode::region, "held-drag-detail"};
    if (forceImage)
        return {InspectionMode::region, "relevant-region"};
    if (mode == InspectionMode::state || (mode == InspectionMode::automatic && verified))
        return {InspectionMode::state, "state-evidence"};
    return {InspectionMode::region, "relevant-region"};
}

std::vector<std::string> pictures(const InspectionPlan& plan, InspectionMode requested, bool explicitRegion,
                                  bool forceImage, bool pointerInRegion) {
    if (plan.mode == InspectionMode::state)
        return {};
    std::vector<std::string> names = {std::string(toString(plan.mode))};
    if (plan.mode == InspectionMode::region && explicitRegion && !pointerInRegion)
        names.push_back("control-detail");
    if (plan.mode == InspectionMode::overview) {
        if (explicitRegion)
            names.push_back("region");
        else if (forceImage && requested == InspectionMode::region)
            names.push_back("detail");
    }
    return names;
}

} // namespace InspectionPolicy

namespace InspectionGeometry {

CoordinateRect crop(const CursorPoint& around, const std::optional<CoordinateRect>& target, const CoordinateRect& window,
                    double scale, std::int64_t maxEdge) {
    if (!window.isValid() || !around.isFinite() || !std::isfinite(scale) || scale <= 0 || maxEdge < 320 || maxEdge > 2400)
        throw RecordingError::invalid("Invalid inspection geometry.");
    const double span = static_cast<double>(maxEdge) / scale;
    const double width = std::min(span, window.width);
    const double height = std::min(span * 2 / 3, window.height);
    const double windowRight = window.x + window.width;
    const double windowBottom = window.y + window.height;
    double left = std::min(std::max(around.x - width / 2, window.x), windowRight - width);
    double top = std::min(std::max(around.y - height / 2, window.y), windowBottom - height);
    double right = left + width;
    double bottom = top + height;
    if (target && target->isValid()) {
        left = std::max(window.x, std::min(left, target->x - 24));
        top = std::max(window.y, std::min(top, target->y - 24));
        right = std::min(windowRight, std::max(right, target->x + target->width + 24));
        bottom = std::min(windowBottom, std::max(bottom, target->y + target->height + 24));
    }
    return {left, top, right - left, bottom - top};
}

CaptureTransform transform(const CoordinateRect& region, const CaptureTransform& native, std::int64_t maxEdge) {
    if (!region.isValid() || maxEdge < 1)
        throw RecordingError::invalid("Invalid image region.");
    const double nativeWidth = region.width * static_cast<double>(native.pixelWidth) / native.width;
    const double nativeHeight = region.height * static_cast<double>(native.pixelHeight) / native.height;
    const double factor = std::min(static_cast<double>(maxEdge) / std::max(nativeWidth, nativeHeight), 1.0);
    // Held to at least 1 and at most the native size, which a real picture keeps small.
    const auto side = [](double pixels) { return std::max<std::int64_t>(1, roundedClampedInt64(pixels)); };
    return CaptureTransform::checked(region.x, region.y, region.width, region.height, side(nativeWidth * factor),
                                     side(nativeHeight * factor));
}

} // namespace InspectionGeometry

InspectionTransmission InspectionBaselineCache::prepare(const std::string& id, const std::optional<std::string>& acknowledged,
                                                        const std::string& imageKey,
                                                        const std::map<std::string, std::string>& items,
                                                        const std::string& scope, bool complete, bool forceImage) const {
    InspectionTransmission next{id, std::nullopt, true, {}, {}, imageKey, items, scope, complete};
    const InspectionTransmission* p = previous_ ? &*previous_ : nullptr;
    const bool acknowledgedPrevious = p && acknowledged && *acknowledged == p->id;
    const auto sameKeys = [&] {
        return p->items.size() == items.size() &&
               std::equal(p->items.begin(), p->items.end(), items.begin(),
                          [](const auto& a, const auto& b) { return a.first == b.first; });
    };
    if (acknowledgedPrevious && scope == p->scope && ((p->complete && complete) || sameKeys())) {
        next.baseID = p->id;
        for (const auto& [key, value] : items) {
            auto old = p->items.find(key);
            if (old == p->items.end() || old->second != value)
                next.upsert.emplace(key, value);
        }
        if (complete)
            for (const auto& [key, value] : p->items)
                if (!items.count(key))
                    next.removed.push_back(key); // the map's order is the ascending text order
    } else {
        next.upsert = items;
    }
    next.sendImage = forceImage || !acknowledgedPrevious || imageKey != p->imageKey;
    return next;
}

} // namespace RecordingCore
