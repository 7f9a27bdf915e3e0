#pragma once
// The cached legibility scan of one take's movie: where the picture changed on a coarse
// grid, the text read at chosen moments, and the dialogs shown over a dimmed backdrop.
// Rectangles are in the recording's pixels, times in seconds on the movie's clock.
//
// The camera scan stores one file per scene and take under ".studio/camera-scans/" and
// every planner reads it through loadCached, which hands out a stored scan only while it
// still belongs to the take's movie. Every reader treats the scan as optional.
#include "DodedaZid/Compiler/FrameRect.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

class ProjectFiles;
struct SourceMedia;
struct Take;

struct TakeScan {
    static constexpr std::int64_t formatVersion = 3;
    static constexpr std::int64_t defaultGridWidth = 96;
    static constexpr std::int64_t defaultGridHeight = 54;
    static constexpr std::string_view cacheFolder = ".studio/camera-scans";
    // The largest grid side a stored scan may have; every scan written has 96 × 54.
    static constexpr std::int64_t largestGridSide = 10'000;
    // The most bytes of a cache file that loading reads.
    static constexpr std::int64_t fileLimit = 32 * 1024 * 1024;

    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;

        Rect() = default;
        Rect(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
        explicit Rect(const FrameRect& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}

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
        // Changed cells, row × gridWidth + column.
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

    // One grid cell by row and column.
    struct Cell {
        std::int64_t row = 0;
        std::int64_t column = 0;
        bool operator==(const Cell&) const = default;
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

    // Both grid sides are from 1 to largestGridSide. Readers use the cells only then.
    bool hasUsableGrid() const;
    // The row and column of a cell index; none when the grid is not usable or the index
    // lies outside it.
    std::optional<Cell> cell(std::int64_t index) const;

    // Reads the record; every required key with its type, and a usable grid. Cell indices
    // outside the grid are left out. Throws StudioError naming the first bad field.
    static TakeScan fromJSON(const JSONValue& json, const std::string& path);
    // The record with every key; absent optional dialog values are left out.
    JSONValue json() const;

    // ".studio/camera-scans/<scene id>-<take id>-v3.json", the joined ids made safe
    // character by character: ASCII letters, digits, "-" and "_" stay, every other
    // user-perceived character becomes one "_".
    static std::string cacheRelativePath(std::string_view sceneId, std::string_view takeId);

    // The stored scan of the scene's take when it still belongs to the movie: the width
    // and height are given, the movie and the cache file are regular files in the folder,
    // the file decodes with version 3, the take's id, the movie's current byte size and
    // the given recording size. Anything else gives none; it never throws.
    static std::optional<TakeScan> loadCached(const ProjectFiles& files, std::string_view sceneId, const Take& take,
                                              std::string_view movie, std::optional<std::int64_t> width,
                                              std::optional<std::int64_t> height);

    // The path naming the scanned movie: the shown source's "path" when it is a string,
    // else the take's path.
    static std::string moviePath(const Take& take, const SourceMedia* shown);

    // The texts of the frame read nearest to t: preferably one taken at most maxDelta
    // seconds before t or at most 0.15 s after it, else any within maxDelta either way;
    // the earlier frame wins a tie. Empty when none qualifies.
    const std::vector<TextBox>& ocrNear(double t, double maxDelta) const;

    // The first dim-backdrop dialog seen around the event, or none.
    std::optional<DimDialog> dimDialog(std::string_view eventId) const;

    bool operator==(const TakeScan&) const = default;
};

} // namespace DodedaZid
