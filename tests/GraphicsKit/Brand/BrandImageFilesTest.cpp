#include "GraphicsKit/Brand/BrandResources.h"

#include "PlatformKit/Pictures/PNG.h"
#include "tests/Support/TemporaryFolder.h"

#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <zlib.h>

using GraphicsKit::BrandKitError;
using GraphicsKit::BrandResources;
using WendlorinTests::TemporaryFolder;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

std::string redSVG(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><rect width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\" fill=\"#ff0000\"/></svg>";
}

// Blue, green, red and alpha of one pixel.
std::array<int, 4> pixel(const PlatformKit::PixelPicture& picture, int x, int y) {
    const auto* p = picture.row(y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<std::string> problemsOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const BrandKitError& error) {
        return error.problems();
    }
    return {"(no error)"};
}

std::uint32_t crcOf(const std::string& chunk) {
    return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size()));
}

void bigEndian(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// A PNG whose header claims a size, followed by no pixel data worth reading.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    bigEndian(ihdr, width);
    bigEndian(ihdr, height);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    bigEndian(out, 13);
    out += ihdr;
    bigEndian(out, crcOf(ihdr));
    return out;
}

// A PNG of one grey level that carries a colour profile with sRGB's primaries and a
// linear tone curve: level 128 there is level 188 in sRGB.
std::string linearGreyPNG(std::uint8_t level) {
    PlatformKit::PixelPicture picture(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            auto* p = picture.row(y) + x * 4;
            p[0] = p[1] = p[2] = level, p[3] = 255;
        }
    const std::string png = PlatformKit::encodePNG(picture);
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsUInt32Number length = 0;
    cmsSaveProfileToMem(profile, nullptr, &length);
    std::string icc(length, '\0');
    cmsSaveProfileToMem(profile, icc.data(), &length);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(linear);
    uLongf packedLength = compressBound(static_cast<uLong>(icc.size()));
    std::string packed(packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(icc.data()),
             static_cast<uLong>(icc.size()));
    packed.resize(packedLength);
    std::string chunk = std::string("iCCP") + "linear" + std::string(2, '\0') + packed;
    std::string out = png.substr(0, 33);  // signature and IHDR
    bigEndian(out, static_cast<std::uint32_t>(chunk.size() - 4));
    out += chunk;
    bigEndian(out, crcOf(chunk));
    return out + png.substr(33);
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

} // namespace

