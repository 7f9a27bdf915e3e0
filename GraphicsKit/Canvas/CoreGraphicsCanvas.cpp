#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"

#include "GraphicsKit/Canvas/BlurCache.h"
#include "GraphicsKit/Canvas/GaussianBlur.h"
#include "GraphicsKit/Canvas/ImageResampling.h"
#include "GraphicsKit/Canvas/SVGPath.h"
#include "PlatformKit/Pictures/CairoCanvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <mutex>
#include <string>
#include <tuple>

namespace GraphicsKit {

namespace {

constexpr double fullTurn = 6.283185307179586;
// Cairo's largest image side.
constexpr std::int64_t largestSide = 32767;

cairo_operator_t cairoOperator(CompositeOperation operation) {
    switch (operation) {
    case CompositeOperation::sourceOver: return CAIRO_OPERATOR_OVER;
    case CompositeOperation::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case CompositeOperation::screen: return CAIRO_OPERATOR_SCREEN;
    case CompositeOperation::lighter: return CAIRO_OPERATOR_ADD;
    case CompositeOperation::overlay: return CAIRO_OPERATOR_OVERLAY;
    case CompositeOperation::softLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case CompositeOperation::destinationOut: return CAIRO_OPERATOR_DEST_OUT;
    case CompositeOperation::sourceAtop: return CAIRO_OPERATOR_ATOP;
    }
    return CAIRO_OPERATOR_OVER;
}

void setColor(cairo_t* cr, const BrandColor& color) {
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha);
}

struct PathDeleter {
    void operator()(cairo_path_t* path) const { cairo_path_destroy(path); }
};
using SavedPath = std::unique_ptr<cairo_path_t, PathDeleter>;

// Gradients that cover much of a bitmap are painted from a picture of the gradient over
// the whole bitmap, made once by the same rasteriser and kept for the next frames: the
// same pixels, without working out every pixel of the gradient again. A few of the latest
// are kept, keyed by the gradient, its stops, the transform and the bitmap's size.
class GradientPictures {
public:
    static GradientPictures& shared() {
        static GradientPictures pictures;
        return pictures;
    }

    std::shared_ptr<const PlatformKit::PixelPicture> picture(const std::string& key, int width, int height,
                                                             cairo_pattern_t* pattern, const cairo_matrix_t& matrix) {
        {
            std::lock_guard lock(lock_);
            for (auto entry = entries_.begin(); entry != entries_.end(); ++entry)
                if (entry->first == key) {
                    auto found = entry->second;
                    entries_.splice(entries_.begin(), entries_, entry);
                    return found;
                }
        }
        auto made = std::make_shared<PlatformKit::PixelPicture>(width, height);
        {
            PlatformKit::CairoCanvas canvas(*made);
            cairo_t* cr = canvas.context();
            cairo_set_matrix(cr, &matrix);
            cairo_set_source(cr, pattern);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            canvas.flush();
        }
        std::lock_guard lock(lock_);
        entries_.emplace_front(key, made);
        if (entries_.size() > kept)
            entries_.pop_back();
        return made;
    }

private:
    static constexpr std::size_t kept = 4;
    std::mutex lock_;
    std::list<std::pair<std::string, std::shared_ptr<const PlatformKit::PixelPicture>>> entries_;
};

void appendBytes(std::string& key, const void* data, std::size_t size) {
    key.append(static_cast<const char*>(data), size);
}

void releasePicture(void* holder) { delete static_cast<std::shared_ptr<const PlatformKit::PixelPicture>*>(holder); }
const cairo_user_data_key_t pictureHolderKey{};

PlatformKit::PixelPicture checkedPicture(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1 || width > largestSide || height > largestSide)
        throw std::runtime_error("Could not create a " + std::to_string(width) + " × " + std::to_string(height) +
                                 " bitmap context.");
    return PlatformKit::PixelPicture(static_cast<int>(width), static_cast<int>(height));
}

bool finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// A rectangle with its sizes made positive, its origin moved accordingly; none when it is
// not finite or has no area.
std::optional<std::tuple<double, double, double, double>> positiveBox(double x, double y, double width,
                                                                      double height) {
    if (!finite({x, y, width, height}))
        return std::nullopt;
    if (width < 0)
        x += width, width = -width;
    if (height < 0)
        y += height, height = -height;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return std::tuple{x, y, width, height};
}

} // namespace

