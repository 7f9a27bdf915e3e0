// Stills read back with libavif's decoder: code points, range, chroma, profile and alpha
// as the application's settings ask; failures of libavif reported with its own text.
#include "tests/Support/TemporaryFolder.h"
#include "tests/libwendlorin-avif/AvifStills.h"

#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <thread>

using namespace WendlorinTests;

namespace {

// An ICC profile's bytes as the encoder sees them: opaque, copied into the still as they are.
std::vector<uint8_t> profileBytes() {
    std::vector<uint8_t> bytes(560);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    std::memcpy(bytes.data() + 36, "acsp", 4);
    return bytes;
}

struct ColourCase {
    std::string name;
    uint32_t rowBytes; // for a picture 48 pixels wide
    bool profile;
    size_t profileSize;
    int32_t yuv444;
    avifColorPrimaries primaries;
    avifTransferCharacteristics transfer;
    avifPixelFormat format;
};

} // namespace

TEST(AvifEncode, StoresCodePointsRangeChromaAndProfile) {
    const std::vector<uint8_t> profile = profileBytes();
    const std::vector<ColourCase> cases = {
        {"sRGB, 4:4:4, rows exactly 4 x width", 192, false, 0, 1, AVIF_COLOR_PRIMARIES_BT709,
         AVIF_TRANSFER_CHARACTERISTICS_SRGB, AVIF_PIXEL_FORMAT_YUV444},
        {"sRGB, 4:2:0, padded rows", 200, false, 0, 0, AVIF_COLOR_PRIMARIES_BT709,
         AVIF_TRANSFER_CHARACTERISTICS_SRGB, AVIF_PIXEL_FORMAT_YUV420},
        {"any non-zero 4:4:4 flag", 256, false, 0, -7, AVIF_COLOR_PRIMARIES_BT709,
         AVIF_TRANSFER_CHARACTERISTICS_SRGB, AVIF_PIXEL_FORMAT_YUV444},
        {"ICC profile", 196, true, profile.size(), 1, AVIF_COLOR_PRIMARIES_UNSPECIFIED,
         AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED, AVIF_PIXEL_FORMAT_YUV444},
        {"profile pointer with size 0 is no profile", 192, true, 0, 1, AVIF_COLOR_PRIMARIES_BT709,
         AVIF_TRANSFER_CHARACTERISTICS_SRGB, AVIF_PIXEL_FORMAT_YUV444},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture picture = gradientPicture(48, 40, c.rowBytes);
        uint8_t* data = nullptr;
        size_t size = 0;
        char error[512];
        std::memset(error, '#', sizeof error);
        int32_t result =
            avifLibrary().encode(picture.bytes.data(), picture.width, picture.height, picture.rowBytes, 0,
                                 c.profile ? profile.data() : nullptr, c.profileSize, 75, 6, c.yuv444, &data,
                                 &size, error, sizeof error);
        ASSERT_EQ(result, 0);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(error[0], '#') << "a success leaves the error buffer alone";
        std::vector<uint8_t> bytes(data, data + size);
        avifLibrary().free(data);

        DecodedStill still = decodeStill(bytes);
        const avifImage& image = *still.image;
        EXPECT_EQ(image.width, 48u);
        EXPECT_EQ(image.height, 40u);
        EXPECT_EQ(image.depth, 8u);
        EXPECT_EQ(image.yuvFormat, c.format);
        EXPECT_EQ(image.yuvRange, AVIF_RANGE_FULL);
        EXPECT_EQ(image.colorPrimaries, c.primaries);
        EXPECT_EQ(image.transferCharacteristics, c.transfer);
        EXPECT_EQ(image.matrixCoefficients, AVIF_MATRIX_COEFFICIENTS_BT601);
        if (c.profile && c.profileSize > 0)
            EXPECT_EQ(std::vector<uint8_t>(image.icc.data, image.icc.data + image.icc.size), profile);
        else
            EXPECT_EQ(image.icc.size, 0u);
        EXPECT_EQ(image.alphaPlane, nullptr);
        // The row filler taken for pixels would wreck this.
        EXPECT_GT(rgbPSNR(picture, still), 38.0);
    }
}