TEST(BrandImages, SVGBitmapSizeFollowsDesignSizeWithinLimits) {
    TemporaryFolder folder;
    writeText(folder / "logo.svg", redSVG(200, 100));
    struct Case {
        std::optional<BrandResources::DesignSize> size;
        int width, height;
    };
    const std::vector<Case> cases = {
        {BrandResources::DesignSize{400, 200}, 800, 400},
        {BrandResources::DesignSize{8000, 2000}, 4000, 1000},
        {std::nullopt, 400, 200},
        {BrandResources::DesignSize{0.1, 0.1}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const auto rasterized = BrandResources::rasterizeSVG(folder / "logo.svg", c.size);
        EXPECT_EQ(rasterized.image->width, c.width);
        EXPECT_EQ(rasterized.image->height, c.height);
        EXPECT_EQ(rasterized.designSize, c.size.value_or(BrandResources::DesignSize{200, 100}));
    }
    const auto whole = BrandResources::rasterizeSVG(folder / "logo.svg", BrandResources::DesignSize{400, 200});
    EXPECT_EQ(pixel(*whole.image, 400, 200), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST(BrandImages, AnotherAspectSitsBetweenTransparentBands) {
    TemporaryFolder folder;
    writeText(folder / "LOGO.SVG", redSVG(200, 100));
    // Asked for a square: the 2:1 drawing fills the middle half of the height.
    const auto square = BrandResources::rasterizeSVG(folder / "LOGO.SVG", BrandResources::DesignSize{300, 300});
    ASSERT_EQ(square.image->width, 600);
    ASSERT_EQ(square.image->height, 600);
    EXPECT_EQ(pixel(*square.image, 300, 100)[3], 0);
    EXPECT_EQ(pixel(*square.image, 300, 500)[3], 0);
    EXPECT_EQ(pixel(*square.image, 300, 300), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(*square.image, 2, 160), (std::array<int, 4>{0, 0, 255, 255}));
    // The kit image loader treats the capital extension as SVG and keeps the design size.
    const auto image = BrandResources::kitImage("LOGO.SVG", "logo", BrandResources::DesignSize{300, 300}, folder.path());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->name(), "logo");
    EXPECT_EQ(image->width(), 300);
    EXPECT_EQ(image->cgImage()->width, 600);
    EXPECT_EQ(BrandResources::loadImage(folder / "LOGO.SVG")->width, 400);
}

TEST(BrandImages, RasterPicturesDecodeAndIgnoreTheSize) {
    TemporaryFolder folder;
    PlatformKit::PixelPicture picture(12, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            auto* p = picture.row(y) + x * 4;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;  // blue
        }
    writeText(folder / "panel.png", PlatformKit::encodePNG(picture));
    const auto png = BrandResources::loadImage(folder / "panel.png", BrandResources::DesignSize{400, 400});
    EXPECT_EQ(png->width, 12);
    EXPECT_EQ(pixel(*png, 3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    const auto image = BrandResources::kitImage("panel.png", "panel", std::nullopt, folder.path());
    EXPECT_EQ(image->width(), 12);
    EXPECT_EQ(image->height(), 6);

    // JPEG and AVIF files made by the real tools; the name does not decide the kind.
    ASSERT_EQ(run("ffmpeg -y -f lavfi -i color=c=0x00ff00:s=32x16 -frames:v 1 " + (folder / "green.jpg").string()), 0);
    const auto jpeg = BrandResources::loadImage(folder / "green.jpg");
    EXPECT_EQ(jpeg->width, 32);
    EXPECT_EQ(jpeg->height, 16);
    EXPECT_NEAR(pixel(*jpeg, 16, 8)[1], 255, 3);
    EXPECT_NEAR(pixel(*jpeg, 16, 8)[2], 0, 3);
    fs::copy_file(folder / "green.jpg", folder / "green.png");
    EXPECT_EQ(BrandResources::loadImage(folder / "green.png")->width, 32);
    ASSERT_EQ(run("avifenc " + (folder / "panel.png").string() + " " + (folder / "panel.avif").string()), 0);
    const auto avif = BrandResources::loadImage(folder / "panel.avif");
    EXPECT_EQ(avif->width, 12);
    EXPECT_NEAR(pixel(*avif, 6, 3)[0], 255, 4);
}

TEST(BrandImages, EmbeddedColourProfilesAreConvertedToSRGB) {
    TemporaryFolder folder;
    writeText(folder / "linear.png", linearGreyPNG(128));
    const auto picture = BrandResources::loadImage(folder / "linear.png");
    EXPECT_NEAR(pixel(*picture, 1, 1)[1], 188, 3);
    EXPECT_EQ(pixel(*picture, 1, 1)[3], 255);
    // The same pixels without the profile stay as they are.
    PlatformKit::PixelPicture plain(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            auto* p = plain.row(y) + x * 4;
            p[0] = p[1] = p[2] = 128, p[3] = 255;
        }
    writeText(folder / "plain.png", PlatformKit::encodePNG(plain));
    EXPECT_EQ(pixel(*BrandResources::loadImage(folder / "plain.png"), 1, 1)[1], 128);
}

TEST(BrandImages, RefusalsNameTheFile) {
    TemporaryFolder folder;
    writeText(folder / "notes.png", "just some text");
    writeText(folder / "notes.svg", "just some text");
    writeText(folder / "flat.svg", redSVG(0, 100));
    writeText(folder / "huge.png", pngClaiming(100000, 100000));
    writeText(folder / "wide.png", pngClaiming(40000, 1));
    writeText(folder / "logo.svg", redSVG(200, 100));
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.svg");
    struct Case {
        std::function<void()> body;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {[&] { BrandResources::loadImage(folder / "notes.png"); }, "notes.png is not a readable image."},
        {[&] { BrandResources::loadImage(folder / "notes.svg"); }, "notes.svg is not a readable SVG image."},
        {[&] { BrandResources::loadImage(folder / "missing.png"); }, "missing.png is not a readable image."},
        {[&] { BrandResources::loadImage(folder / "pipe.png"); }, "pipe.png is not a readable image."},
        {[&] { BrandResources::loadImage(folder / "folder.svg"); }, "folder.svg is not a readable SVG image."},
        {[&] { BrandResources::loadImage(folder / "huge.png"); }, "huge.png is not a readable image."},
        {[&] { BrandResources::loadImage(folder / "wide.png"); }, "wide.png is not a readable image."},
        {[&] { BrandResources::rasterizeSVG(folder / "flat.svg"); }, "flat.svg has no usable SVG image size."},
        {[&] { BrandResources::rasterizeSVG(folder / "logo.svg", BrandResources::DesignSize{0, 10}); },
         "logo.svg has no usable SVG image size."},
        {[&] { BrandResources::rasterizeSVG(folder / "logo.svg", BrandResources::DesignSize{NAN, 10}); },
         "logo.svg has no usable SVG image size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        EXPECT_THAT(problemsOf(c.body), ElementsAre(c.problem));
    }
}

TEST(BrandImages, KitImageWithoutFolderReadsNothing) {
    EXPECT_FALSE(BrandResources::kitImage("missing.png", "logo", std::nullopt, std::nullopt));
    EXPECT_FALSE(BrandResources::kitImage(std::nullopt, "logo", std::nullopt, fs::path("/nonexistent")));
}