std::mutex& CoreGraphicsCanvas::drawingLock() {
    static std::mutex lock;
    return lock;
}

CoreGraphicsCanvas::CoreGraphicsCanvas(std::int64_t width, std::int64_t height,
                                       std::shared_ptr<const CoreTextMeasurer> measurer, bool fontSmoothing)
    : picture_(checkedPicture(width, height)), measurer_(measurer ? std::move(measurer)
                                                                  : std::make_shared<const CoreTextMeasurer>()),
      fontSmoothing_(fontSmoothing) {
    surface_ = cairo_image_surface_create_for_data(picture_.bytes.data(), CAIRO_FORMAT_ARGB32, picture_.width,
                                                   picture_.height, static_cast<int>(picture_.stride));
    context_ = cairo_create(surface_);
    if (cairo_status(context_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context_);
        cairo_surface_destroy(surface_);
        throw std::runtime_error("Could not create a " + std::to_string(width) + " × " + std::to_string(height) +
                                 " bitmap context.");
    }
    cairo_set_antialias(context_, CAIRO_ANTIALIAS_GOOD);
    cairo_set_fill_rule(context_, CAIRO_FILL_RULE_WINDING);
    cairo_set_miter_limit(context_, 10);
}

CoreGraphicsCanvas::~CoreGraphicsCanvas() {
    cairo_destroy(context_);
    cairo_surface_destroy(surface_);
}

const PlatformKit::PixelPicture& CoreGraphicsCanvas::picture() const {
    cairo_surface_flush(surface_);
    return picture_;
}

CGImage CoreGraphicsCanvas::makeImage() const { return std::make_shared<const PlatformKit::PixelPicture>(picture()); }

bool CoreGraphicsCanvas::shadowVisible() const {
    return state.shadowColor.alpha > 0 && (state.shadowBlur > 0 || state.shadowOffsetY != 0);
}

bool CoreGraphicsCanvas::pathEmpty() const { return !cairo_has_current_point(context_); }

void CoreGraphicsCanvas::paintComposited(cairo_pattern_t* content, double alpha, const BrandColor& shadowColor,
                                         double shadowBlur, double shadowOffsetY) {
    cairo_t* cr = context_;
    if (shadowColor.alpha > 0 && (shadowBlur > 0 || shadowOffsetY != 0)) {
        // The shadow is the content's coverage, blurred with σ = blur / 2 and moved down
        // by the offset in device pixels, in the shadow colour.
        cairo_surface_t* group = nullptr;
        cairo_pattern_get_surface(content, &group);
        PlatformKit::PixelPicture mask(picture_.width, picture_.height);
        {
            PlatformKit::CairoCanvas maskCanvas(mask);
            cairo_set_operator(maskCanvas.context(), CAIRO_OPERATOR_SOURCE);
            cairo_set_source(maskCanvas.context(), content);
            cairo_matrix_t identity;
            cairo_get_matrix(cr, &identity);
            cairo_set_matrix(maskCanvas.context(), &identity);
            cairo_paint(maskCanvas.context());
            maskCanvas.flush();
        }
        gaussianBlur(mask, shadowBlur / 2);
        PlatformKit::CairoSource maskSource(mask);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_push_group(cr);
        setColor(cr, shadowColor);
        cairo_mask_surface(cr, maskSource.surface(), 0, shadowOffsetY);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_set_source(cr, content);
    cairo_paint_with_alpha(cr, alpha);
}

std::optional<Canvas2D::Rect> CoreGraphicsCanvas::pathReach() const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(context_, &x1, &y1, &x2, &y2);
    return Rect{x1, y1, x2 - x1, y2 - y1};
}

