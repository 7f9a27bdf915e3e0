#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/ScreenBackdrop.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace RecordingKit;
using PlatformKit::PixelPicture;

namespace {

const std::string message =
    "The background image cannot be read (a PNG, JPEG or HEIC file of at most 64 MB and 16384 pixels a side).";

std::string refusal(const std::string& path) {
    try {
        ScreenBackdrop::backdrop(ScreenBackground(path));
    } catch (const RecordingCore::RecordingError& error) {
        return error.message();
    }
    return "";
}

void write(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

PixelPicture filled(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = picture.row(y) + 4 * x;
            p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
        }
    return picture;
}

TEST(ScreenBackdropTest, AColourIsOneOpaquePixel) {
    const auto pixel = ScreenBackdrop::backdrop(ScreenBackground("#FF8000"));
    ASSERT_TRUE(pixel);
    EXPECT_EQ(pixel->width, 1);
    EXPECT_EQ((std::vector<int>{pixel->row(0)[0], pixel->row(0)[1], pixel->row(0)[2], pixel->row(0)[3]}),
              (std::vector<int>{0, 128, 255, 255}));
    EXPECT_FALSE(ScreenBackdrop::backdrop(std::nullopt));
}

TEST(ScreenBackdropTest, PicturesAreCheckedByTheirDeclaredSizeBeforeDecoding) {
    WendlorinTests::TemporaryFolder folder;
    write(folder / "wide.png", PlatformKit::encodePNG(filled(16384, 1, 0, 0, 255)));
    write(folder / "wider.png", PlatformKit::encodePNG(filled(16385, 1, 0, 0, 255)));
    const auto wide = ScreenBackdrop::backdrop(ScreenBackground((folder / "wide.png").string()));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 16384);
    EXPECT_EQ(refusal((folder / "wider.png").string()), message);

    // A PNG header that declares a picture far too large is refused from its header alone.
    auto header = PlatformKit::encodePNG(filled(2, 2, 0, 0, 0));
    header[16] = '\x7F';
    write(folder / "huge.png", header);
    EXPECT_EQ(ScreenBackdrop::declaredSize(header), (ScreenBackdrop::DeclaredSize{0x7F000002u, 2}));
    EXPECT_EQ(refusal((folder / "huge.png").string()), message);

    // A JPEG made by FFmpeg reads its size from its frame header and decodes.
    const auto jpeg = folder / "backdrop.jpg";
    ASSERT_EQ(WendlorinTests::ChildProcess::run({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                                 "color=c=red:s=64x32", "-frames:v", "1", jpeg.string()})
                  .status,
              0);
    const auto picture = ScreenBackdrop::backdrop(ScreenBackground(jpeg.string()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 32);
    EXPECT_GT(picture->row(16)[4 * 32 + 2], 200); // red

    // Empty, unknown, truncated, too long, a folder or a FIFO: the same refusal.
    write(folder / "empty.png", "");
    write(folder / "text.png", "not a picture");
    write(folder / "cut.png", header.substr(0, 20));
    ASSERT_EQ(::mkfifo((folder / "fifo.png").c_str(), 0600), 0);
    {
        std::ofstream(folder / "long.png", std::ios::binary) << PlatformKit::encodePNG(filled(2, 2, 0, 0, 0));
        ASSERT_EQ(::truncate((folder / "long.png").c_str(), ScreenBackdrop::maximumFileBytes + 1), 0);
    }
    for (const char* name : {"empty.png", "text.png", "cut.png", "fifo.png", "long.png", "missing.png"})
        EXPECT_EQ(refusal((folder / name).string()), message) << name;
    EXPECT_EQ(refusal(folder.path().string()), message);
}

TEST(ScreenBackdropTest, ABackdropFillsTheSizeCentredAndCropped) {
    // Red on the left half, blue on the right.
    auto backdrop = filled(100, 50, 0, 0, 255);
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x) {
            auto* p = backdrop.row(y) + 4 * x;
            p[0] = 255, p[2] = 0;
        }
    // Scaled by 4 to 400 × 200 and cropped to its middle 200 pixels across.
    const auto sized = ScreenBackdrop::atSize(backdrop, 200, 200);
    ASSERT_EQ(sized.width, 200);
    EXPECT_GT(sized.row(100)[4 * 50 + 2], 200);
    EXPECT_LT(sized.row(100)[4 * 50 + 0], 50);
    EXPECT_GT(sized.row(100)[4 * 150 + 0], 200);
    EXPECT_GT(sized.row(0)[4 * 0 + 3], 250); // filled to the corners
}

} // namespace
