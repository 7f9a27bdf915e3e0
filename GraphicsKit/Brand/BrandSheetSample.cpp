#include "GraphicsKit/Brand/BrandSheet.h"

#include "PlatformKit/Pictures/CairoCanvas.h"

#include <cmath>

namespace GraphicsKit::BrandSheet {

namespace {

struct Painter {
    cairo_t* cr;
    double s;
    bool dark;

    void fill(double x, double y, double w, double h, double radius, double light) const {
        const double v = dark ? 1.08 - light : light;
        cairo_new_path(cr);
        x *= s, y *= s, w *= s, h *= s;
        const double r = radius * s;
        if (r <= 0) {
            cairo_rectangle(cr, x, y, w, h);
        } else {
            constexpr double quarter = M_PI / 2;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -quarter, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, quarter);
            cairo_arc(cr, x + r, y + h - r, r, quarter, 2 * quarter);
            cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
            cairo_close_path(cr);
        }
        cairo_set_source_rgb(cr, v, v, v);
        cairo_fill(cr);
    }
};

} // namespace

CGImage samplePicture(std::int64_t width, std::int64_t height, bool dark) {
    auto picture = std::make_shared<PlatformKit::PixelPicture>(static_cast<int>(width), static_cast<int>(height));
    PlatformKit::CairoCanvas canvas(*picture);
    cairo_set_fill_rule(canvas.context(), CAIRO_FILL_RULE_WINDING);
    const Painter p{canvas.context(), static_cast<double>(width) / 1920, dark};
    p.fill(0, 0, 1920, 1080, 0, 0.86);
    p.fill(0, 0, 1920, 64, 0, 0.93);
    p.fill(28, 22, 20, 20, 10, 0.72);
    p.fill(62, 22, 20, 20, 10, 0.78);
    p.fill(96, 22, 20, 20, 10, 0.84);
    p.fill(0, 64, 360, 1016, 0, 0.95);
    for (int i = 0; i < 9; ++i)
        p.fill(40, 120 + 64 * i, i % 3 == 0 ? 220 : 260, 22, 6, 0.82);
    p.fill(400, 104, 1480, 936, 14, 1.0);
    p.fill(448, 150, 620, 44, 8, 0.80);
    for (int i = 0; i < 3; ++i) {
        const double cx = 448 + 476 * i;
        p.fill(cx, 240, 440, 300, 12, 0.93);
        p.fill(cx + 32, 280, 260, 26, 6, 0.76);
        p.fill(cx + 32, 330, 360, 18, 6, 0.86);
        p.fill(cx + 32, 366, 320, 18, 6, 0.86);
    }
    for (int k = 0; k < 6; ++k)
        p.fill(448, 600 + 62 * k, k % 2 == 0 ? 1280 : 1060, 22, 6, 0.90);
    canvas.flush();
    return picture;
}

} // namespace GraphicsKit::BrandSheet