template <typename Draw> void CoreGraphicsCanvas::painted(Draw&& draw, bool image, std::optional<Rect> reach) {
    // Images without a clip or a visible shadow are drawn without the drawing lock.
    std::unique_lock lock(drawingLock(), std::defer_lock);
    if (!image || state.clipped || shadowVisible())
        lock.lock();
    cairo_t* cr = context_;
    cairo_save(cr);
    if (state.globalAlpha == 1 && !shadowVisible()) {
        cairo_set_operator(cr, cairoOperator(state.composite));
        draw();
    } else {
        if (reach && !shadowVisible() && finite({reach->x, reach->y, reach->width, reach->height})) {
            // The group below is as large as the clip: narrow the clip to the device
            // pixels the drawing can reach, with a margin for antialiasing.
            double xs[4] = {reach->x, reach->x + reach->width, reach->x, reach->x + reach->width};
            double ys[4] = {reach->y, reach->y, reach->y + reach->height, reach->y + reach->height};
            for (int i = 0; i < 4; ++i)
                cairo_user_to_device(cr, &xs[i], &ys[i]);
            const double left = std::floor(*std::min_element(xs, xs + 4)) - 2;
            const double top = std::floor(*std::min_element(ys, ys + 4)) - 2;
            const double right = std::ceil(*std::max_element(xs, xs + 4)) + 2;
            const double bottom = std::ceil(*std::max_element(ys, ys + 4)) + 2;
            SavedPath pending(cairo_copy_path(cr));
            cairo_matrix_t matrix;
            cairo_get_matrix(cr, &matrix);
            cairo_identity_matrix(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, left, top, right - left, bottom - top);
            cairo_clip(cr);
            cairo_set_matrix(cr, &matrix);
            cairo_append_path(cr, pending.get());
        }
        cairo_push_group(cr);
        draw();
        cairo_pattern_t* content = cairo_pop_group(cr);
        cairo_new_path(cr);
        cairo_set_operator(cr, cairoOperator(state.composite));
        paintComposited(content, state.globalAlpha, state.shadowColor, state.shadowBlur, state.shadowOffsetY);
        cairo_pattern_destroy(content);
    }
    cairo_restore(cr);
}

bool CoreGraphicsCanvas::setFillSource() {
    cairo_t* cr = context_;
    if (const auto* color = std::get_if<BrandColor>(&state.fillStyle)) {
        setColor(cr, *color);
        return true;
    }
    const auto& gradient = std::get<std::shared_ptr<CanvasGradient>>(state.fillStyle);
    if (!gradient || gradient->stops().empty())
        return false;
    std::vector<CanvasGradient::Stop> stops = gradient->stops();
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return (std::isnan(a.offset) ? 0 : a.offset) <
                                                               (std::isnan(b.offset) ? 0 : b.offset); });
    if (stops.size() == 1) {
        setColor(cr, stops.front().color);
        return true;
    }
    cairo_pattern_t* pattern = nullptr;
    if (const auto* linear = std::get_if<CanvasGradient::Linear>(&gradient->geometry()))
        pattern = cairo_pattern_create_linear(linear->x0, linear->y0, linear->x1, linear->y1);
    else {
        const auto& radial = std::get<CanvasGradient::Radial>(gradient->geometry());
        pattern = cairo_pattern_create_radial(radial.x0, radial.y0, std::max(0.0, radial.r0), radial.x1, radial.y1,
                                              std::max(0.0, radial.r1));
    }
    for (const auto& stop : stops) {
        const double offset = std::isnan(stop.offset) ? 0 : std::clamp(stop.offset, 0.0, 1.0);
        cairo_pattern_add_color_stop_rgba(pattern, offset, stop.color.red / 255.0, stop.color.green / 255.0,
                                          stop.color.blue / 255.0, stop.color.alpha);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS && coversMuch()) {
        // The key: the geometry, the stops as set, the transform and the bitmap's size.
        std::string key;
        const auto& geometry = gradient->geometry();
        const char kind = static_cast<char>(geometry.index());
        appendBytes(key, &kind, 1);
        std::visit([&key](const auto& g) { appendBytes(key, &g, sizeof g); }, geometry);
        for (const auto& stop : stops) {
            const double values[5] = {std::isnan(stop.offset) ? 0 : std::clamp(stop.offset, 0.0, 1.0),
                                      double(stop.color.red), double(stop.color.green), double(stop.color.blue),
                                      stop.color.alpha};
            appendBytes(key, values, sizeof values);
        }
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        appendBytes(key, &matrix, sizeof matrix);
        appendBytes(key, &picture_.width, sizeof picture_.width);
        appendBytes(key, &picture_.height, sizeof picture_.height);
        auto raster = GradientPictures::shared().picture(key, picture_.width, picture_.height, pattern, matrix);
        cairo_pattern_destroy(pattern);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(raster->bytes.data()), CAIRO_FORMAT_ARGB32, raster->width, raster->height,
            static_cast<int>(raster->stride));
        // The surface keeps the picture alive for as long as cairo holds it.
        cairo_surface_set_user_data(surface, &pictureHolderKey,
                                    new std::shared_ptr<const PlatformKit::PixelPicture>(raster), releasePicture);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_matrix(cr, &matrix);
        cairo_surface_destroy(surface);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        return cairo_pattern_status(cairo_get_source(cr)) == CAIRO_STATUS_SUCCESS;
    }
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return cairo_pattern_status(cairo_get_source(cr)) == CAIRO_STATUS_SUCCESS;
}

