#pragma once
// How the coordinates an agent types ("x,y" in one of four spaces) become a point of the
// global display space. Points read off a picture need the reference handed out with
// that picture, which records how it maps to the screen and the input state it showed,
// so that coordinates from an outdated or forgotten picture are refused.
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

enum class PointerCoordinateSpace { global, windowPoints, imagePixels, normalized };
std::string_view toString(PointerCoordinateSpace);
std::optional<PointerCoordinateSpace> parsePointerCoordinateSpace(std::string_view);

// What is remembered of one picture handed to the agent.
struct CoordinateReference {
    std::string id;
    CaptureTransform transform;
    // Host-clock time at which the picture was taken.
    std::int64_t createdNanoseconds = 0;
    // The session's input revision when the picture was taken.
    std::uint64_t revision = 0;

    // Throws RecordingError invalid for an empty id, one of more than 256 characters or a
    // negative time; the transform is taken as it is.
    static CoordinateReference checked(std::string id, CaptureTransform transform,
                                       std::int64_t createdNanoseconds, std::uint64_t revision);

    static CoordinateReference fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CoordinateReference&) const = default;
};

// The references of one recording session, oldest first, at most `capacity` of them.
class CoordinateReferences {
public:
    // The capacity is clamped to 1...128.
    explicit CoordinateReferences(std::int64_t capacity);

    const std::vector<CoordinateReference>& entries() const { return entries_; }
    std::int64_t capacity() const { return capacity_; }

    // Replaces an entry of the same id and makes the new one the newest; evicts the
    // oldest beyond the capacity.
    void insert(CoordinateReference reference);
    // A copy of the entry. Throws RecordingError invalid when the id is not retained or
    // the entry belongs to another input revision.
    CoordinateReference require(std::string_view id, std::uint64_t revision) const;

private:
    std::vector<CoordinateReference> entries_;
    std::int64_t capacity_;
};

namespace PointerCoordinates {

// "x,y": two finite numbers, blanks around each allowed. Throws RecordingError invalid.
CursorPoint parse(std::string_view text);
// The global point of a point given in a space: window points against the frame of the
// window that receives input, picture pixels and fractions against the reference.
// Throws RecordingError invalid.
CursorPoint resolve(const CursorPoint& point, PointerCoordinateSpace space, const CoordinateRect& window,
                    const std::optional<CoordinateReference>& reference);
// Throws RecordingError invalid unless one valid display frame holds the point.
void validate(const CursorPoint& point, const std::vector<CoordinateRect>& displays);

} // namespace PointerCoordinates

} // namespace RecordingCore
