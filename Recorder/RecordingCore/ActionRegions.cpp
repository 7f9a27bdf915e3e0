#include "Recorder/RecordingCore/ActionRegions.h"

#include "Recorder/RecordingCore/MoviePixels.h"
#include "Recorder/RecordingCore/RecorderText.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

// ---- Targets and opened windows ---------------------------------------------------------

ActionTarget ActionTarget::make(const CoordinateRect& rect, std::optional<std::string> role,
                                std::optional<std::string> label, std::string source, std::optional<double> textPoints) {
    if (textPoints && (!std::isfinite(*textPoints) || *textPoints <= 0))
        textPoints.reset();
    if (textPoints)
        textPoints = std::round(*textPoints * 100) / 100;
    return {rect, std::move(role), std::move(label), std::move(source), textPoints};
}

std::optional<ActionTarget> ActionTarget::from(const ActionTargetElement& element, const CaptureTransform& transform) {
    if (!(element.frame.width >= 2) || !(element.frame.height >= 2))
        return std::nullopt;
    const auto rect = MoviePixels::rect(element.frame, transform);
    if (!rect || !MoviePixels::isControl(*rect, element.role, transform))
        return std::nullopt;
    std::optional<std::string> label;
    if (element.label)
        label = characterPrefix(*element.label, 200);
    return make(*rect, element.role, std::move(label), element.source == "cdp" ? "dom" : element.source, std::nullopt);
}

ActionTarget ActionTarget::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredRecord<CoordinateRect>("rect"), reader.optionalString("role"), reader.optionalString("label"),
            reader.requiredString("source"), reader.optionalNumber("textPoints")};
}

JSONValue ActionTarget::json() const {
    RecordWriter writer;
    writer.set("rect", rect.json());
    writer.setIfPresent("role", role);
    writer.setIfPresent("label", label);
    writer.set("source", source);
    writer.setIfPresent("textPoints", textPoints);
    return writer;
}

ActionOpened ActionOpened::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredRecord<CoordinateRect>("rect"), reader.requiredString("kind"),
            reader.optionalString("application")};
}

JSONValue ActionOpened::json() const {
    RecordWriter writer;
    writer.set("rect", rect.json());
    writer.set("kind", kind);
    writer.setIfPresent("application", application);
    return writer;
}

// ---- Change grid ------------------------------------------------------------------------

std::optional<ChangeGrid> ChangeGrid::make(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height,
                                           std::int64_t bytesPerRow, std::int64_t cell) {
    // Frames of a real capture stay far below these sizes; the bounds keep the arithmetic
    // below exact.
    constexpr std::int64_t largestSide = 1 << 20;
    if (width < 1 || height < 1 || cell < 4 || width > largestSide || height > largestSide || cell > largestSide)
        return std::nullopt;
    if (bytesPerRow < width * 4 || bytesPerRow > (std::int64_t(1) << 30))
        return std::nullopt;
    if (static_cast<std::int64_t>(bgra.size()) < (height - 1) * bytesPerRow + width * 4)
        return std::nullopt;

    ChangeGrid grid;
    grid.columns = (width + cell - 1) / cell;
    grid.rows = (height + cell - 1) / cell;
    grid.cellWidth = grid.cellHeight = cell;
    grid.pixelWidth = width;
    grid.pixelHeight = height;
    grid.values.assign(static_cast<std::size_t>(grid.columns * grid.rows * 3), 0);
    const std::int64_t step = cell / 4;
    for (std::int64_t r = 0; r < grid.rows; ++r) {
        const std::int64_t rowEnd = std::min((r + 1) * cell, height);
        for (std::int64_t k = 0; k < grid.columns; ++k) {
            const std::int64_t columnEnd = std::min((k + 1) * cell, width);
            std::uint64_t blue = 0, green = 0, red = 0, count = 0;
            for (std::int64_t y = r * cell; y < rowEnd; y += step) {
                const std::uint8_t* row = bgra.data() + y * bytesPerRow;
                for (std::int64_t x = k * cell; x < columnEnd; x += step) {
                    const std::uint8_t* pixel = row + x * 4;
                    blue += pixel[0];
                    green += pixel[1];
                    red += pixel[2];
                    ++count;
                }
            }
            if (count > 0) {
                const auto at = static_cast<std::size_t>((r * grid.columns + k) * 3);
                grid.values[at] = static_cast<std::uint8_t>(red / count);
                grid.values[at + 1] = static_cast<std::uint8_t>(green / count);
                grid.values[at + 2] = static_cast<std::uint8_t>(blue / count);
            }
        }
    }
    return grid;
}

// ---- Changed regions --------------------------------------------------------------------