bool CoreGraphicsCanvas::coversMuch() const {
    // Small bitmaps gain nothing; a kept picture of a huge one would take too much memory.
    const double area = static_cast<double>(picture_.width) * picture_.height;
    if (area < 256.0 * 256.0 || area > 4096.0 * 4096.0 || pathEmpty())
        return false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_fill_extents(context_, &x1, &y1, &x2, &y2);
    double xs[4] = {x1, x2, x1, x2};
    double ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i)
        cairo_user_to_device(context_, &xs[i], &ys[i]);
    const double left = std::max(0.0, *std::min_element(xs, xs + 4));
    const double top = std::max(0.0, *std::min_element(ys, ys + 4));
    const double right = std::min(static_cast<double>(picture_.width), *std::max_element(xs, xs + 4));
    const double bottom = std::min(static_cast<double>(picture_.height), *std::max_element(ys, ys + 4));
    return right > left && bottom > top && (right - left) * (bottom - top) >= area / 4;
}

void CoreGraphicsCanvas::setStrokeState() {
    cairo_t* cr = context_;
    setColor(cr, state.strokeStyle);
    cairo_set_line_width(cr, state.lineWidth);
    cairo_set_line_cap(cr, state.lineCap == LineCap::round    ? CAIRO_LINE_CAP_ROUND
                           : state.lineCap == LineCap::square ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, state.lineJoin == LineJoin::round   ? CAIRO_LINE_JOIN_ROUND
                            : state.lineJoin == LineJoin::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10);
}

void CoreGraphicsCanvas::save() {
    stack.push_back(state);
    cairo_save(context_);
}

void CoreGraphicsCanvas::restore() {
    if (stack.empty())
        return;
    popState();
    cairo_restore(context_);
}

namespace {

// A transform is taken only when it leaves the plane invertible, so that the context never
// falls into Cairo's error state.
template <typename Change> void transformed(cairo_t* cr, Change&& change) {
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    change(&matrix);
    cairo_matrix_t inverse = matrix;
    if (cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS &&
        finite({matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0}))
        cairo_set_matrix(cr, &matrix);
}

} // namespace

void CoreGraphicsCanvas::translate(double x, double y) {
    transformed(context_, [&](cairo_matrix_t* m) { cairo_matrix_translate(m, x, y); });
}

void CoreGraphicsCanvas::scale(double x, double y) {
    transformed(context_, [&](cairo_matrix_t* m) { cairo_matrix_scale(m, x, y); });
}

void CoreGraphicsCanvas::rotate(double angle) {
    transformed(context_, [&](cairo_matrix_t* m) { cairo_matrix_rotate(m, angle); });
}

void CoreGraphicsCanvas::beginPath() { cairo_new_path(context_); }

void CoreGraphicsCanvas::rect(double x, double y, double width, double height) {
    if (finite({x, y, width, height}))
        cairo_rectangle(context_, x, y, width, height);
}

