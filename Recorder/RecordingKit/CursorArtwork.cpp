#include "Recorder/RecordingKit/CursorArtwork.h"

#include "Recorder/RecordingCore/CursorTrackDocument.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "PlatformKit/Pictures/CairoCanvas.h"
#include "PlatformKit/Pictures/SystemFont.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

namespace RecordingKit::CursorArtwork {

using PlatformKit::CairoCanvas;
using PlatformKit::CairoSource;

using RecordingCore::CursorPoint;
using RecordingCore::CursorShape;
using RecordingCore::MenuPicture;
using RecordingCore::RecordingError;

// MARK: pointer glyphs

namespace {

using Draw = std::function<void(cairo_t*)>;

// Shapes filled white inside a black border: the border of their union, without the
// seams between overlapping parts.
void whiteWithBlackBorder(cairo_t* cr, const std::vector<std::function<void(cairo_t*)>>& parts,
                          double border) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, border * 2);
    for (const auto& part : parts) {
        part(cr);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    for (const auto& part : parts) {
        part(cr);
        cairo_fill(cr);
    }
}

// A black shape inside a white border.
void blackWithWhiteBorder(cairo_t* cr, const std::function<void(cairo_t*)>& shape, double border) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shape(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, border * 2);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// A black line drawing inside a white border.
void blackStrokesWithWhiteBorder(cairo_t* cr, const std::function<void(cairo_t*)>& strokes, double width,
                                 double border) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokes(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width + border * 2);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
    cairo_new_path(cr);
    for (const auto& [x, y] : points)
        cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double width, double height, double radius) {
    const double r = std::min({radius, width / 2, height / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - r, y + r, r, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, std::numbers::pi / 2);
    cairo_arc(cr, x + r, y + height - r, r, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x + r, y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
}

std::function<void(cairo_t*)> rect(double x, double y, double width, double height, double radius) {
    return [=](cairo_t* cr) {
        cairo_new_path(cr);
        roundedRect(cr, x, y, width, height, radius);
    };
}

// A rounded finger or thumb turned about its centre.
std::function<void(cairo_t*)> turnedRect(double cx, double cy, double width, double height, double angle) {
    return [=](cairo_t* cr) {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        roundedRect(cr, -width / 2, -height / 2, width, height, width / 2);
        cairo_restore(cr);
    };
}

void drawArrow(cairo_t* cr) {
    blackWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            polygon(c,
                    {{3, 3}, {3, 23}, {7.8, 18.6}, {10.9, 25.6}, {14.1, 24.2}, {11.1, 17.4}, {17.5, 17.4}});
        },
        1.2);
}

void drawIBeam(cairo_t* cr) {
    blackStrokesWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            cairo_new_path(c);
            cairo_move_to(c, 2.5, 2.5);
            cairo_curve_to(c, 4.5, 2.5, 6, 3, 6, 4.5);
            cairo_curve_to(c, 6, 3, 7.5, 2.5, 9.5, 2.5);
            cairo_move_to(c, 6, 4.5);
            cairo_line_to(c, 6, 19.5);
            cairo_move_to(c, 2.5, 21.5);
            cairo_curve_to(c, 4.5, 21.5, 6, 21, 6, 19.5);
            cairo_curve_to(c, 6, 21, 7.5, 21.5, 9.5, 21.5);
            cairo_move_to(c, 4, 12);
            cairo_line_to(c, 8, 12);
        },
        1.4, 0.9);
}

void drawPointingHand(cairo_t* cr) {
    whiteWithBlackBorder(cr,
                         {
                             rect(7, 1.5, 3.6, 14, 1.8),           // index finger
                             rect(10.2, 8.6, 3.2, 8, 1.6),         // middle finger
                             rect(13, 9.2, 3.2, 8, 1.6),           // ring finger
                             rect(15.8, 10.4, 3, 7.5, 1.5),        // little finger
                             rect(6.6, 12.5, 12.2, 11, 3.6),       // palm
                             turnedRect(5.2, 15.6, 3, 7.5, -0.75), // thumb
                         },
                         0.8);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.7);
    // The lines between the folded fingers.
    for (const double x : {10.4, 13.2, 16.0}) {
        cairo_move_to(cr, x, 12.6);
        cairo_line_to(cr, x, 15.4);
    }
    cairo_stroke(cr);
}