namespace ChangeRegions {

namespace {

struct Group {
    std::int64_t minX, maxX, minY, maxY;
    std::int64_t area() const { return (maxX - minX + 1) * (maxY - minY + 1); }
};

void clearIgnored(std::vector<char>& changed, const ChangeGrid& grid, const CoordinateRect& rect) {
    if (!rect.isValid())
        return;
    const double cw = static_cast<double>(grid.cellWidth);
    const double ch = static_cast<double>(grid.cellHeight);
    const double firstColumn = std::max(0.0, std::floor(rect.x / cw));
    const double lastColumn = std::min(static_cast<double>(grid.columns - 1), std::ceil((rect.x + rect.width) / cw) - 1);
    const double firstRow = std::max(0.0, std::floor(rect.y / ch));
    const double lastRow = std::min(static_cast<double>(grid.rows - 1), std::ceil((rect.y + rect.height) / ch) - 1);
    if (!(firstColumn <= lastColumn) || !(firstRow <= lastRow))
        return;
    for (auto row = static_cast<std::int64_t>(firstRow); row <= static_cast<std::int64_t>(lastRow); ++row)
        for (auto column = static_cast<std::int64_t>(firstColumn); column <= static_cast<std::int64_t>(lastColumn); ++column)
            changed[static_cast<std::size_t>(row * grid.columns + column)] = 0;
}

} // namespace

Result diff(const ChangeGrid& a, const ChangeGrid& b, int threshold, std::size_t limit,
            const std::vector<CoordinateRect>& ignoring) {
    if (a.columns != b.columns || a.rows != b.rows || a.cellWidth != b.cellWidth || a.values.size() != b.values.size())
        return {};
    if (a.columns < 1 || a.rows < 1 || a.cellWidth < 1 || a.cellHeight < 1 ||
        a.values.size() != static_cast<std::size_t>(a.columns * a.rows * 3))
        return {};
    const std::int64_t columns = a.columns, rows = a.rows;
    std::vector<char> changed(static_cast<std::size_t>(columns * rows), 0);
    for (std::size_t cell = 0; cell < changed.size(); ++cell)
        for (std::size_t channel = 0; channel < 3; ++channel)
            if (std::abs(int(a.values[cell * 3 + channel]) - int(b.values[cell * 3 + channel])) > threshold)
                changed[cell] = 1;
    for (const auto& rect : ignoring)
        clearIgnored(changed, a, rect);

    std::vector<Group> groups;
    std::vector<char> visited(changed.size(), 0);
    std::vector<std::int64_t> pending;
    for (std::int64_t start = 0; start < columns * rows; ++start) {
        if (!changed[static_cast<std::size_t>(start)] || visited[static_cast<std::size_t>(start)])
            continue;
        Group group{start % columns, start % columns, start / columns, start / columns};
        visited[static_cast<std::size_t>(start)] = 1;
        pending.assign(1, start);
        while (!pending.empty()) {
            const std::int64_t cell = pending.back();
            pending.pop_back();
            const std::int64_t x = cell % columns, y = cell / columns;
            group.minX = std::min(group.minX, x);
            group.maxX = std::max(group.maxX, x);
            group.minY = std::min(group.minY, y);
            group.maxY = std::max(group.maxY, y);
            for (std::int64_t ny = std::max<std::int64_t>(0, y - 2); ny <= std::min(rows - 1, y + 2); ++ny)
                for (std::int64_t nx = std::max<std::int64_t>(0, x - 2); nx <= std::min(columns - 1, x + 2); ++nx) {
                    const auto neighbour = static_cast<std::size_t>(ny * columns + nx);
                    if (changed[neighbour] && !visited[neighbour]) {
                        visited[neighbour] = 1;
                        pending.push_back(ny * columns + nx);
                    }
                }
        }
        if (group.minX == group.maxX && group.maxY - group.minY < 3)
            continue;
        groups.push_back(group);
    }
    if (groups.empty())
        return {};
    std::stable_sort(groups.begin(), groups.end(), [](const Group& l, const Group& r) { return l.area() > r.area(); });

    Result result;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const Group& g = groups[i];
        const double x = static_cast<double>(g.minX * a.cellWidth);
        const double y = static_cast<double>(g.minY * a.cellHeight);
        const double r = static_cast<double>(std::min((g.maxX + 1) * a.cellWidth, a.pixelWidth));
        const double bottomEdge = static_cast<double>(std::min((g.maxY + 1) * a.cellHeight, a.pixelHeight));
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, r);
        bottom = std::max(bottom, bottomEdge);
        if (i < limit)
            result.parts.push_back({x, y, r - x, bottomEdge - y});
    }
    result.bounds = CoordinateRect{left, top, right - left, bottom - top};
    return result;
}

} // namespace ChangeRegions

} // namespace RecordingCore