void CoreGraphicsCanvas::roundRect(double x, double y, double width, double height, double radius) {
    const auto box = positiveBox(x, y, width, height);
    if (!box)
        return;
    std::tie(x, y, width, height) = *box;
    double r = std::min({radius, width / 2, height / 2});
    if (std::isnan(radius) || !(r > 0))
        r = 0;
    cairo_t* cr = context_;
    cairo_new_sub_path(cr);
    if (r == 0) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    const double quarter = fullTurn / 4;
    cairo_arc(cr, x + width - r, y + r, r, -quarter, 0);
    cairo_arc(cr, x + width - r, y + height - r, r, 0, quarter);
    cairo_arc(cr, x + r, y + height - r, r, quarter, 2 * quarter);
    cairo_arc(cr, x + r, y + r, r, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void CoreGraphicsCanvas::moveTo(double x, double y) {
    if (finite({x, y}))
        cairo_move_to(context_, x, y);
}

void CoreGraphicsCanvas::lineTo(double x, double y) {
    if (finite({x, y}))
        cairo_line_to(context_, x, y);
}

void CoreGraphicsCanvas::closePath() {
    if (!pathEmpty())
        cairo_close_path(context_);
}

void CoreGraphicsCanvas::bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (finite({c1x, c1y, c2x, c2y, x, y}))
        cairo_curve_to(context_, c1x, c1y, c2x, c2y, x, y);
}

void CoreGraphicsCanvas::ellipse(double x, double y, double radiusX, double radiusY, double rotation,
                                 double startAngle, double endAngle) {
    if (!(radiusX >= 0) || !(radiusY >= 0) || !finite({x, y, radiusX, radiusY, rotation, startAngle, endAngle}))
        return;
    radiusX = std::max(radiusX, 1e-9);
    radiusY = std::max(radiusY, 1e-9);
    cairo_t* cr = context_;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    cairo_new_sub_path(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rotation);
    cairo_scale(cr, radiusX, radiusY);
    if (std::fabs(endAngle - startAngle) >= fullTurn)
        cairo_arc(cr, 0, 0, 1, 0, fullTurn);
    else
        cairo_arc(cr, 0, 0, 1, startAngle, endAngle);
    cairo_set_matrix(cr, &saved);
}

void CoreGraphicsCanvas::clip() {
    state.clipped = true;
    if (pathEmpty()) {
        cairo_new_path(context_);
        cairo_rectangle(context_, 0, 0, 0, 0);
    }
    cairo_set_fill_rule(context_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(context_);
}

void CoreGraphicsCanvas::fill() {
    if (pathEmpty())
        return;
    painted([&] {
        if (setFillSource())
            cairo_fill_preserve(context_);
    }, false, pathReach());
    cairo_new_path(context_);
}

void CoreGraphicsCanvas::fill(std::string_view svgPath) {
    cairo_t* cr = context_;
    cairo_new_path(cr);
    for (const PathElement& element : *SVGPath::path(svgPath)) {
        const double* p = element.points;
        switch (element.kind) {
        case PathElement::Kind::move: moveTo(p[0], p[1]); break;
        case PathElement::Kind::line: lineTo(p[0], p[1]); break;
        case PathElement::Kind::curve: bezierCurveTo(p[0], p[1], p[2], p[3], p[4], p[5]); break;
        case PathElement::Kind::close: cairo_close_path(cr); break;
        }
    }
    fill();
}

void CoreGraphicsCanvas::fillRect(double x, double y, double width, double height) {
    const auto box = positiveBox(x, y, width, height);
    if (!box)
        return;
    std::tie(x, y, width, height) = *box;
    SavedPath pending(cairo_copy_path(context_));
    cairo_new_path(context_);
    cairo_rectangle(context_, x, y, width, height);
    painted([&] {
        if (setFillSource())
            cairo_fill_preserve(context_);
    }, false, Rect{x, y, width, height});
    cairo_new_path(context_);
    cairo_append_path(context_, pending.get());
}

void CoreGraphicsCanvas::stroke() {
    if (pathEmpty())
        return;
    painted([&] {
        setStrokeState();
        cairo_stroke_preserve(context_);
    });
}

void CoreGraphicsCanvas::strokeRect(double x, double y, double width, double height) {
    if (!finite({x, y, width, height}) || (width == 0 && height == 0))
        return;
    SavedPath pending(cairo_copy_path(context_));
    cairo_new_path(context_);
    cairo_rectangle(context_, std::min(x, x + width), std::min(y, y + height), std::fabs(width), std::fabs(height));
    painted([&] {
        setStrokeState();
        cairo_stroke_preserve(context_);
    });
    cairo_new_path(context_);
    cairo_append_path(context_, pending.get());
}

namespace {

// The baseline origin of a line set at (x, y) under an alignment and a baseline.
std::pair<double, double> lineOrigin(const CoreTextMeasurer::Line& line, TextAlign align, TextBaseline baseline,
                                     double x, double y) {
    double originX = x;
    if (align == TextAlign::center)
        originX = x - line.width / 2;
    else if (align == TextAlign::right || align == TextAlign::end)
        originX = x - line.width;
    double baselineY = y;
    if (baseline == TextBaseline::top)
        baselineY = y + line.ascent;
    else if (baseline == TextBaseline::middle)
        baselineY = y + (line.ascent - line.descent) / 2;
    else if (baseline == TextBaseline::bottom)
        baselineY = y - line.descent;
    return {originX, baselineY};
}

// A line's box with a margin of its font size all round, for glyphs that reach beyond
// their advances.
Canvas2D::Rect textReach(const CoreTextMeasurer::Line& line, double originX, double baselineY, double size) {
    const double margin = std::fabs(size) + 2;
    return {originX - margin, baselineY - line.ascent - margin, std::fabs(line.width) + 2 * margin,
            line.ascent + line.descent + 2 * margin};
}

} // namespace

void CoreGraphicsCanvas::fillText(std::string_view text, double x, double y) {
    if (text.empty() || !finite({x, y}))
        return;
    const CoreTextMeasurer::Line line = measurer_->line(text, state.font, state.letterSpacing);
    // Plain names rather than a structured binding: the lambdas below use them, and clang 14
    // (the fuzz build) cannot capture a binding.
    const auto origin = lineOrigin(line, state.textAlign, state.textBaseline, x, y);
    const double originX = origin.first, baselineY = origin.second;
    cairo_t* cr = context_;
    if (std::holds_alternative<BrandColor>(state.fillStyle)) {
        painted([&] {
            setFillSource();
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_antialias(options, fontSmoothing_ ? CAIRO_ANTIALIAS_SUBPIXEL : CAIRO_ANTIALIAS_GRAY);
            cairo_set_font_options(cr, options);
            cairo_font_options_destroy(options);
            cairo_move_to(cr, originX, baselineY - line.ascent);
            std::lock_guard fontsInUse(measurer_->fonts().textLock());
            pango_cairo_show_layout(cr, line.layout.get());
        }, false, textReach(line, originX, baselineY, state.font.size));
        cairo_new_path(cr);
        return;
    }
    painted([&] {
        cairo_move_to(cr, originX, baselineY - line.ascent);
        {
            std::lock_guard fontsInUse(measurer_->fonts().textLock());
            pango_cairo_layout_path(cr, line.layout.get());
        }
        if (setFillSource())
            cairo_fill_preserve(cr);
    }, false, textReach(line, originX, baselineY, state.font.size));
    cairo_new_path(cr);
}

void CoreGraphicsCanvas::strokeText(std::string_view text, double x, double y) {
    if (text.empty() || !finite({x, y}))
        return;
    const CoreTextMeasurer::Line line = measurer_->line(text, state.font, state.letterSpacing);
    // Plain names rather than a structured binding: the lambdas below use them, and clang 14
    // (the fuzz build) cannot capture a binding.
    const auto origin = lineOrigin(line, state.textAlign, state.textBaseline, x, y);
    const double originX = origin.first, baselineY = origin.second;
    cairo_t* cr = context_;
    painted([&] {
        setStrokeState();
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, originX, baselineY - line.ascent);
        {
            std::lock_guard fontsInUse(measurer_->fonts().textLock());
            pango_cairo_layout_path(cr, line.layout.get());
        }
        cairo_stroke_preserve(cr);
    });
    cairo_new_path(cr);
}

double CoreGraphicsCanvas::measureText(std::string_view text) {
    return measurer_->width(text, state.font, state.letterSpacing);
}

std::shared_ptr<CanvasGradient> CoreGraphicsCanvas::createLinearGradient(double x0, double y0, double x1, double y1) {
    return std::make_shared<CanvasGradient>(CanvasGradient::Linear{x0, y0, x1, y1});
}

std::shared_ptr<CanvasGradient> CoreGraphicsCanvas::createRadialGradient(double x0, double y0, double r0, double x1,
                                                                         double y1, double r1) {
    return std::make_shared<CanvasGradient>(CanvasGradient::Radial{x0, y0, r0, x1, y1, r1});
}

void CoreGraphicsCanvas::drawPicture(const CanvasImage& image, const Rect& source, const Rect& destination,
                                     bool part) {
    const CGImage& pixels = image.cgImage();
    if (!pixels || pixels->empty() || !finite({source.x, source.y, source.width, source.height, destination.x,
                                               destination.y, destination.width, destination.height}))
        return;
    if (source.width == 0 || source.height == 0 || destination.width == 0 || destination.height == 0)
        return;
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // Design units to pixels of the picture.
    const double unitX = pixels->width / image.width();
    const double unitY = pixels->height / image.height();
    PlatformKit::CairoSource picture(*pixels);
    cairo_t* cr = context_;
    painted([&] {
        cairo_save(cr);
        cairo_rectangle(cr, std::min(destination.x, destination.x + destination.width),
                        std::min(destination.y, destination.y + destination.height), std::fabs(destination.width),
                        std::fabs(destination.height));
        cairo_clip(cr);
        cairo_translate(cr, destination.x, destination.y);
        cairo_scale(cr, destination.width / (source.width * unitX), destination.height / (source.height * unitY));
        cairo_translate(cr, -source.x * unitX, -source.y * unitY);
        cairo_set_source_surface(cr, picture.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), smoothingFilter(part));
        cairo_paint(cr);
        cairo_restore(cr);
    }, !part, destination);  // a part of an image always takes the lock
}