void drawOpenHand(cairo_t* cr) {
    whiteWithBlackBorder(cr,
                         {
                             rect(6.4, 6, 3.2, 10, 1.6),
                             rect(9.6, 3.5, 3.2, 11, 1.6),
                             rect(12.8, 3.5, 3.2, 11, 1.6),
                             rect(16, 5.5, 3.2, 10, 1.6),
                             rect(6.5, 11, 12.7, 10.5, 4),
                             turnedRect(5.4, 15.4, 3.2, 8, -0.7),
                         },
                         0.8);
}

void drawClosedHand(cairo_t* cr) {
    whiteWithBlackBorder(cr,
                         {
                             rect(6.6, 7, 3.2, 5, 1.6),
                             rect(9.8, 6.5, 3.2, 5, 1.6),
                             rect(13, 6.5, 3.2, 5, 1.6),
                             rect(16.2, 7, 3.2, 5, 1.6),
                             rect(6.5, 9, 12.7, 11, 4),
                             turnedRect(6.2, 13.6, 3, 5.5, -1.0),
                         },
                         0.8);
}

void drawCrosshair(cairo_t* cr) {
    blackStrokesWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            cairo_new_path(c);
            cairo_move_to(c, 12, 2.5);
            cairo_line_to(c, 12, 21.5);
            cairo_move_to(c, 2.5, 12);
            cairo_line_to(c, 21.5, 12);
        },
        1.2, 1);
}

void drawResizeLeftRight(cairo_t* cr) {
    blackWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            polygon(c, {{2.5, 12},
                        {8, 6.5},
                        {8, 10},
                        {16, 10},
                        {16, 6.5},
                        {21.5, 12},
                        {16, 17.5},
                        {16, 14},
                        {8, 14},
                        {8, 17.5}});
        },
        1.1);
}

void drawResizeUpDown(cairo_t* cr) {
    blackWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            polygon(c, {{12, 2.5},
                        {17.5, 8},
                        {14, 8},
                        {14, 16},
                        {17.5, 16},
                        {12, 21.5},
                        {6.5, 16},
                        {10, 16},
                        {10, 8},
                        {6.5, 8}});
        },
        1.1);
}

void drawNotAllowed(cairo_t* cr) {
    blackStrokesWithWhiteBorder(
        cr,
        [](cairo_t* c) {
            cairo_new_path(c);
            cairo_arc(c, 12, 12, 8, 0, 2 * std::numbers::pi);
            cairo_move_to(c, 6.4, 6.4);
            cairo_line_to(c, 17.6, 17.6);
        },
        2.4, 1);
}

struct Artwork {
    PointerArt art;
    void (*draw)(cairo_t*);
};

// The recorder's own pointer artwork. The diagonal resizes are the left-right picture
// turned by a quarter of a right angle either way.
Artwork artwork(CursorShape shape) {
    switch (shape) {
    case CursorShape::arrow:
        return {{20, 28, 3, 3}, drawArrow};
    case CursorShape::ibeam:
        return {{12, 24, 6, 12}, drawIBeam};
    case CursorShape::pointer:
        return {{22, 26, 8.8, 2}, drawPointingHand};
    case CursorShape::grab:
        return {{24, 24, 12, 12}, drawOpenHand};
    case CursorShape::grabbing:
        return {{24, 24, 12, 12}, drawClosedHand};
    case CursorShape::crosshair:
        return {{24, 24, 12, 12}, drawCrosshair};
    case CursorShape::resizeEW:
    case CursorShape::resizeNESW:
    case CursorShape::resizeNWSE:
        return {{24, 24, 12, 12}, drawResizeLeftRight};
    case CursorShape::resizeNS:
        return {{24, 24, 12, 12}, drawResizeUpDown};
    case CursorShape::notAllowed:
        break;
    }
    return {{24, 24, 12, 12}, drawNotAllowed};
}

