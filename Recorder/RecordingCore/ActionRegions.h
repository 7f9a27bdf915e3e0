#pragma once
// What an action aimed at and what it made appear, in the pixels of the take's exported
// movie, and where the picture changed because of it: a coarse grid of per-cell colour
// means of one frame, and the groups of changed cells between two grids.
#include "Recorder/RecordingCore/ActionTargetElement.h"
#include "Recorder/RecordingCore/CaptureTransform.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace RecordingCore {

struct ActionTarget {
    CoordinateRect rect;
    std::optional<std::string> role;
    std::optional<std::string> label;
    std::string source;
    std::optional<double> textPoints;

    // A text size that is not a positive finite number is dropped; any other is rounded
    // to hundredths.
    static ActionTarget make(const CoordinateRect& rect, std::optional<std::string> role, std::optional<std::string> label,
                             std::string source, std::optional<double> textPoints);
    // The element in movie pixels; none for an element under 2 points either way, one the
    // movie does not show, or one that covers too much of the picture to be a control.
    static std::optional<ActionTarget> from(const ActionTargetElement& element, const CaptureTransform& transform);

    static ActionTarget fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionTarget&) const = default;
};

// A window, menu, sheet, popover or dialog that appeared during an action.
struct ActionOpened {
    CoordinateRect rect;
    std::string kind;
    std::optional<std::string> application;

    static ActionOpened fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionOpened&) const = default;
};

// Red, green and blue means of each cell of a frame, row by row.
struct ChangeGrid {
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::int64_t cellWidth = 0;
    std::int64_t cellHeight = 0;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::vector<std::uint8_t> values;

    // Summarises a 32-bit BGRA frame by sampling every cell on a lattice of cell / 4
    // pixels. None for a frame under one pixel, a cell under 4 pixels, or a buffer whose
    // rows or length do not hold the frame.
    static std::optional<ChangeGrid> make(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height,
                                          std::int64_t bytesPerRow, std::int64_t cell);

    bool operator==(const ChangeGrid&) const = default;
};

namespace ChangeRegions {

struct Result {
    // The union of every changed region; none when nothing changed.
    std::optional<CoordinateRect> bounds;
    // The largest regions first, at most the limit.
    std::vector<CoordinateRect> parts;

    bool operator==(const Result&) const = default;
};

// Groups of cells whose colour moved by more than the threshold, joined across gaps of
// one cell, thin marks dropped, outside the ignored rectangles, in movie pixels.
Result diff(const ChangeGrid& earlier, const ChangeGrid& later, int threshold, std::size_t limit,
            const std::vector<CoordinateRect>& ignoring);

} // namespace ChangeRegions

} // namespace RecordingCore
