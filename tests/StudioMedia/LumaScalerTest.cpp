#include "StudioMedia/Picture/LumaScaler.h"
#include "StudioMedia/VIdavarMediaKernels/MediaKernels.h"
#include "tests/StudioMedia/SyntheticFrames.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

using StudioMedia::LumaRangeConversion;
using StudioMedia::LumaScaler;
using StudioMedia::SwsFilter;
namespace Frames = WendlorinTests::SyntheticFrames;

void expectRowsSumTo(const SwsFilter& filter, int one, std::int64_t sourceSize) {
    for (std::size_t i = 0; i < filter.positions.size(); ++i) {
        const auto* row = &filter.coefficients[i * filter.size];
        EXPECT_EQ(std::accumulate(row, row + filter.size, 0), one) << "row " << i;
        EXPECT_GE(filter.positions[i], 0);
        EXPECT_LE(filter.positions[i] + filter.size, sourceSize);
    }
}

TEST(SwsFilter, DownscaleTapsTrimmedAndNormalised) {
    const auto horizontal = SwsFilter::bicubic(1920, 720, 16384);
    ASSERT_EQ(horizontal.size, 11);
    EXPECT_EQ(horizontal.positions[0], 0);
    const std::vector<std::int16_t> first(horizontal.coefficients.begin(), horizontal.coefficients.begin() + 11);
    EXPECT_EQ(first, (std::vector<std::int16_t> {6110, 6081, 4037, 1022, -456, -397, -13, 0, 0, 0, 0}));
    expectRowsSumTo(horizontal, 16384, 1920);

    const auto vertical = SwsFilter::bicubic(1080, 406, 4096);
    EXPECT_EQ(vertical.size, 11);
    expectRowsSumTo(vertical, 4096, 1080);

    const auto up = SwsFilter::bicubic(640, 720, 16384);
    EXPECT_EQ(up.size, 4);
    expectRowsSumTo(up, 16384, 640);
}

TEST(SwsFilter, SameSizeIsTheIdentityAndBadSizesAreRefused) {
    for (int size : {3, 7, 720, 1080}) {
        const auto filter = SwsFilter::bicubic(size, size, 4096);
        ASSERT_EQ(filter.size, 1) << size;
        for (int i = 0; i < size; ++i) {
            EXPECT_EQ(filter.positions[i], i);
            EXPECT_EQ(filter.coefficients[i], 4096);
        }
    }
    EXPECT_THROW(SwsFilter::bicubic(2, 1, 4096), std::invalid_argument);
    EXPECT_THROW(SwsFilter::bicubic(100, 0, 4096), std::invalid_argument);
    EXPECT_THROW(SwsFilter::bicubic(100, 10, 0), std::invalid_argument);
    EXPECT_THROW(SwsFilter::bicubic(std::int64_t(1) << 40, 10, 4096), std::invalid_argument);
}

TEST(LumaScaler, FFmpegHeightKeepsTheAspectEven) {
    EXPECT_EQ(LumaScaler::ffmpegHeight(1920, 1080, 720), 406);
    EXPECT_EQ(LumaScaler::ffmpegHeight(2880, 1620, 720), 406);
    EXPECT_EQ(LumaScaler::ffmpegHeight(1440, 900, 720), 450);
    EXPECT_EQ(LumaScaler::ffmpegHeight(3024, 1964, 720), 468);
}

TEST(LumaScaler, IdentityUniformAndLimitedRange) {
    const auto plane = Frames::luma(Frames::Kind::noise, 64, 48);
    std::vector<std::uint8_t> out(plane.size());
    LumaScaler(64, 48, 64, 48, LumaRangeConversion::none).scale(plane.data(), 64, out.data());
    EXPECT_EQ(out, plane);

    const LumaScaler full(1920, 1080, 720, 406, LumaRangeConversion::none);
    std::vector<std::uint8_t> scaled(720 * 406);
    for (int value : {0, 1, 77, 128, 254, 255}) {
        const std::vector<std::uint8_t> uniform(1920 * 1080, static_cast<std::uint8_t>(value));
        full.scale(uniform.data(), 1920, scaled.data());
        EXPECT_TRUE(std::all_of(scaled.begin(), scaled.end(), [&](std::uint8_t v) { return v == value; })) << value;
    }
    for (auto range : {LumaRangeConversion::legacyToJPEG, LumaRangeConversion::ffmpeg9}) {
        const LumaScaler limited(1920, 1080, 720, 406, range);
        for (const auto& levels : {std::pair {16, 0}, std::pair {235, 255}}) {
            const int from = levels.first, to = levels.second;
            const std::vector<std::uint8_t> uniform(1920 * 1080, static_cast<std::uint8_t>(from));
            limited.scale(uniform.data(), 1920, scaled.data());
            EXPECT_TRUE(std::all_of(scaled.begin(), scaled.end(), [&](std::uint8_t v) { return v == to; }))
                << from << " with range " << static_cast<int>(range);
        }
    }
}

