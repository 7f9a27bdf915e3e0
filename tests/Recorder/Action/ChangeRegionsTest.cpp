#include "Recorder/RecordingCore/ActionRegions.h"
#include "Recorder/RecordingKit/MovieFrames.h"

#include "tests/Recorder/Action/ActionTestSupport.h"
#include "tests/Support/ChildProcess.h"

#include <gtest/gtest.h>

using namespace RecordingCore;
using namespace ActionTests;

namespace {

// A BGRA frame of one colour, with optional padding at the end of each row.
struct Frame {
    std::int64_t width, height, bytesPerRow;
    std::vector<std::uint8_t> bytes;

    Frame(std::int64_t w, std::int64_t h, std::int64_t padding = 0, std::uint8_t grey = 100)
        : width(w), height(h), bytesPerRow(w * 4 + padding), bytes(static_cast<std::size_t>(bytesPerRow * h), 0xEE) {
        fill(0, 0, w, h, grey, grey, grey);
    }
    void fill(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint8_t r, std::uint8_t g,
              std::uint8_t b) {
        for (std::int64_t row = y; row < y + h; ++row)
            for (std::int64_t column = x; column < x + w; ++column) {
                auto* pixel = bytes.data() + row * bytesPerRow + column * 4;
                pixel[0] = b;
                pixel[1] = g;
                pixel[2] = r;
                pixel[3] = 255;
            }
    }
    ChangeGrid grid(std::int64_t cell = 8) const { return *ChangeGrid::make(bytes, width, height, bytesPerRow, cell); }
};

// A grid whose cells are all grey but for the changed cells listed as (column, row).
ChangeGrid gridWith(std::int64_t columns, std::int64_t rows, const std::vector<std::pair<int, int>>& changed,
                    std::uint8_t delta = 50) {
    ChangeGrid grid{columns, rows, 8, 8, columns * 8, rows * 8,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(columns * rows * 3), 100)};
    for (auto [column, row] : changed)
        grid.values[static_cast<std::size_t>((row * columns + column) * 3 + 1)] = static_cast<std::uint8_t>(100 + delta);
    return grid;
}

ChangeRegions::Result diffFromGrey(const ChangeGrid& later, std::size_t limit = 8,
                                   const std::vector<CoordinateRect>& ignoring = {}) {
    return ChangeRegions::diff(gridWith(later.columns, later.rows, {}), later, 6, limit, ignoring);
}

} // namespace

TEST(ChangeGrid, MakesCellMeansAndRefusesUnusableFrames) {
    const Frame frame(17, 9);
    EXPECT_EQ(ChangeGrid::make(frame.bytes, 0, 9, 68, 8), std::nullopt);
    EXPECT_EQ(ChangeGrid::make(frame.bytes, 17, 0, 68, 8), std::nullopt);
    EXPECT_EQ(ChangeGrid::make(frame.bytes, 17, 9, 68, 3), std::nullopt);
    // A buffer that does not hold the frame it claims gives no grid instead of a read past its end.
    EXPECT_EQ(ChangeGrid::make(frame.bytes, 17, 9, 67, 8), std::nullopt);
    EXPECT_EQ(ChangeGrid::make(std::span(frame.bytes).first(frame.bytes.size() - 1), 17, 9, 68, 8), std::nullopt);
    EXPECT_EQ(ChangeGrid::make(frame.bytes, 17, 10, 68, 8), std::nullopt);

    Frame edges(17, 9);
    edges.fill(16, 0, 1, 9, 10, 20, 30);  // the last pixel column
    edges.fill(0, 8, 16, 1, 200, 150, 90); // the last pixel row
    const auto grid = edges.grid();
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.cellWidth, 8);
    EXPECT_EQ(grid.pixelWidth, 17);
    EXPECT_EQ(grid.values.size(), 18u);
    EXPECT_EQ(std::vector<std::uint8_t>(grid.values.begin() + 6, grid.values.begin() + 9), (std::vector<std::uint8_t>{10, 20, 30}));
    EXPECT_EQ(std::vector<std::uint8_t>(grid.values.begin() + 9, grid.values.begin() + 12),
              (std::vector<std::uint8_t>{200, 150, 90}));

    // Cell size 4 samples every pixel: a mean over 16 pixels, rounded down.
    Frame fine(4, 4);
    fine.fill(0, 0, 1, 1, 115, 100, 100);
    EXPECT_EQ(fine.grid(4).values, (std::vector<std::uint8_t>{100, 100, 100}));
    fine.fill(1, 0, 1, 1, 115, 100, 100);
    EXPECT_EQ(fine.grid(4).values, (std::vector<std::uint8_t>{101, 100, 100}));

    Frame padded(17, 9, 36);
    padded.fill(3, 2, 9, 5, 1, 2, 3);
    Frame tight(17, 9);
    tight.fill(3, 2, 9, 5, 1, 2, 3);
    EXPECT_EQ(padded.grid(), tight.grid());
}