// A half-transparent orange, premultiplied: (200, 100, 50) at alpha 128 is given as
// (100, 50, 25, 128).
TEST(AvifEncode, AlphaFlagSetDividesPremultipliedColourOut) {
    const uint8_t premultiplied[4] = {100, 50, 25, 128};
    const Picture picture = uniformPicture(32, 24, premultiplied);
    DecodedStill still = decodeStill(encodeStill(picture, {.alpha = 1}));

    ASSERT_NE(still.image->alphaPlane, nullptr);
    EXPECT_FALSE(still.image->alphaPremultiplied) << "the stored colour is straight";
    for (size_t i = 0; i < still.rgba.size(); i += 4) {
        SCOPED_TRACE(i / 4);
        EXPECT_NEAR(still.rgba[i + 0], 200, 4);
        EXPECT_NEAR(still.rgba[i + 1], 100, 4);
        EXPECT_NEAR(still.rgba[i + 2], 50, 4);
        EXPECT_NEAR(still.rgba[i + 3], 128, 2);
        if (HasFailure())
            break;
    }
}

TEST(AvifEncode, AlphaFlagClearStoresNoAlpha) {
    const uint8_t premultiplied[4] = {100, 50, 25, 128};
    const Picture picture = uniformPicture(32, 24, premultiplied);
    DecodedStill still = decodeStill(encodeStill(picture, {.alpha = 0}));

    EXPECT_EQ(still.image->alphaPlane, nullptr);
    for (size_t i = 0; i < still.rgba.size(); i += 4) {
        SCOPED_TRACE(i / 4);
        // The colour bytes as given, opaque.
        EXPECT_NEAR(still.rgba[i + 0], 100, 3);
        EXPECT_NEAR(still.rgba[i + 1], 50, 3);
        EXPECT_NEAR(still.rgba[i + 2], 25, 3);
        EXPECT_EQ(still.rgba[i + 3], 255);
        if (HasFailure())
            break;
    }
}