// A row stride wider than the plane is followed.
TEST(LumaScaler, ReadsRowsAtTheirStride) {
    const auto plane = Frames::luma(Frames::Kind::bars, 1440, 900);
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(1472) * 900, 7);
    for (int y = 0; y < 900; ++y)
        std::copy_n(&plane[static_cast<std::size_t>(y) * 1440], 1440, &padded[static_cast<std::size_t>(y) * 1472]);
    const LumaScaler scaler(1440, 900, 720, 450, LumaRangeConversion::none);
    std::vector<std::uint8_t> a(720 * 450), b(720 * 450);
    scaler.scale(plane.data(), 1440, a.data());
    scaler.scale(padded.data(), 1472, b.data());
    EXPECT_EQ(a, b);
}

// libswscale, GRAY8 to GRAY8 with bicubic, bit-exact, accurate rounding: the reference.
std::vector<std::uint8_t> swscaleReference(const std::vector<std::uint8_t>& plane, int width, int height,
                                           int toWidth, int toHeight, bool limitedToFull) {
    SwsContext* context = sws_alloc_context();
    av_opt_set_int(context, "srcw", width, 0);
    av_opt_set_int(context, "srch", height, 0);
    av_opt_set_int(context, "src_format", AV_PIX_FMT_GRAY8, 0);
    av_opt_set_int(context, "dstw", toWidth, 0);
    av_opt_set_int(context, "dsth", toHeight, 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_GRAY8, 0);
    av_opt_set_int(context, "sws_flags", SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, 0);
    EXPECT_GE(sws_init_context(context, nullptr, nullptr), 0);
    if (limitedToFull) {
        const int* table = sws_getCoefficients(SWS_CS_DEFAULT);
        EXPECT_GE(sws_setColorspaceDetails(context, table, 0, table, 1, 0, 1 << 16, 1 << 16), 0);
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(toWidth) * toHeight);
    const std::uint8_t* sourcePlanes[4] = {plane.data(), nullptr, nullptr, nullptr};
    const int sourceStrides[4] = {width, 0, 0, 0};
    std::uint8_t* destinationPlanes[4] = {out.data(), nullptr, nullptr, nullptr};
    const int destinationStrides[4] = {toWidth, 0, 0, 0};
    sws_scale(context, sourcePlanes, sourceStrides, 0, height, destinationPlanes, destinationStrides);
    sws_freeContext(context);
    return out;
}

// Every kind of test picture at every size, full range and limited-to-full the older way,
// equals libswscale's output byte for byte.
TEST(LumaScaler, EqualsLibswscaleOnEveryTestPicture) {
    for (const auto& [width, height] : Frames::sizes)
        for (auto kind : Frames::allKinds) {
            const auto plane = Frames::luma(kind, width, height);
            const int toHeight = static_cast<int>(LumaScaler::ffmpegHeight(width, height, 720));
            for (auto range : {LumaRangeConversion::none, LumaRangeConversion::legacyToJPEG}) {
                const LumaScaler scaler(width, height, 720, toHeight, range);
                std::vector<std::uint8_t> ours(static_cast<std::size_t>(720) * toHeight);
                scaler.scale(plane.data(), width, ours.data());
                const auto reference =
                    swscaleReference(plane, width, height, 720, toHeight, range == LumaRangeConversion::legacyToJPEG);
                std::size_t differing = 0;
                for (std::size_t i = 0; i < ours.size(); ++i)
                    differing += ours[i] != reference[i];
                EXPECT_EQ(differing, 0u) << width << "x" << height << " kind " << static_cast<int>(kind) << " range "
                                         << static_cast<int>(range);
            }
        }
}

