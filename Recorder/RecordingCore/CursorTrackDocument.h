#pragma once
// The pointer track of a take, cursor-track.json: every pointer, key and pointer-
// appearance event of the take on the time line and in the pixels of the take's joined
// clean movie, beside that movie in the take folder. Also the rule that picks a pointer
// shape from the element under the pointer.
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

// Every shape in declaration order.
inline constexpr std::array<CursorShape, 11> allCursorShapes = {
    CursorShape::arrow,      CursorShape::ibeam,      CursorShape::pointer,   CursorShape::grab,
    CursorShape::grabbing,   CursorShape::crosshair,  CursorShape::resizeEW,  CursorShape::resizeNS,
    CursorShape::resizeNESW, CursorShape::resizeNWSE, CursorShape::notAllowed};

// What the pointer is doing while its shape is chosen.
enum class CursorSemanticAction { hover, type, drag };

namespace CursorSemantics {

// The shape for the accessibility role and state of the element under the pointer, a
// shape the caller already knows, and what the pointer does: a drag grabs, typing shows
// the I-beam, a disabled element refuses, then the hint, then links and text roles.
CursorShape resolve(const std::optional<std::string>& role, bool enabled, std::optional<CursorShape> hint,
                    CursorSemanticAction action);

} // namespace CursorSemantics

// One event of the track, times and points on the joined movie.
struct CursorTrackFrame {
    std::int64_t timeNanoseconds = 0;
    // The dotted journal kind ("pointer.down", "cursor.menu"...).
    std::string kind;
    std::optional<CursorPoint> point;
    std::optional<CursorShape> shape;
    // How the recorder chose the shape: "explicit", "accessibility-role", "fallback", "action".
    std::optional<std::string> shapeSource;
    std::optional<std::int64_t> button;
    std::optional<std::uint64_t> modifiers;
    std::optional<std::string> actionID;
    std::optional<std::int64_t> scene;
    // The menu picture of "cursor.menu", the tooltip of "cursor.tooltip".
    std::optional<std::string> text;

    // Missing or null optional keys read as absent; unknown keys are ignored.
    static CursorTrackFrame fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CursorTrackFrame&) const = default;
};

struct CursorTrackDocument {
    static constexpr std::int64_t currentSchemaVersion = 2;
    static constexpr std::string_view fileName = "cursor-track.json";

    std::int64_t schemaVersion = currentSchemaVersion;
    // The movie's file name in the same folder: "tutorial.mov".
    std::string video;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::int64_t durationNanoseconds = 0;
    // The drawn pointer's height in movie pixels.
    double cursorSize = 0;
    bool clickEffects = true;
    // In non-decreasing time.
    std::vector<CursorTrackFrame> events;

    CursorTrackDocument() = default;
    CursorTrackDocument(std::string video, std::int64_t pixelWidth, std::int64_t pixelHeight,
                        std::int64_t durationNanoseconds, double cursorSize,
                        std::vector<CursorTrackFrame> events);

    // Every key required. Reading checks types and ranges only; whether the track can be
    // played is the playback's check.
    static CursorTrackDocument fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    // The file's bytes: compact, keys sorted at every level, no final line feed.
    std::string encoded() const;
    // Throws RecordingError invalid for text that is no track document.
    static CursorTrackDocument decode(std::string_view text);

    bool operator==(const CursorTrackDocument&) const = default;
};

} // namespace RecordingCore
