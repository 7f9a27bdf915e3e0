#include "GraphicsKit/Designs/DesignPainter.h"

#include "PlatformKit/Text/Folding.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

double DesignPainter::pixelScale() const { return pixels ? *pixels : ctx.width() / DesignCanvas::width; }

std::int64_t DesignPainter::weight(FontRole role, std::optional<std::int64_t> weight) const {
    if (weight)
        return *weight;
    return role == FontRole::title ? kit.fonts.title.weight : kit.fonts.body.weight;
}

double DesignPainter::inkWidth(std::string_view text, const CanvasFont& font, double spacing) {
    ctx.setFont(font);
    ctx.setLetterSpacing(spacing);
    const double measured = ctx.measureText(text);
    const double ink = text.empty() ? measured : measured - spacing;
    return ink < 0 ? 0 : ink;
}

void DesignPainter::text(std::string_view text, double x, double y, double size, FontRole role,
                         std::optional<std::int64_t> weight, const std::optional<Paint>& paint, double spacing,
                         TextAlign align) {
    if (text.empty())
        return;
    ctx.setFont({role, this->weight(role, weight), size});
    ctx.setLetterSpacing(spacing);
    ctx.setTextBaseline(TextBaseline::alphabetic);
    ctx.setFillStyle(style(paint ? *paint : Paint::color(kit.colors.text)));
    double drawX = x;
    if (spacing != 0) {
        if (align == TextAlign::center)
            drawX = x - spacing / 2;
        else if (align == TextAlign::right || align == TextAlign::end)
            drawX = x - spacing;
    }
    ctx.setTextAlign(align);
    ctx.fillText(text, drawX, y);
    ctx.setTextAlign(TextAlign::left);
}

ThumbnailLayout DesignPainter::fit(std::string_view text, double width, double size, int lines, double minimum,
                                   FontRole role, std::optional<std::int64_t> weight, double tracking,
                                   bool uppercase) {
    std::string t(JSText::trim(text));
    if (uppercase)
        t = PlatformKit::uppercased(t);
    ThumbnailLayout layout;
    layout.fontSize = size;
    if (t.empty())
        return layout;
    const std::int64_t w = this->weight(role, weight);
    double s = size;
    auto wrap = [&](double at) {
        return ThumbnailRenderer::wrapLines(
            t, [&](const std::string& candidate, double fontSize) {
                return inkWidth(candidate, {role, w, fontSize}, fontSize * tracking);
            },
            at, width);
    };
    // Line by line, stopping at the first line too wide; too many lines are not measured.
    auto fits = [&](const std::vector<std::string>& wrapped, double at) {
        if (wrapped.size() > static_cast<std::size_t>(std::max(lines, 0)))
            return false;
        for (const auto& line : wrapped)
            if (inkWidth(line, {role, w, at}, at * tracking) > width)
                return false;
        return true;
    };
    std::vector<std::string> wrapped = wrap(s);
    while (!fits(wrapped, s) && s > minimum) {
        s = std::max(s - 4, minimum);
        wrapped = wrap(s);
    }
    for (const auto& line : wrapped)
        layout.widths.push_back(inkWidth(line, {role, w, s}, s * tracking));
    layout.overflow = !fits(wrapped, s);
    layout.reduced = s < size;
    layout.fontSize = s;
    layout.lines = std::move(wrapped);
    return layout;
}

DesignPainter::FittedLine DesignPainter::fitLine(std::string_view text, double width, double size, double minimum,
                                                 FontRole role, std::optional<std::int64_t> weight,
                                                 double tracking, bool uppercase) {
    ThumbnailLayout layout = fit(text, width, size, 1, minimum, role, weight, tracking, uppercase);
    if (layout.lines.empty())
        return {"", layout.fontSize, 0};
    return {layout.lines.front(), layout.fontSize, layout.widths.front()};
}

void DesignPainter::styledText(std::string_view text, double x, double y, double size, FontRole role,
                               std::optional<std::int64_t> weight, const std::optional<BrandColor>& color,
                               const TitleEffects& effects, TextAlign align, bool last) {
    if (text.empty())
        return;
    const std::int64_t w = this->weight(role, weight);
    const double sp = size * effects.tracking;
    const BrandColor c = color ? *color : kit.colors.text;
    const double scale = pixelScale();
    double drawX = x;
    if (align != TextAlign::left) {
        const double tw = inkWidth(text, {role, w, size}, sp);
        drawX = align == TextAlign::center ? x - tw / 2 : x - tw;
    }
    ctx.setFont({role, w, size});
    ctx.setLetterSpacing(0);
    ctx.setTextAlign(TextAlign::left);
    ctx.setTextBaseline(TextBaseline::alphabetic);
    effects.draw(text, drawX, y, size, c, ctx, scale, last);
}