TEST(SyntheticFrames, PlanesAndKinds) {
    EXPECT_EQ(Frames::yuv420p(Frames::Kind::ramps, 1920, 1080).size(), 3'110'400u);
    EXPECT_EQ(Frames::yuv420p(Frames::Kind::ramps, 5, 3).size(), 27u);
    EXPECT_FALSE(Frames::kind(4));
    EXPECT_EQ(Frames::kind(2), Frames::Kind::noise);
    const auto blocks = Frames::luma(Frames::Kind::limitedBlocks, 300, 200);
    EXPECT_EQ(*std::min_element(blocks.begin(), blocks.end()), 16);
    EXPECT_LE(*std::max_element(blocks.begin(), blocks.end()), 235);
}

struct Box {
    std::int32_t x1 = -9, x2 = -9, y1 = -9, y2 = -9;
    bool operator==(const Box&) const = default;
};

std::pair<int, Box> differenceBox(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int width,
                                  int height, int threshold) {
    Box box;
    const int found = sm_difference_bbox(a.data(), b.data(), width, height, threshold, &box.x1, &box.x2, &box.y1, &box.y2);
    return {found, box};
}

TEST(MediaKernels, DifferenceBoxFollowsTheThreshold) {
    const int width = 40, height = 12;
    const std::vector<std::uint8_t> base(width * height, 100);
    EXPECT_EQ(differenceBox(base, base, width, height, 24), (std::pair {0, Box {}}));

    auto one = base;
    one[5 * width + 33] = 124; // exactly the threshold: no change
    EXPECT_EQ(differenceBox(one, base, width, height, 24).first, 0);
    one[5 * width + 33] = 75; // threshold + 1, darker
    EXPECT_EQ(differenceBox(one, base, width, height, 24), (std::pair {1, Box {33, 33, 5, 5}}));

    auto two = base;
    two[2 * width + 5] = 0;
    two[7 * width + 1] = 255;
    EXPECT_EQ(differenceBox(two, base, width, height, 24), (std::pair {1, Box {1, 5, 2, 7}}));
    EXPECT_EQ(differenceBox(base, two, width, height, 255).first, 0);
    EXPECT_EQ(differenceBox(base, two, width, height, 0), (std::pair {1, Box {1, 5, 2, 7}}));
}

// The kernels against a plain evaluation of the rules, over random rows and filters.
TEST(MediaKernels, RowPassesFollowTheScalarRules) {
    std::uint32_t seed = 99;
    const auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    const auto filter = SwsFilter::bicubic(1920, 720, 16384);
    std::vector<std::uint8_t> source(1920);
    for (auto& v : source)
        v = static_cast<std::uint8_t>(next());
    for (int code : {0, 1, 2, 7}) {
        std::vector<std::int16_t> out(720);
        sm_hscale_row(source.data(), out.data(), 720, filter.coefficients.data(), filter.positions.data(), filter.size,
                      code);
        for (int i = 0; i < 720; ++i) {
            std::int32_t acc = 0;
            for (int j = 0; j < filter.size; ++j)
                acc += source[filter.positions[i] + j] * filter.coefficients[i * filter.size + j];
            std::int64_t v = std::min(acc >> 7, 32767);
            if (code == 1)
                v = (std::min(acc >> 7, 30189) * 19077 - 39057361) >> 14;
            else if (code == 2)
                v = std::min<std::int64_t>((v * 19078 - 39084288) >> 14, 32767);
            ASSERT_EQ(out[i], static_cast<std::int16_t>(v)) << "code " << code << " sample " << i;
        }
    }
    std::vector<std::vector<std::int16_t>> rows(11, std::vector<std::int16_t>(700));
    std::vector<const std::int16_t*> addresses;
    for (auto& row : rows) {
        for (auto& v : row)
            v = static_cast<std::int16_t>(static_cast<int>(next() % 40000) - 4000);
        addresses.push_back(row.data());
    }
    const std::vector<std::int16_t> taps = {-13, -397, -456, 1022, 2037, 1500, 1022, -456, -397, -13, 0};
    std::vector<std::uint8_t> pixels(700);
    sm_vscale_row(addresses.data(), taps.data(), 11, pixels.data(), 700);
    for (int x = 0; x < 700; ++x) {
        std::int32_t acc = 262144;
        for (int j = 0; j < 11; ++j)
            acc += rows[j][x] * taps[j];
        ASSERT_EQ(pixels[x], std::clamp(acc >> 19, 0, 255)) << x;
    }
}

} // namespace
