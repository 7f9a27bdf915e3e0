#include "Recorder/RecordingCore/PointerCoordinates.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/Graphemes.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace RecordingCore {

namespace {
constexpr std::array<std::string_view, 4> spaceWords = {"global_display_points", "window_points",
                                                        "image_pixels", "normalized"};
} // namespace

std::string_view toString(PointerCoordinateSpace space) {
    return spaceWords[static_cast<std::size_t>(space)];
}

std::optional<PointerCoordinateSpace> parsePointerCoordinateSpace(std::string_view word) {
    return caseOfWord<PointerCoordinateSpace>(spaceWords, word);
}

CoordinateReference CoordinateReference::checked(std::string id, CaptureTransform transform,
                                                 std::int64_t createdNanoseconds, std::uint64_t revision) {
    if (id.empty() || PlatformKit::graphemeCount(id) > 256 || createdNanoseconds < 0)
        throw RecordingError::invalid("Invalid coordinate reference.");
    return {std::move(id), transform, createdNanoseconds, revision};
}

CoordinateReference CoordinateReference::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CoordinateReference reference;
    reference.id = reader.requiredString("id");
    reference.transform = reader.requiredRecord<CaptureTransform>("transform");
    reference.createdNanoseconds = reader.requiredInt64("createdNanoseconds");
    const auto revision = reader.optionalUInt64("revision");
    if (!revision)
        reader.required("revision"); // throws: the key is missing or null
    reference.revision = *revision;
    return reference;
}

JSONValue CoordinateReference::json() const {
    return RecordWriter()
        .set("id", id)
        .set("transform", transform.json())
        .set("createdNanoseconds", jsonInteger(createdNanoseconds))
        .set("revision", jsonInteger(revision));
}

CoordinateReferences::CoordinateReferences(std::int64_t capacity)
    : capacity_(std::clamp<std::int64_t>(capacity, 1, 128)) {}

void CoordinateReferences::insert(CoordinateReference reference) {
    std::erase_if(entries_, [&](const CoordinateReference& entry) { return entry.id == reference.id; });
    entries_.push_back(std::move(reference));
    while (static_cast<std::int64_t>(entries_.size()) > capacity_)
        entries_.erase(entries_.begin());
}

CoordinateReference CoordinateReferences::require(std::string_view id, std::uint64_t revision) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const CoordinateReference& entry) { return entry.id == id; });
    if (found == entries_.end())
        throw RecordingError::invalid(
            "Coordinate reference is not retained in this session (unknown or removed by "
            "bounded storage). Inspect the selected window and use its reference_id.");
    if (found->revision != revision)
        throw RecordingError::invalid(
            "Coordinate reference belongs to a different input state. Input or the selected "
            "target changed; inspect the selected window and use its new reference_id.");
    return *found;
}

namespace PointerCoordinates {

namespace {

// One number in the usual decimal text form, nothing else around it.
std::optional<double> finiteNumber(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

CursorPoint parse(std::string_view text) {
    const auto comma = text.find(',');
    const std::string_view message =
        "Coordinates must be two finite numbers, x,y. Signed values are allowed.";
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos)
        throw RecordingError::invalid(std::string(message));
    const auto x = finiteNumber(DodedaZid::jsTrimmed(text.substr(0, comma)));
    const auto y = finiteNumber(DodedaZid::jsTrimmed(text.substr(comma + 1)));
    if (!x || !y)
        throw RecordingError::invalid(std::string(message));
    return {*x, *y};
}

CursorPoint resolve(const CursorPoint& point, PointerCoordinateSpace space, const CoordinateRect& window,
                    const std::optional<CoordinateReference>& reference) {
    if (!point.isFinite() || !window.isValid())
        throw RecordingError::invalid("Invalid pointer geometry.");
    switch (space) {
    case PointerCoordinateSpace::global:
        return point;
    case PointerCoordinateSpace::windowPoints:
        if (!(point.x >= 0 && point.x < window.width && point.y >= 0 && point.y < window.height))
            throw RecordingError::invalid("Window-relative point is outside the window.");
        return {window.x + point.x, window.y + point.y};
    case PointerCoordinateSpace::imagePixels:
    case PointerCoordinateSpace::normalized:
        break;
    }
    if (!reference)
        throw RecordingError::invalid("Screenshot-relative coordinates require coordinate_reference.");
    const CaptureTransform& t = reference->transform;
    if (space == PointerCoordinateSpace::imagePixels) {
        const double pixelWidth = static_cast<double>(t.pixelWidth);
        const double pixelHeight = static_cast<double>(t.pixelHeight);
        if (!(point.x >= 0 && point.x < pixelWidth && point.y >= 0 && point.y < pixelHeight))
            throw RecordingError::invalid("Point is outside the referenced image.");
        return {t.x + t.width * (point.x / pixelWidth), t.y + t.height * (point.y / pixelHeight)};
    }
    if (!(point.x >= 0 && point.x < 1 && point.y >= 0 && point.y < 1))
        throw RecordingError::invalid("Point is outside the referenced image.");
    return {t.x + t.width * point.x, t.y + t.height * point.y};
}

void validate(const CursorPoint& point, const std::vector<CoordinateRect>& displays) {
    for (const auto& display : displays)
        if (contains(display, point))
            return;
    throw RecordingError::invalid("Point lies outside the actual active display bounds.");
}

} // namespace PointerCoordinates

} // namespace RecordingCore