TEST(ChangeRegions, GroupsChangedCells) {
    struct Case {
        std::string name;
        std::vector<std::pair<int, int>> changed;
        std::vector<CoordinateRect> parts;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one cell dropped", {{3, 3}}, {}},
        {"vertical run of three dropped", {{3, 1}, {3, 2}, {3, 3}}, {}},
        {"vertical run of four kept", {{3, 1}, {3, 2}, {3, 3}, {3, 4}}, {{24, 8, 8, 32}}},
        {"two side by side kept", {{3, 3}, {4, 3}}, {{24, 24, 16, 8}}},
        {"a gap of one cell joins", {{3, 2}, {5, 2}}, {{24, 16, 24, 8}}},
        {"blocks one apart join", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 0}, {4, 0}, {3, 1}, {4, 1}}, {{0, 0, 40, 16}}},
        {"blocks two apart stay apart",
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {4, 0}, {5, 0}, {4, 1}, {5, 1}},
         {{0, 0, 16, 16}, {32, 0, 16, 16}}},
        {"largest first, ties in scan order",
         {{8, 0}, {9, 0}, {0, 5}, {1, 5}, {0, 6}, {1, 6}, {8, 8}, {9, 8}},
         {{0, 40, 16, 16}, {64, 0, 16, 8}, {64, 64, 16, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = diffFromGrey(gridWith(10, 10, c.changed));
        EXPECT_EQ(result.parts, c.parts);
        EXPECT_EQ(result.bounds.has_value(), !c.parts.empty());
    }
}

TEST(ChangeRegions, ThresholdLimitIgnoringAndEdges) {
    EXPECT_EQ(diffFromGrey(gridWith(4, 4, {{1, 1}, {2, 1}}, 6)).bounds, std::nullopt);
    EXPECT_EQ(diffFromGrey(gridWith(4, 4, {{1, 1}, {2, 1}}, 7)).parts.size(), 1u);

    EXPECT_EQ(ChangeRegions::diff(gridWith(4, 4, {}), gridWith(5, 4, {{1, 1}, {2, 1}}), 6, 8, {}), ChangeRegions::Result{});

    const auto three = gridWith(20, 20, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {10, 0}, {11, 0}, {15, 15}, {16, 15}, {15, 16}});
    const auto limited = diffFromGrey(three, 1);
    EXPECT_EQ(limited.parts, (std::vector<CoordinateRect>{{0, 0, 16, 16}}));
    EXPECT_EQ(limited.bounds, (CoordinateRect{0, 0, 136, 136}));
    const auto none = diffFromGrey(three, 0);
    EXPECT_TRUE(none.parts.empty());
    EXPECT_EQ(none.bounds, (CoordinateRect{0, 0, 136, 136}));

    // Three changed columns of full height; the ignore rectangles clear some of them.
    std::vector<std::pair<int, int>> columns;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            columns.emplace_back(column, row);
    const auto band = gridWith(6, 4, columns);
    EXPECT_EQ(diffFromGrey(band, 8, {{0, 0, 16, 32}}).parts, (std::vector<CoordinateRect>{{16, 0, 8, 32}}));
    EXPECT_EQ(diffFromGrey(band, 8, {{0.5, 0, 16, 32}}).parts, std::vector<CoordinateRect>{});
    EXPECT_EQ(diffFromGrey(band, 8, {{0, 0, 0, 32}}).parts, (std::vector<CoordinateRect>{{0, 0, 24, 32}}));
    EXPECT_EQ(diffFromGrey(band, 8, {{-50, -50, 10, 10}}).parts, (std::vector<CoordinateRect>{{0, 0, 24, 32}}));

    // A frame 17 pixels wide: the group reaching the last column ends at the frame's edge.
    Frame before(17, 16), after(17, 16);
    after.fill(8, 0, 9, 16, 0, 0, 0);
    const auto edge = ChangeRegions::diff(before.grid(), after.grid(), 6, 8, {});
    EXPECT_EQ(edge.parts, (std::vector<CoordinateRect>{{8, 0, 9, 16}}));
}

TEST(ChangeRegions, FindsTheBoxThatAppearsInAMovie) {
    WendlorinTests::TemporaryFolder folder;
    const auto movie = folder / "box.mov";
    // Two frames of grey; the second shows a red box at (40, 24), 64 × 40 pixels. 4:4:4
    // lossless, so the colours reach the decoder unchanged at the box's edges.
    WendlorinTests::ChildProcess ffmpeg(
        {"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x808080:s=200x120:r=2:d=1", "-vf",
         "drawbox=x=40:y=24:w=64:h=40:color=0xC02020:t=fill:enable='gte(t,0.5)'", "-c:v", "libx264", "-qp", "0",
         "-pix_fmt", "yuv444p", movie.string()});
    ASSERT_EQ(ffmpeg.finish().status, 0);

    RecordingKit::MovieFrameReader reader(movie);
    ASSERT_EQ(reader.startDecoding(), RecordingKit::MovieFrameReader::DecoderStart::started);
    std::vector<ChangeGrid> grids;
    while (auto frame = reader.next()) {
        const auto& picture = frame->picture;
        ASSERT_GT(picture.stride, picture.width * 4); // the decoder pads its rows
        const auto grid = ChangeGrid::make(picture.bytes, picture.width, picture.height, picture.stride, 8);
        ASSERT_TRUE(grid);
        // The same pixels without padding give the same grid.
        std::vector<std::uint8_t> tight;
        for (int y = 0; y < picture.height; ++y)
            tight.insert(tight.end(), picture.row(y), picture.row(y) + picture.width * 4);
        EXPECT_EQ(ChangeGrid::make(tight, picture.width, picture.height, picture.width * 4, 8), grid);
        grids.push_back(*grid);
    }
    ASSERT_EQ(grids.size(), 2u);
    EXPECT_EQ(grids[0].columns, 25);
    EXPECT_EQ(grids[0].rows, 15);
    const auto result = ChangeRegions::diff(grids[0], grids[1], 6, 8, {});
    EXPECT_EQ(result.parts, (std::vector<CoordinateRect>{{40, 24, 64, 40}}));
    EXPECT_EQ(result.bounds, (CoordinateRect{40, 24, 64, 40}));
    EXPECT_EQ(ChangeRegions::diff(grids[0], grids[1], 6, 8, {{0, 0, 200, 120}}), ChangeRegions::Result{});
}