namespace {

// A picture whose colour survives premultiplication exactly: channels are multiples of
// 5, and alpha is 255, 51 (a fifth) or 0 with black. straight is what a PNG holds,
// premultiplied what the application hands over.
struct AlphaPicture {
    Picture straight;
    Picture premultiplied;
};

AlphaPicture exactAlphaPicture(uint32_t width, uint32_t height, bool withAlpha) {
    AlphaPicture picture{gradientPicture(width, height, width * 4), {}};
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.straight.pixel(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(p[c] / 5 * 5);
            if (withAlpha && x < width / 3 && y < height / 2)
                p[3] = 51;
            if (withAlpha && x >= width / 2 && y >= height / 2)
                p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
    picture.premultiplied = picture.straight;
    for (size_t i = 0; i < picture.premultiplied.bytes.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            picture.premultiplied.bytes[i + c] =
                uint8_t(picture.premultiplied.bytes[i + c] * picture.premultiplied.bytes[i + 3] / 255);
    return picture;
}

struct PeerCase {
    std::string name;
    int32_t quality;
    int quantizer; // what the quality means to avifenc
    bool alpha;
    int32_t yuv444;
};

} // namespace

// avifenc, given the quantizer that the quality stands for and the same speed, threads,
// chroma, code points and range, writes the very same bytes.
TEST(AvifEncode, WritesTheBytesOfAvifencAtTheQualitysQuantizer) {
    const std::vector<PeerCase> cases = {
        {"quality 75", 75, 16, false, 1},
        {"quality 75 with alpha", 75, 16, true, 1},
        {"quality 50, 4:2:0", 50, 32, false, 0},
        {"quality 0", 0, 63, false, 1},
        {"quality 100", 100, 0, false, 1},
        {"quality below 0 counts as 0", -20, 63, true, 1},
        {"quality above 100 counts as 100", 250, 0, false, 1},
    };
    TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AlphaPicture picture = exactAlphaPicture(64, 48, c.alpha);
        writeRawPicture(picture.straight, folder / "picture.rgba");
        runProgram({WENDLORIN_FFMPEG, "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                    "64x48", "-i", (folder / "picture.rgba").string(), "-frames:v", "1", "-pix_fmt",
                    c.alpha ? "rgba" : "rgb24", (folder / "picture.png").string()});
        const std::string q = std::to_string(c.quantizer);
        runProgram({WENDLORIN_AVIFENC,
                    "--speed",
                    "6",
                    "--jobs",
                    "4",
                    "--codec",
                    "aom",
                    "--yuv",
                    c.yuv444 ? "444" : "420",
                    "--min",
                    q,
                    "--max",
                    q,
                    "--minalpha",
                    q,
                    "--maxalpha",
                    q,
                    "--cicp",
                    "1/13/6",
                    "--range",
                    "full",
                    (folder / "picture.png").string(),
                    (folder / "peer.avif").string()});

        std::vector<uint8_t> ours = encodeStill(
            picture.premultiplied, {.alpha = c.alpha ? 1 : 0, .quality = c.quality, .yuv444 = c.yuv444});
        EXPECT_EQ(ours, readFile(folder / "peer.avif"));
    }
}

// A picture wider than AV1 allows gets as far as libaom, whose refusal comes back with
// libavif's text for the result and the encoder's diagnostic.
TEST(AvifEncode, ReportsEncoderFailureWithLibavifsTexts) {
    const Picture picture = gradientPicture(65537, 2, 65537 * 4);
    uint8_t* data = reinterpret_cast<uint8_t*>(uintptr_t(0x5eed));
    size_t size = 4242;
    char error[512] = "";
    int32_t result =
        avifLibrary().encode(picture.bytes.data(), picture.width, picture.height, picture.rowBytes, 0,
                             nullptr, 0, 75, 6, 1, &data, &size, error, sizeof error);
    EXPECT_EQ(result, AVIF_RESULT_ENCODE_COLOR_FAILED);
    const std::string prefix = std::string(avifResultToString(AVIF_RESULT_ENCODE_COLOR_FAILED)) + ": ";
    EXPECT_THAT(std::string(error), testing::StartsWith(prefix));
    EXPECT_GT(std::strlen(error), prefix.size()) << "the encoder's diagnostic follows";
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    char cut[12];
    result = avifLibrary().encode(picture.bytes.data(), picture.width, picture.height, picture.rowBytes, 0,
                                  nullptr, 0, 75, 6, 1, &data, &size, cut, sizeof cut);
    EXPECT_EQ(result, AVIF_RESULT_ENCODE_COLOR_FAILED);
    EXPECT_EQ(std::string(cut), std::string(error).substr(0, sizeof cut - 1));
}

// Several callers at once share nothing: each still is byte for byte what the same call
// gives alone.
TEST(AvifEncode, ConcurrentEncodesGiveTheBytesOfSequentialOnes) {
    constexpr int threadCount = 4;
    std::vector<Picture> pictures;
    std::vector<std::vector<uint8_t>> sequential;
    for (int i = 0; i < threadCount; ++i) {
        pictures.push_back(gradientPicture(160, 120, 160 * 4, i));
        sequential.push_back(encodeStill(pictures.back(), {.alpha = i % 2}));
    }

    std::vector<std::vector<uint8_t>> concurrent(threadCount);
    {
        std::latch start(threadCount);
        std::vector<std::jthread> threads;
        for (int i = 0; i < threadCount; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                concurrent[i] = encodeStill(pictures[i], {.alpha = i % 2});
            });
        }
    }
    for (int i = 0; i < threadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(sequential[i].empty());
        EXPECT_EQ(concurrent[i], sequential[i]);
    }
}
