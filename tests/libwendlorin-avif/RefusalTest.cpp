// Arguments the encoder refuses: result -1, "invalid arguments" cut to the caller's
// buffer, and the out-parameters as the caller left them.
#include "tests/libwendlorin-avif/AvifStills.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

using namespace WendlorinTests;

namespace {

struct RefusedCall {
    std::string name;
    bool nullPixels = false;
    uint32_t width = 8;
    uint32_t height = 8;
    uint32_t rowBytes = 32;
    bool nullDataOut = false;
    bool nullSizeOut = false;
};

uint8_t* const untouchedData = reinterpret_cast<uint8_t*>(uintptr_t(0x5eed));
constexpr size_t untouchedSize = 4242;

} // namespace

TEST(AvifRefusal, RefusesArgumentsAndLeavesOutParametersUntouched) {
    const Picture picture = gradientPicture(8, 8, 32);
    const std::vector<RefusedCall> cases = {
        {.name = "width 0", .width = 0},
        {.name = "height 0", .height = 0},
        {.name = "null pixels", .nullPixels = true},
        {.name = "null data out", .nullDataOut = true},
        {.name = "null size out", .nullSizeOut = true},
        {.name = "row bytes one less than 4 x width", .rowBytes = 31},
        // 4 x 0x40000001 is 4 in 32-bit arithmetic: the test must not wrap around.
        {.name = "4 x width beyond 32 bits", .width = 0x40000001u, .height = 1, .rowBytes = 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t* data = untouchedData;
        size_t size = untouchedSize;
        char error[512];
        std::memset(error, '#', sizeof error);
        int32_t result = avifLibrary().encode(
            c.nullPixels ? nullptr : picture.bytes.data(), c.width, c.height, c.rowBytes, 0, nullptr, 0, 75,
            6, 1, c.nullDataOut ? nullptr : &data, c.nullSizeOut ? nullptr : &size, error, sizeof error);
        EXPECT_EQ(result, -1);
        EXPECT_STREQ(error, "invalid arguments");
        EXPECT_EQ(data, untouchedData);
        EXPECT_EQ(size, untouchedSize);
    }
}

TEST(AvifRefusal, MessageIsCutToTheErrorBuffer) {
    struct Buffer {
        std::string name;
        bool null;
        size_t size;
        std::string expected; // what lies before the terminator; nothing when untouched
        bool touched;
    };
    const std::vector<Buffer> cases = {
        {"512 bytes", false, 512, "invalid arguments", true},
        {"18 bytes, just enough", false, 18, "invalid arguments", true},
        {"8 bytes", false, 8, "invalid", true},
        {"1 byte", false, 1, "", true},
        {"size 0", false, 0, "", false},
        {"null buffer", true, 64, "", false},
    };
    const Picture picture = gradientPicture(8, 8, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char error[600];
        std::memset(error, '#', sizeof error);
        uint8_t* data = untouchedData;
        size_t size = untouchedSize;
        int32_t result = avifLibrary().encode(picture.bytes.data(), 0, 8, 32, 0, nullptr, 0, 75, 6, 1, &data,
                                              &size, c.null ? nullptr : error, c.size);
        EXPECT_EQ(result, -1);
        if (c.touched) {
            EXPECT_EQ(std::string(error), c.expected);
            // Nothing written past the terminator.
            EXPECT_EQ(error[c.expected.size() + 1], '#');
        } else {
            EXPECT_EQ(error[0], '#');
        }
    }
}