void CoreGraphicsCanvas::drawImage(const CanvasImage& image, double x, double y, double width, double height) {
    if (!image.cgImage() || image.cgImage()->empty() || width == 0 || height == 0 || !finite({x, y, width, height}))
        return;
    if (state.filter.blur && *state.filter.blur > 0) {
        drawBlurred(image, x, y, width, height, *state.filter.blur);
        return;
    }
    // Finely smoothed images under a plain scale and move are resampled by our own filters
    // to the device pixels they cover and laid down unscaled.
    cairo_matrix_t m;
    cairo_get_matrix(context_, &m);
    const bool plainTransform = m.xx > 0 && m.yy > 0 && std::fabs(m.xy) < 1e-12 && std::fabs(m.yx) < 1e-12;
    if (image.cgImage() && !image.cgImage()->empty() && state.imageSmoothingEnabled &&
        state.imageSmoothingQuality == ImageSmoothingQuality::high && !(state.filter.blur && *state.filter.blur > 0) &&
        plainTransform && width > 0 && height > 0) {
        const ImageResampling::Rect device{m.xx * x + m.x0, m.yy * y + m.y0, m.xx * width, m.yy * height};
        const auto rendered = ImageResampling::render(*image.cgImage(), device, picture_.width, picture_.height);
        if (!rendered)
            return;
        PlatformKit::CairoSource source(rendered->pixels);
        painted([&] {
            cairo_save(context_);
            cairo_identity_matrix(context_);
            cairo_set_source_surface(context_, source.surface(), static_cast<double>(rendered->x),
                                     static_cast<double>(rendered->y));
            cairo_pattern_set_filter(cairo_get_source(context_), CAIRO_FILTER_NEAREST);
            cairo_rectangle(context_, static_cast<double>(rendered->x), static_cast<double>(rendered->y),
                            rendered->pixels.width, rendered->pixels.height);
            cairo_fill(context_);
            cairo_restore(context_);
        }, true, Rect{x, y, width, height});
        return;
    }
    drawPicture(image, {0, 0, image.width(), image.height()}, {x, y, width, height}, false);
}

