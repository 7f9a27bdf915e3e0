#pragma once
// The cached legibility scan of one take's movie: where the picture changed on a coarse
// grid, the text read at chosen moments, and the dialogs shown over a dimmed backdrop.
// Rectangles are in the recording's pixels, times in seconds on the movie's clock.
#include "DodedaZid/Compiler/FrameRect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct TakeScan {
    static constexpr std::int64_t formatVersion = 3;
    static constexpr std::int64_t defaultGridWidth = 96;
    static constexpr std::int64_t defaultGridHeight = 54;

    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        FrameRect frameRect() const { return FrameRect{x, y, width, height}; }
        bool operator==(const Rect&) const = default;
    };

    struct TextBox {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        std::string text;
        FrameRect rect() const { return FrameRect{x, y, width, height}; }
        bool operator==(const TextBox&) const = default;
    };

    struct OCRFrame {
        double seconds = 0;
        std::vector<TextBox> texts;
        bool operator==(const OCRFrame&) const = default;
    };

    struct ChangedBlock {
        Rect rect;
        std::int64_t cellCount = 0;
        bool operator==(const ChangedBlock&) const = default;
    };

    struct DiffSample {
        double seconds = 0;
        // Changed cells, row × 96 + column.
        std::vector<std::int64_t> cells;
        std::vector<ChangedBlock> blocks;
        bool operator==(const DiffSample&) const = default;
    };

    struct DimDialog {
        std::string eventId;
        double dimK = 0;
        double dimConform = 0;
        std::optional<Rect> dialogRect;
        std::optional<bool> isLift;
        std::optional<std::vector<Rect>> changedAfter;
        std::optional<double> changedShare;
        bool operator==(const DimDialog&) const = default;
    };

    std::int64_t version = formatVersion;
    std::string takeId;
    std::int64_t movieSize = 0;
    std::int64_t movieLastModified = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t gridWidth = defaultGridWidth;
    std::int64_t gridHeight = defaultGridHeight;
    std::vector<DiffSample> samples;
    std::vector<OCRFrame> ocr;
    std::vector<DimDialog> dimDialogs;

    bool operator==(const TakeScan&) const = default;
};

} // namespace DodedaZid