// The artwork drawn `pixelHeight` pixels high; none when no bitmap can be made.
std::optional<PixelPicture> pointerImage(const Artwork& art, int pixelHeight) {
    const int pixelWidth =
        std::max(1, static_cast<int>(std::ceil(art.art.width * pixelHeight / art.art.height)));
    PixelPicture image(pixelWidth, pixelHeight);
    CairoCanvas canvas(image);
    if (!canvas.ok())
        return std::nullopt;
    cairo_scale(canvas.context(), pixelWidth / art.art.width, pixelHeight / art.art.height);
    art.draw(canvas.context());
    canvas.flush();
    if (!canvas.ok())
        return std::nullopt;
    return image;
}

} // namespace

PointerArt pointerArt(CursorShape shape) {
    if (shape == CursorShape::resizeNESW || shape == CursorShape::resizeNWSE)
        return {128, 128, 64, 64};
    return artwork(shape).art;
}

std::map<CursorShape, Glyph> glyphs(double size) {
    std::map<CursorShape, Glyph> result;
    const int pixelHeight = static_cast<int>(std::clamp(std::ceil(size), 1.0, 4096.0));
    for (const CursorShape shape : RecordingCore::allCursorShapes) {
        const Artwork art = artwork(shape);
        if (shape == CursorShape::resizeNESW || shape == CursorShape::resizeNWSE) {
            // The left-right picture at the size it is turned at.
            auto leftRight = pointerImage(art, 88);
            if (!leftRight)
                throw RecordingError::io("Cannot load the native cursor artwork.");
            const double angle = shape == CursorShape::resizeNESW ? 0.7853981633974483 : -0.7853981633974483;
            result[shape] = {rotated(*leftRight, angle), size, size, size * 0.5, size * 0.5};
            continue;
        }
        auto image = pointerImage(art, pixelHeight);
        if (!image)
            throw RecordingError::io("Cannot load the native cursor artwork.");
        const double width = size * art.art.width / art.art.height;
        result[shape] = {std::move(*image), width, size, width * art.art.hotX / art.art.width,
                         size * art.art.hotY / art.art.height};
    }
    return result;
}