void CoreGraphicsCanvas::drawBlurred(const CanvasImage& image, double x, double y, double width, double height,
                                     double sigma) {
    cairo_matrix_t m;
    cairo_get_matrix(context_, &m);
    const double sx = std::hypot(m.xx, m.yx), sy = std::hypot(m.xy, m.yy);
    const double targetWidth = std::max(std::round(std::fabs(width) * sx), 1.0);
    const double targetHeight = std::max(std::round(std::fabs(height) * sy), 1.0);
    if (!std::isfinite(targetWidth) || !std::isfinite(targetHeight) || targetWidth > 1e9 || targetHeight > 1e9)
        return;
    const auto pw = static_cast<std::int64_t>(targetWidth), ph = static_cast<std::int64_t>(targetHeight);
    const std::int64_t e = BlurCache::margin(sigma);
    // The part of the scaled picture that can reach the bitmap: under a plain scale and
    // move, what lies within the bitmap grown by the blur's reach; the rest is never made.
    std::int64_t left = 0, top = 0, partWidth = pw, partHeight = ph;
    const bool plainTransform = m.xx > 0 && m.yy > 0 && m.xy == 0 && m.yx == 0;
    if (plainTransform) {
        const double deviceX = m.xx * std::min(x, x + width) + m.x0, deviceY = m.yy * std::min(y, y + height) + m.y0;
        const double perPixelX = m.xx * std::fabs(width) / targetWidth, perPixelY = m.yy * std::fabs(height) / targetHeight;
        const auto reach = [&](double low, double perPixel, std::int64_t size, std::int64_t bitmap) {
            const double first = std::floor((-static_cast<double>(e) - low) / perPixel);
            const double last = std::ceil((static_cast<double>(bitmap + e) - low) / perPixel);
            const auto from = static_cast<std::int64_t>(std::clamp(first, 0.0, static_cast<double>(size)));
            const auto to = static_cast<std::int64_t>(std::clamp(last, 0.0, static_cast<double>(size)));
            return std::pair{from, to - from};
        };
        std::tie(left, partWidth) = reach(deviceX, perPixelX, pw, picture_.width);
        std::tie(top, partHeight) = reach(deviceY, perPixelY, ph, picture_.height);
        if (partWidth < 1 || partHeight < 1)
            return;
    }
    const bool whole = left == 0 && top == 0 && partWidth == pw && partHeight == ph;
    const CGImage blurred = whole ? BlurCache::shared().image(image.cgImage(), pw, ph, sigma)
                                  : BlurCache::blurredPart(*image.cgImage(), pw, ph, sigma, left, top, partWidth,
                                                           partHeight);
    if (!blurred)
        return;
    // Canvas units per blurred pixel, and where the blurred part's top-left corner lies.
    const double unitX = std::fabs(width) / targetWidth, unitY = std::fabs(height) / targetHeight;
    const double originX = std::min(x, x + width) + (static_cast<double>(left - e)) * unitX;
    const double originY = std::min(y, y + height) + (static_cast<double>(top - e)) * unitY;
    PlatformKit::CairoSource source(*blurred);
    painted([&] {
        cairo_save(context_);
        cairo_translate(context_, originX, originY);
        cairo_scale(context_, unitX, unitY);
        cairo_set_source_surface(context_, source.surface(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(context_), smoothingFilter(false));
        cairo_rectangle(context_, 0, 0, blurred->width, blurred->height);
        cairo_fill(context_);
        cairo_restore(context_);
    }, true);
}

cairo_filter_t CoreGraphicsCanvas::smoothingFilter(bool part) const {
    if (!state.imageSmoothingEnabled)
        return CAIRO_FILTER_NEAREST;
    switch (state.imageSmoothingQuality) {
    case ImageSmoothingQuality::low: return CAIRO_FILTER_BILINEAR;
    case ImageSmoothingQuality::medium: return part ? CAIRO_FILTER_BEST : CAIRO_FILTER_GOOD;
    case ImageSmoothingQuality::high: return CAIRO_FILTER_BEST;
    }
    return CAIRO_FILTER_BILINEAR;
}

void CoreGraphicsCanvas::drawImage(const CanvasImage& image, const Rect& source, double x, double y, double width,
                                   double height) {
    Rect normalised{std::min(source.x, source.x + source.width), std::min(source.y, source.y + source.height),
                    std::fabs(source.width), std::fabs(source.height)};
    if (!(normalised.width > 0) || !(normalised.height > 0))
        return;
    drawPicture(image, normalised, {x, y, width, height}, true);
}

void CoreGraphicsCanvas::beginLayer() {
    stack.push_back(state);
    layers_.push_back({state});
    cairo_save(context_);
    {
        std::lock_guard lock(drawingLock());
        cairo_push_group(context_);
    }
    state.globalAlpha = 1;
    state.shadowColor = BrandColor(0, 0, 0, 0);
}

void CoreGraphicsCanvas::endLayer() {
    if (layers_.empty())
        return;
    const State opened = layers_.back().opened;
    layers_.pop_back();
    {
        std::lock_guard lock(drawingLock());
        cairo_pattern_t* content = cairo_pop_group(context_);
        cairo_save(context_);
        cairo_set_operator(context_, cairoOperator(opened.composite));
        const bool shadow = opened.shadowColor.alpha > 0 && (opened.shadowBlur > 0 || opened.shadowOffsetY != 0);
        paintComposited(content, opened.globalAlpha, shadow ? opened.shadowColor : BrandColor(0, 0, 0, 0),
                        opened.shadowBlur, opened.shadowOffsetY);
        cairo_restore(context_);
        cairo_pattern_destroy(content);
    }
    cairo_restore(context_);
    popState();
}

void CoreGraphicsCanvas::reset(std::optional<BrandColor> fill) {
    while (!layers_.empty()) {
        cairo_pattern_destroy(cairo_pop_group(context_));
        layers_.pop_back();
    }
    while (!stack.empty()) {
        popState();
        cairo_restore(context_);
    }
    state = State();
    std::lock_guard lock(drawingLock());
    cairo_t* cr = context_;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    if (fill) {
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        setColor(cr, *fill);
        cairo_paint(cr);
    }
    cairo_restore(cr);
}

} // namespace GraphicsKit
