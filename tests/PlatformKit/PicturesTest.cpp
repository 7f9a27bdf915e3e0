#include "PlatformKit/Pictures/CairoCanvas.h"
#include "PlatformKit/Pictures/PNG.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace PlatformKit;

TEST(Pictures, RowsAreAlignedAndStartTransparent) {
    const PixelPicture picture(3, 2);
    EXPECT_EQ(picture.stride, 64);
    EXPECT_EQ(picture.bytes.size(), 128u);
    for (const std::uint8_t byte : picture.bytes)
        EXPECT_EQ(byte, 0);
    EXPECT_TRUE(PixelPicture().empty());
}

TEST(Pictures, PNGKeepsEveryPremultipliedPixel) {
    // A half-covered red square over transparency, drawn by Cairo into the picture.
    PixelPicture picture(20, 10);
    {
        CairoCanvas canvas(picture);
        cairo_set_source_rgba(canvas.context(), 1, 0, 0, 0.5);
        cairo_rectangle(canvas.context(), 5, 0, 10, 10);
        cairo_fill(canvas.context());
        canvas.flush();
    }
    const PixelPicture back = decodePNG(encodePNG(picture));
    ASSERT_EQ(back.width, 20);
    ASSERT_EQ(back.height, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            for (int c = 0; c < 4; ++c)
                // Premultiplied bytes survive the unpremultiplied file within one step.
                EXPECT_NEAR(back.row(y)[x * 4 + c], picture.row(y)[x * 4 + c], 1) << x << "," << y;
    EXPECT_EQ(picture.row(5)[10 * 4 + 3], 128);
    EXPECT_EQ(picture.row(5)[2 * 4 + 3], 0);
}

TEST(Pictures, RefusesWhatIsNoPicture) {
    EXPECT_THROW(encodePNG(PixelPicture()), std::invalid_argument);
    EXPECT_THAT([] { decodePNG("not a png"); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq("Not a readable PNG picture.")));
    const std::string png = encodePNG(PixelPicture(4, 4));
    EXPECT_THROW(decodePNG(std::string_view(png).substr(0, png.size() / 2)), std::runtime_error);
}