PixelPicture rotated(const PixelPicture& image, double angle) {
    PixelPicture turned(128, 128);
    CairoCanvas canvas(turned);
    CairoSource source(image);
    if (!canvas.ok() || !source.ok() || image.empty())
        throw RecordingError::io("Cannot create resize cursor artwork.");
    cairo_t* cr = canvas.context();
    cairo_translate(cr, 64, 64);
    // Counter-clockwise on screen: y grows downward here.
    cairo_rotate(cr, -angle);
    cairo_scale(cr, 88.0 / image.width, 88.0 / image.height);
    cairo_set_source_surface(cr, source.surface(), -image.width / 2.0, -image.height / 2.0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    canvas.flush();
    if (!canvas.ok())
        throw RecordingError::io("Cannot render resize cursor.");
    return turned;
}

PixelPicture clickRing() {
    PixelPicture ring(128, 128);
    CairoCanvas canvas(ring);
    if (!canvas.ok())
        throw RecordingError::io("Cannot create click artwork.");
    cairo_t* cr = canvas.context();
    cairo_set_source_rgba(cr, 0.1, 0.55, 1.0, 0.9);
    cairo_set_line_width(cr, 9);
    cairo_arc(cr, 64, 64, 56, 0, 2 * std::numbers::pi);
    cairo_stroke(cr);
    canvas.flush();
    if (!canvas.ok())
        throw RecordingError::io("Cannot render click artwork.");
    return ring;
}

bool frameAppearsDark(const PixelPicture& frame) {
    if (frame.width < 1 || frame.height < 1 || frame.bytes.empty())
        return false;
    const int band = std::min(frame.height, static_cast<int>(std::floor(frame.height * 0.06)));
    const int rows = std::min(band >= 4 ? band : 4, frame.height);
    const int rowStep = band >= 6 ? band / 6 : 1;
    const int columnStep = frame.width >= 40 ? frame.width / 40 : 1;
    double sum = 0;
    long count = 0;
    for (int y = 0; y < rows; y += rowStep) {
        const std::uint8_t* line = frame.row(y);
        for (int x = 0; x < frame.width; x += columnStep) {
            const std::uint8_t* pixel = line + x * 4;
            sum += (0.2126 * pixel[2] + 0.7152 * pixel[1] + 0.0722 * pixel[0]) / 255;
            ++count;
        }
    }
    return count > 0 && sum / static_cast<double>(count) < 0.45;
}

// MARK: menus

namespace {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

Colour grey(double level, double alpha = 1) {
    return {level, level, level, alpha};
}

struct Look {
    Colour text, secondary, highlight{0.04, 0.48, 1.0, 1}, highlightText{1, 1, 1, 1};
    Colour barFill, barLine, barShadow, panelFill, panelOutline, panelShadow, separator;
};

Look look(bool dark) {
    Look l;
    l.text = grey(dark ? 0.95 : 0.1);
    l.secondary = grey(0.55);
    l.barFill = dark ? grey(0.14, 0.96) : grey(0.96, 0.97);
    l.barLine = dark ? grey(1, 0.16) : grey(0, 0.14);
    l.barShadow = grey(0, dark ? 0.5 : 0.18);
    l.panelFill = dark ? grey(0.16, 0.98) : grey(0.97, 0.98);
    l.panelOutline = dark ? grey(1, 0.18) : grey(0, 0.12);
    l.panelShadow = grey(0, dark ? 0.6 : 0.28);
    l.separator = dark ? grey(1, 0.12) : grey(0, 0.12);
    return l;
}

void setColour(cairo_t* cr, const Colour& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

enum class Face { regular, bold, logo };

// The logo menu's title is drawn as a neutral mark of our own, this wide in points.
constexpr double logoWidth = 14;

struct FontOptions {
    cairo_font_options_t* options = cairo_font_options_create();
    FontOptions() {
        // Unhinted metrics: a text is as wide at every scale as it is measured.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    }
    ~FontOptions() { cairo_font_options_destroy(options); }
};

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};

std::unique_ptr<PangoLayout, LayoutDeleter> layout(cairo_t* cr, const std::string& text, Face face,
                                                   double points) {
    static const FontOptions fontOptions;
    PangoContext* context = pango_cairo_create_context(cr);
    pango_cairo_context_set_font_options(context, fontOptions.options);
    std::unique_ptr<PangoLayout, LayoutDeleter> result(pango_layout_new(context));
    g_object_unref(context);
    PangoFontDescription* font = pango_font_description_from_string(PlatformKit::systemFontFamilies);
    pango_font_description_set_absolute_size(font, points * PANGO_SCALE);
    pango_font_description_set_weight(font, face == Face::bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(result.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(result.get(), text.c_str(), static_cast<int>(text.size()));
    return result;
}

// Measures texts in points with a context of its own.
class TextMeasure {
public:
    TextMeasure()
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)), context_(cairo_create(surface_)) {}
    ~TextMeasure() {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Rounded up.
    double width(const std::string& text, Face face, double points) const {
        if (face == Face::logo)
            return logoWidth;
        auto measured = layout(context_, text, face, points);
        PangoRectangle logical{};
        pango_layout_get_extents(measured.get(), nullptr, &logical);
        return std::ceil(static_cast<double>(logical.width) / PANGO_SCALE);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* context_;
};

// Text at a point: the top-left corner of its line box.
void drawText(cairo_t* cr, const std::string& text, Face face, double points, double x, double y,
              const Colour& colour) {
    setColour(cr, colour);
    if (face == Face::logo) {
        cairo_new_path(cr);
        cairo_arc(cr, x + logoWidth / 2, y + 9, 5.5, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        return;
    }
    auto shown = layout(cr, text, face, points);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, shown.get());
    cairo_new_path(cr);
}

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double right() const { return x + width; }
    double bottom() const { return y + height; }
};

// Three box blurs of the alpha samples, close to a Gaussian of that deviation.
void blur(std::vector<float>& alpha, int width, int height, double deviation) {
    if (deviation <= 0)
        return;
    const int radius =
        std::max(1, static_cast<int>(std::lround(std::sqrt(12 * deviation * deviation / 3 + 1) / 2)));
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int round = 0; round < 3; ++round) {
                double sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += (k >= 0 && k < length) ? at(i, k) : 0;
                for (int j = 0; j < length; ++j) {
                    line[static_cast<std::size_t>(j)] = static_cast<float>(sum / (2 * radius + 1));
                    const int out = j - radius;
                    const int in = j + radius + 1;
                    sum -= out >= 0 ? at(i, out) : 0;
                    sum += in < length ? at(i, in) : 0;
                }
                for (int j = 0; j < length; ++j)
                    at(i, j) = line[static_cast<std::size_t>(j)];
            }
        }
    };
    pass(height, width,
         [&](int y, int x) -> float& { return alpha[static_cast<std::size_t>(y * width + x)]; });
    pass(width, height,
         [&](int x, int y) -> float& { return alpha[static_cast<std::size_t>(y * width + x)]; });
}

// A soft shadow of a shape (drawn by `shape` in the context's point space), offset
// downward and blurred, laid under whatever is drawn next.
void shadow(cairo_t* cr, const std::function<void(cairo_t*)>& shape, const Colour& colour,
            double offsetPoints, double blurPoints, double scale) {
    cairo_surface_t* target = cairo_get_target(cr);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* maskContext = cairo_create(mask);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_set_matrix(maskContext, &matrix);
    cairo_translate(maskContext, 0, offsetPoints);
    shape(maskContext);
    cairo_set_source_rgba(maskContext, 0, 0, 0, 1);
    cairo_fill(maskContext);
    cairo_destroy(maskContext);
    cairo_surface_flush(mask);

    unsigned char* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    std::vector<float> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y * width + x)] = data[y * stride + x];
    // The shadow's blur is about twice the deviation of the Gaussian it stands for.
    blur(alpha, width, height, blurPoints * scale / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[y * stride + x] = static_cast<unsigned char>(
                std::clamp(std::lround(alpha[static_cast<std::size_t>(y * width + x)]), 0L, 255L));
    cairo_surface_mark_dirty(mask);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    setColour(cr, colour);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

struct Title {
    std::string text;
    Face face = Face::regular;
    Rect rect;
};

struct Level {
    Rect panel;
    double chosenTop = 0;
};

int pixels(double length) {
    return static_cast<int>(std::ceil(length));
}

bool fits(double length) {
    return length >= 1 && length <= 8192;
}

// A bitmap drawn in points, y downward, at the stage's scale.
template <class DrawInto> PixelPicture drawn(int width, int height, double scale, DrawInto draw) {
    PixelPicture picture(width, height);
    CairoCanvas canvas(picture);
    if (!canvas.ok())
        throw RecordingError::io("Cannot create menu artwork.");
    cairo_scale(canvas.context(), scale, scale);
    draw(canvas.context());
    canvas.flush();
    if (!canvas.ok())
        throw RecordingError::io("Cannot render menu artwork.");
    return picture;
}

} // namespace