Paint DesignPainter::brandGradient(const std::optional<BrandGradient>& gradient) const {
    const BrandGradient& g = gradient ? *gradient : kit.colors.gradient;
    const double a = g.angle * M_PI / 180;
    const double length = std::fabs(std::sin(a) * 2880) + std::fabs(std::cos(a) * 1620);
    const double dx = std::sin(a) * length / 2;
    const double dy = -std::cos(a) * length / 2;
    Paint::Stops stops;
    for (const auto& stop : g.stops)
        stops.emplace_back(stop.offset, stop.color);
    return Paint::linear(1440 - dx, 810 - dy, 1440 + dx, 810 + dy, std::move(stops));
}

FillStyle DesignPainter::style(const Paint& paint) {
    if (const auto* color = std::get_if<BrandColor>(&paint.fill))
        return *color;
    std::shared_ptr<CanvasGradient> gradient;
    const Paint::Stops* stops = nullptr;
    if (const auto* linear = std::get_if<Paint::Linear>(&paint.fill)) {
        gradient = ctx.createLinearGradient(linear->x0, linear->y0, linear->x1, linear->y1);
        stops = &linear->stops;
    } else {
        const auto& radial = std::get<Paint::Radial>(paint.fill);
        const double outer = std::isnan(radial.radius) ? 1 : std::max(radial.radius, 1.0);
        gradient = ctx.createRadialGradient(radial.x, radial.y, 0, radial.x, radial.y, outer);
        stops = &radial.stops;
    }
    for (const auto& [offset, color] : *stops)
        gradient->addColorStop(offset, color);
    return gradient;
}

void DesignPainter::line(const std::vector<Point>& points, double width, const BrandColor& color, LineCap cap,
                         bool closed) {
    if (points.empty())
        return;
    ctx.save();
    ctx.beginPath();
    ctx.moveTo(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i)
        ctx.lineTo(points[i].x, points[i].y);
    if (closed)
        ctx.closePath();
    ctx.setStrokeStyle(color);
    ctx.setLineWidth(width);
    ctx.setLineCap(cap);
    ctx.setLineJoin(LineJoin::round);
    ctx.stroke();
    ctx.beginPath();
    ctx.restore();
}

void DesignPainter::polygon(const std::vector<Point>& points, const Paint& paint) {
    ctx.beginPath();
    if (!points.empty()) {
        ctx.moveTo(points.front().x, points.front().y);
        for (std::size_t i = 1; i < points.size(); ++i)
            ctx.lineTo(points[i].x, points[i].y);
    }
    ctx.closePath();
    ctx.setFillStyle(style(paint));
    ctx.fill();
}

void DesignPainter::halftone(double x, double y, double width, double height, double cell, const BrandColor& color,
                             const std::function<double(double, double)>& radius) {
    const double half = cell / 2;
    const double pitch = cell * 0.866;
    const double right = x + width;
    const double bottom = y + height;
    ctx.beginPath();
    // A cell or pitch that does not advance would never end the rows.
    if (cell > 0 && std::isfinite(cell)) {
        std::size_t k = 0;
        for (double cy = y + half; cy < bottom && cy + pitch != cy; cy += pitch, ++k)
            for (double cx = k % 2 == 0 ? x + half : x + half + half; cx < right && cx + cell != cx; cx += cell) {
                const double r = radius(cx, cy);
                ctx.ellipse(cx, cy, r, r, 0, 0, 2 * M_PI);
                ctx.closePath();
            }
    }
    ctx.setFillStyle(color);
    ctx.fill();
    ctx.beginPath();
}

std::optional<DesignPainter::Size> DesignPainter::logoSize(double maxWidth, double maxHeight, double scale) const {
    if (!images.logo || !kit.logo)
        return std::nullopt;
    const double W = kit.logo->width;
    const double H = kit.logo->height;
    double k = maxWidth / W < scale ? maxWidth / W : scale;
    if (maxHeight / H < k)
        k = maxHeight / H;
    return Size{W * k, H * k};
}

} // namespace GraphicsKit