MenuStage menuStage(const MenuPicture& picture, double wantedScale, bool dark, double frameWidth,
                    double frameHeight) {
    const TextMeasure measure;
    const Look colours = look(dark);
    constexpr double fontPoints = 13;

    // The bar's titles.
    const MenuPicture::Bar bar = picture.resolvedBar();
    std::vector<Title> titles;
    double x = 12;
    for (std::size_t i = 0; i < bar.titles.size(); ++i) {
        const std::string& text = bar.titles[i];
        const bool logo = i == 0 && text == MenuPicture::logoTitle;
        const Face face = logo ? Face::logo : i == 1 ? Face::bold : Face::regular;
        const double width = std::max(28.0, (logo ? 22 : 20) + measure.width(text, face, fontPoints));
        titles.push_back({text, face, {x, 2, width, 22}});
        x += width;
    }
    const double naturalWidth = titles.empty() ? 36 : x + 24;

    // The panels, each opening at the row that opened it.
    std::vector<Level> levels;
    double panelX = 16, panelY = 16;
    for (const MenuPicture::Menu& menu : picture.menus) {
        double widestTitle = 0, widestShortcut = 0, height = 10, rowsBefore = 0;
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const MenuPicture::Item& item = menu.items[i];
            widestTitle = std::max(widestTitle, measure.width(item.title, Face::regular, fontPoints));
            if (item.shortcut)
                widestShortcut =
                    std::max(widestShortcut, measure.width(*item.shortcut, Face::regular, fontPoints));
            const double row =
                item.title.empty() ? MenuPicture::separatorRowHeight : MenuPicture::itemRowHeight;
            if (static_cast<std::int64_t>(i) < menu.chosen)
                rowsBefore += row;
            height += row;
        }
        const double width = std::clamp(widestTitle + widestShortcut + 64, 160.0, 360.0);
        const double chosenTop = panelY + 5 + rowsBefore;
        levels.push_back({{panelX, panelY, width, height}, chosenTop});
        panelX = panelX + width - 4;
        panelY = chosenTop - 5;
    }
    double contentRight = 0, contentBottom = 0;
    for (const Level& level : levels) {
        contentRight = std::max(contentRight, level.panel.right());
        contentBottom = std::max(contentBottom, level.panel.bottom());
    }
    const double contentWidth = contentRight + 16;
    const double contentHeight = contentBottom + 16;

    const double byWidth = frameWidth > 0 ? frameWidth * 0.92 / std::max(contentWidth, 1.0) : wantedScale;
    const double byHeight =
        frameHeight > 0
            ? std::max(0.25, (frameHeight * 0.86 - 26 * wantedScale) / std::max(contentHeight, 1.0))
            : wantedScale;
    const double s = std::max(0.25, std::min({wantedScale, byWidth, byHeight}));

    const double barWidth =
        frameWidth > 0 ? std::ceil(frameWidth) : std::ceil(std::max(naturalWidth, contentWidth) * s);
    const double barHeight = std::max(1.0, std::ceil(34 * s));
    const double panelsWidth = std::ceil(contentWidth * s);
    const double panelsHeight = std::ceil(contentHeight * s);
    if (!fits(barWidth) || !fits(barHeight) || !fits(panelsWidth) || !fits(panelsHeight))
        throw RecordingError::io("Cannot create menu artwork.");

    const std::size_t chosenTitle = static_cast<std::size_t>(bar.chosen);
    const auto drawBar = [&](bool highlighted) {
        return drawn(pixels(barWidth), pixels(barHeight), s, [&](cairo_t* cr) {
            const double widthPoints = barWidth / s;
            const auto barShape = [&](cairo_t* c) {
                cairo_new_path(c);
                cairo_rectangle(c, 0, 0, widthPoints, 26);
            };
            shadow(cr, barShape, colours.barShadow, 2, 6, s);
            barShape(cr);
            setColour(cr, colours.barFill);
            cairo_fill(cr);
            cairo_rectangle(cr, 0, 26 - 1 / s, widthPoints, 1 / s);
            setColour(cr, colours.barLine);
            cairo_fill(cr);
            for (std::size_t i = 0; i < titles.size(); ++i) {
                const Title& title = titles[i];
                if (title.rect.x > widthPoints - 8)
                    break;
                const bool chosen = highlighted && i == chosenTitle;
                if (chosen) {
                    cairo_new_path(cr);
                    roundedRect(cr, title.rect.x, title.rect.y, title.rect.width, title.rect.height, 5);
                    setColour(cr, colours.highlight);
                    cairo_fill(cr);
                }
                const Face face = chosen && title.face == Face::regular ? Face::bold : title.face;
                const bool logo = title.face == Face::logo;
                drawText(cr, title.text, face, logo ? 15 : fontPoints, title.rect.x + (logo ? 11 : 10),
                         title.rect.y + (logo ? 2 : 3), chosen ? colours.highlightText : colours.text);
            }
        });
    };

    MenuStage stage;
    stage.scale = s;
    stage.barPlain = drawBar(false);
    stage.barHighlighted = drawBar(true);

    for (std::size_t levelIndex = 0; levelIndex < levels.size(); ++levelIndex) {
        const Level& level = levels[levelIndex];
        const MenuPicture::Menu& menu = picture.menus[levelIndex];
        const auto drawPanel = [&](bool highlighted) {
            return drawn(pixels(panelsWidth), pixels(panelsHeight), s, [&](cairo_t* cr) {
                const Rect& p = level.panel;
                const auto panelShape = [&](cairo_t* c) {
                    cairo_new_path(c);
                    roundedRect(c, p.x, p.y, p.width, p.height, 10);
                };
                shadow(cr, panelShape, colours.panelShadow, 4, 12, s);
                panelShape(cr);
                setColour(cr, colours.panelFill);
                cairo_fill(cr);
                panelShape(cr);
                setColour(cr, colours.panelOutline);
                cairo_set_line_width(cr, 1 / s);
                cairo_stroke(cr);

                double rowTop = p.y + 5;
                for (std::size_t i = 0; i < menu.items.size(); ++i) {
                    const MenuPicture::Item& item = menu.items[i];
                    if (item.title.empty()) {
                        cairo_rectangle(cr, p.x + 12, rowTop + 4.5, p.width - 24, 1 / s);
                        setColour(cr, colours.separator);
                        cairo_fill(cr);
                        rowTop += MenuPicture::separatorRowHeight;
                        continue;
                    }
                    const bool chosen = highlighted && static_cast<std::int64_t>(i) == menu.chosen;
                    if (chosen) {
                        cairo_new_path(cr);
                        roundedRect(cr, p.x + 5, rowTop, p.width - 10, 22, 5);
                        setColour(cr, colours.highlight);
                        cairo_fill(cr);
                    }
                    const Colour& textColour = chosen         ? colours.highlightText
                                               : item.enabled ? colours.text
                                                              : colours.secondary;
                    drawText(cr, item.title, Face::regular, fontPoints, p.x + 18, rowTop + 3, textColour);
                    if (item.submenu) {
                        drawText(cr, "\u203A", Face::regular, fontPoints, p.right() - 20, rowTop + 2,
                                 textColour);
                    } else if (item.shortcut) {
                        const double width = measure.width(*item.shortcut, Face::regular, fontPoints);
                        drawText(cr, *item.shortcut, Face::regular, fontPoints, p.right() - 14 - width,
                                 rowTop + 3, chosen ? colours.highlightText : colours.secondary);
                    }
                    rowTop += MenuPicture::itemRowHeight;
                }
            });
        };
        stage.panels.push_back({drawPanel(false), drawPanel(true)});
    }

    const Rect chosen = titles.at(chosenTitle).rect;
    stage.panelsLeft =
        frameWidth > 0 ? std::min(std::max(frameWidth - panelsWidth, 0.0), std::max((chosen.x - 16) * s, 0.0))
                       : (chosen.x - 16) * s;
    stage.panelsTop = 12 * s;
    stage.titleCenter = {(chosen.x + chosen.width / 2) * s, (chosen.y + chosen.height / 2) * s};
    for (const Level& level : levels)
        stage.rowCenters.push_back({stage.panelsLeft + (level.panel.x + 0.48 * level.panel.width) * s,
                                    stage.panelsTop + (level.chosenTop + 11) * s});
    return stage;
}

CursorPoint MenuStage::pointerPoint(double time, const MenuPicture& picture, const CursorPoint& start,
                                    const CursorPoint& end) const {
    const auto ease = [](const CursorPoint& a, const CursorPoint& b, double e) {
        return CursorPoint{a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e};
    };
    const double press = picture.pressSeconds();
    const double leave = press + MenuPicture::confirmSeconds + MenuPicture::postPressHoldSeconds;
    if (time < MenuPicture::approachSeconds)
        return ease(start, titleCenter, MenuPicture::smoothstep(time / MenuPicture::approachSeconds));
    if (time < picture.levelOpenStart(0))
        return titleCenter;
    if (time >= leave) {
        const CursorPoint from = rowCenters.empty() ? titleCenter : rowCenters.back();
        return ease(from, end, MenuPicture::smoothstep((time - leave) / MenuPicture::closeFadeSeconds));
    }
    if (rowCenters.empty())
        return titleCenter;
    const auto levels = static_cast<std::int64_t>(rowCenters.size());
    for (std::int64_t i = 0; i < levels; ++i) {
        const double windowEnd = i + 1 < levels ? picture.levelOpenStart(i + 1) : leave;
        if (!(windowEnd > time))
            continue;
        const double open = picture.levelOpenStart(i);
        const double glide = picture.levelGlideSeconds(i);
        const CursorPoint& target = rowCenters[static_cast<std::size_t>(i)];
        if (time >= open + glide)
            return target;
        const CursorPoint& from = i == 0 ? titleCenter : rowCenters[static_cast<std::size_t>(i - 1)];
        return ease(from, target, MenuPicture::smoothstep((time - open) / glide));
    }
    return rowCenters.back();
}

} // namespace RecordingKit::CursorArtwork
