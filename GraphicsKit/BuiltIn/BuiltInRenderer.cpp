#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"

#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "GraphicsKit/BuiltIn/Easing.h"
#include "GraphicsKit/BuiltIn/MovingFrame.h"
#include "GraphicsKit/BuiltIn/RendererSteps.h"
#include "GraphicsKit/Canvas/RecordingCanvas.h"
#include "PlatformKit/Text/WhiteSpace.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

using namespace RendererSteps;
using Easing::ease;
using Easing::easeIn;
using Easing::easeIO;
using Easing::prog;

namespace {

constexpr double W = DesignCanvas::width;
constexpr double H = DesignCanvas::height;

// The first three lines that are not blank, untrimmed.
std::vector<std::string> linesOf(const Graphic& graphic) {
    std::vector<std::string> lines;
    if (!graphic.lines)
        return lines;
    for (const auto& line : *graphic.lines) {
        if (lines.size() == 3)
            break;
        if (!PlatformKit::trimmingWhitespaceAndNewlines(line).empty())
            lines.push_back(line);
    }
    return lines;
}

// A number that is set and neither 0 nor missing, else the fallback.
double setOr(const std::optional<double>& value, double fallback) {
    return value && *value != 0 ? *value : fallback;
}

bool finite(const std::optional<double>& value) { return value && std::isfinite(*value); }

// The integer part, plus 1 when the fraction is at least a half.
double roundedHalfUp(double x) {
    const double whole = std::trunc(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

// The colour with the factor applied to its alpha, clamped to 0…1.
BrandColor faded(const BrandColor& color, double factor) {
    return BrandColor(color.red, color.green, color.blue, clamp01(color.alpha * factor));
}

const std::string checkMark = "\u2713";

constexpr double largestTextSize = 10000;

} // namespace

const BrandImages& BrandImages::fernhaleStandIns() {
    static const BrandImages standIns{CanvasImage("logo", 596, 115), CanvasImage("panel", 1913, 1620),
                                      CanvasImage("edge", 1913, 1620), CanvasImage("watermark", 1200, 1237)};
    return standIns;
}

GraphicsError GraphicsError::unknownTemplate(const std::string& name) {
    return GraphicsError(name, "Unknown graphic template \u201C" + name + "\u201D.");
}

namespace LowerThirdPosition {

const std::vector<std::string>& all() {
    static const std::vector<std::string> names = {"left", "right", "top-left", "top-right"};
    return names;
}

bool isTop(const std::optional<std::string>& position) {
    return position && (*position == "top-left" || *position == "top-right");
}

bool isRight(const std::optional<std::string>& position) {
    return position && (*position == "right" || *position == "top-right");
}

} // namespace LowerThirdPosition

std::shared_ptr<CanvasGradient> brandGradient(const BrandGradient& gradient, Canvas2D& canvas) {
    const double radians = (gradient.angle * M_PI) / 180;
    const double s = std::sin(radians);
    const double c = std::cos(radians);
    const double length = std::fabs(s * 2880) + std::fabs(c * -1620);
    const double dx = s * length * 0.5;
    const double dy = -(c * length) * 0.5;
    auto linear = canvas.createLinearGradient(1440 - dx, 810 - dy, dx + 1440, dy + 810);
    for (const auto& stop : gradient.stops)
        linear->addColorStop(stop.offset, stop.color);
    return linear;
}

// Routing

void BuiltInRenderer::drawGraphic(const Graphic& graphic, double t, std::optional<double> duration,
                                  Canvas2D& canvas) const {
    const double length = duration ? *duration : defaultDuration(graphic);
    const std::string& name = graphic.template_;
    // A kit naming a native design draws these templates through its design's painter;
    // with no painter for the design they are drawn as for a plain kit.
    std::function<void(double, double)> drawing;
    if (name == "panel")
        drawing = [&](double time, double span) { chapterPanel(graphic, time, span, canvas); };
    else if (name == "title" || name == "end")
        drawing = [&, end = name == "end"](double time, double span) { card(graphic, time, span, end, canvas); };
    else if (name == "lower-third")
        drawing = [&](double time, double span) { lowerThird(graphic, time, span, canvas); };
    else if (name == "list")
        drawing = [&](double time, double span) { featureList(graphic, time, span, canvas); };
    else if (name == "logos")
        drawing = [&](double time, double span) { logos(graphic, time, span, canvas); };
    else if (name == "thumbnail" && thumbnailIntro) {
        thumbnailIntro(graphic, std::max(t, 0.0), canvas);
        return;
    } else
        throw GraphicsError::unknownTemplate(name);
    canvas.save();
    canvas.scale(canvas.width() / W, canvas.height() / H);
    drawing(std::max(t, 0.0), std::max(length, 0.1));
    canvas.restore();
}

double BuiltInRenderer::defaultDuration(const Graphic& graphic) {
    if (graphic.durationSeconds && !std::isnan(*graphic.durationSeconds) && *graphic.durationSeconds != 0)
        return *graphic.durationSeconds;
    if (const auto* info = BuiltInCatalog::template_(graphic.template_))
        if (!std::isnan(info->seconds) && info->seconds != 0)
            return info->seconds;
    return 4;
}

// Shared steps

CanvasFont BuiltInRenderer::titleFont(double size) const { return {FontRole::title, brand.fonts.title.weight, size}; }
CanvasFont BuiltInRenderer::bodyFont(double size) const { return {FontRole::body, brand.fonts.body.weight, size}; }

double BuiltInRenderer::measured(std::string_view text, const CanvasFont& font, double letterSpacing,
                                 Canvas2D& canvas) const {
    canvas.save();
    canvas.setFont(font);
    canvas.setLetterSpacing(letterSpacing);
    const double width = canvas.measureText(text);
    canvas.restore();
    return width;
}

double BuiltInRenderer::boxWidth(const std::string& text, double size, Canvas2D& canvas) const {
    const double m = measured(upper(text), titleFont(size), 0, canvas);
    return std::trunc(m * 0.98) + 80;
}

double BuiltInRenderer::fitSize(const std::vector<std::string>& lines, double size, double maxWidth,
                                Canvas2D& canvas) const {
    // Steps of 4 from an enormous size would never end (or never move it): larger start
    // sizes count as the largest, far beyond any frame.
    double z = std::min(size, largestTextSize);
    if (!(z > 60))
        return z;
    while (true) {
        if (lines.empty())
            return z;
        double widest = 0;
        bool first = true;
        for (const auto& line : lines) {
            const double width = boxWidth(line, z, canvas);
            widest = first ? width : std::max(widest, width);
            first = false;
        }
        if (widest <= maxWidth)
            return z;
        z = z - 4;
        if (!(z > 60))
            return z;
    }
}

void BuiltInRenderer::spacedHeading(const std::optional<std::string>& heading, double e, double a, double size,
                                    double y, Canvas2D& canvas) const {
    const std::string text = upper(heading.value_or(""));
    if (!(a > 0) || text.empty())
        return;
    TextDraw draw{bodyFont(size), (1 - e) * 22 + 3.8, brand.colors.text};
    drawText(canvas, a, draw, [&] { canvas.fillText(text, 307, y); });
}

void BuiltInRenderer::lineBox(const std::string& line, const LineBox& box, Canvas2D& canvas) const {
    if (!(box.reveal > 0))
        return;
    canvas.save();
    multiplyAlpha(canvas, box.alpha);
    canvas.translate(box.shift, 0);
    canvas.beginPath();
    canvas.rect(box.x, box.top, box.reveal * box.width, box.height);
    canvas.clip();
    canvas.setFillStyle(box.box);
    if (brand.corners.radius <= 0) {
        canvas.fillRect(box.x, box.top, box.width, box.height);
    } else {
        canvas.beginPath();
        canvas.roundRect(box.x, box.top, box.width, box.height, brand.corners.radius);
        canvas.fill();
    }
    const std::string text = upper(line);
    if (box.entrance > 0 && !text.empty()) {
        TextDraw draw{titleFont(box.size), 0, box.text};
        drawText(canvas, box.entrance, draw, [&] {
            canvas.translate(box.x + 30, box.baseline + (1 - box.entrance) * 60);
            canvas.scale(0.98, 1);
            canvas.fillText(text, 0, 0);
        });
    }
    canvas.restore();
}

// Chapter panel

void BuiltInRenderer::plainPanel(double x, Canvas2D& canvas) const {
    canvas.save();
    canvas.setFillStyle(brand.colors.primary);
    canvas.beginPath();
    canvas.moveTo(x, 0);
    canvas.lineTo(x + 1913, 0);
    if (!brand.thumbnail || !brand.thumbnail->panelSlant) {
        canvas.lineTo(x + 1913, 440);
        canvas.lineTo(x + 1210, 1620);
    } else {
        canvas.lineTo(x + 1913 - *brand.thumbnail->panelSlant, 1620);
    }
    canvas.lineTo(x, 1620);
    canvas.closePath();
    canvas.fill();
    canvas.restore();
}

void BuiltInRenderer::chapterPanel(const Graphic& graphic, double t, double d, Canvas2D& canvas) const {
    const double p = setOr(graphic.pace, 1);
    const bool exits = graphic.exit.value_or(true);
    const double E = d - 0.55 * p;
    const auto out = [&](double start) { return exits ? 2100 * easeIn(prog(t, start, 0.55 * p)) : 0.0; };
    const auto lines = linesOf(graphic);
    const std::size_t n = lines.size();

    const double P = -2000 * (1 - ease(prog(t, 0, 0.6 * p))) - out(E);
    const double edgeX = -2000 * (1 - ease(prog(t, 0.08 * p, 0.6 * p))) - out(E - 0.06) + 31;
    drawPicture(canvas, images.panelEdge, {edgeX, 0, 0.6});
    if (images.panel)
        drawPicture(canvas, images.panel, {P, 0, 1});
    else
        plainPanel(P, canvas);
    drawPicture(canvas, images.watermark,
                {P - 169, 420, 0.16, CompositeOperation::multiply, {}, {}, clamp01(t / d) * 4 - 4});

    const double C = exits ? 1 - clamp01((t - E) / (0.25 * p)) : 1;
    const double L = ease(prog(t, 0.35 * p, 0.5 * p));
    if (hasLogo()) {
        const double x = 133 - 40 * (1 - L) + 0.4 * P * (exits ? easeIn(prog(t, E, 0.55 * p)) : 0.0);
        drawPicture(canvas, images.logo,
                    {x, 107, C * L, CompositeOperation::sourceOver, brand.logo->width, brand.logo->height});
    }

    const double e = ease(prog(t, 0.55 * p, 0.6 * p));
    spacedHeading(graphic.heading, e, C * e, 76, n < 2 ? 557 : 510, canvas);

    const double z = fitSize(lines, setOr(graphic.size, 200), 1560, canvas);
    for (std::size_t i = 0; i < n; ++i) {
        const double k = static_cast<double>(i);
        const double top = n == 1 ? 865 : 789 + 250 * k;
        const double height = n == 1 ? 218 : 231;
        const double baseline = n == 1 ? 1045 : 975 + 250 * k;
        const double shift = exits ? -2100 * easeIn(prog(t, E - 0.1 + 0.05 * k, 0.55 * p)) : 0.0;
        lineBox(lines[i],
                {278, top, height, baseline, boxWidth(lines[i], z, canvas),
                 easeIO(prog(t, p * (0.25 * k + 0.75), 0.5 * p)), ease(prog(t, p * (0.25 * k + 0.9), 0.5 * p)), 1,
                 shift, z, brand.colors.primary, brand.colors.text},
                canvas);
    }
}

// Cards

void BuiltInRenderer::card(const Graphic& graphic, double t, double d, bool end, Canvas2D& canvas) const {
    const bool exits = !end && graphic.exit.value_or(false);
    const double E = d - 0.7;
    const double X = exits ? easeIO(prog(t, E, 0.7)) : 0;
    const double C = exits ? 1 - clamp01((t - E) / 0.3) : 1;
    const bool large = end || graphic.logo == "large";

    canvas.save();
    const double R = ease(prog(t, 0, 0.7)) * 1.4 * 2880;
    const double Lx = X * 1.4 * 2880;
    canvas.beginPath();
    canvas.moveTo(Lx, 0);
    canvas.lineTo(R, 0);
    canvas.lineTo(R - 1152, 1620);
    canvas.lineTo(Lx - 1152, 1620);
    canvas.closePath();
    canvas.clip();
    canvas.setFillStyle(brandGradient(brand.colors.gradient, canvas));
    canvas.fillRect(0, 0, 2880, 1620);
    drawPicture(canvas, images.watermark,
                {1720, 260, 0.16 * ease(prog(t, 0.3, 0.8)), CompositeOperation::multiply, 1300, 1340,
                 clamp01(t / d) * 6 - 6});

    const double L = ease(prog(t, 0.4, 0.6));
    double s = -150;
    if (!large) {
        if (hasLogo())
            drawPicture(canvas, images.logo,
                        {133, 107, C * L, CompositeOperation::sourceOver, brand.logo->width, brand.logo->height});
    } else {
        if (hasLogo())
            drawPicture(canvas, images.logo,
                        {300, 250 + (1 - L) * 30, C * L, CompositeOperation::sourceOver, 1.5 * brand.logo->width,
                         1.5 * brand.logo->height});
        s = 0;
    }

    const double e = ease(prog(t, 0.7, 0.6));
    spacedHeading(graphic.heading, e, C * e, 70, s + 635, canvas);

    const auto lines = linesOf(graphic);
    const double z = fitSize(lines, setOr(graphic.size, 200), 2400, canvas);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!(C > 0))
            break;
        const double k = static_cast<double>(i);
        const double top = s + 700 + 250 * k;
        lineBox(lines[i],
                {278, top, 231, top + 188, boxWidth(lines[i], z, canvas), easeIO(prog(t, 0.9 + 0.2 * k, 0.5)),
                 ease(prog(t, 1.05 + 0.2 * k, 0.5)), C, 0, z, brand.colors.primary, brand.colors.text},
                canvas);
    }

    const double Y = s + 700 + 250 * static_cast<double>(lines.size());
    const std::string url = graphic.url.value_or("");
    const bool showsURL = !url.empty();
    if (showsURL) {
        const double a = C * ease(prog(t, 1.6, 0.6));
        if (a > 0) {
            TextDraw draw{bodyFont(84), 4, brand.colors.text};
            drawText(canvas, a, draw, [&] { canvas.fillText(url, 307, Y + 160); });
        }
    }
    const std::string note = upper(graphic.note.value_or(""));
    if (!note.empty()) {
        const double start = showsURL ? 1.8 : 1.6;
        const double baseline = showsURL ? Y + 252 : Y + 160;
        const double a = C * ease(prog(t, start, 0.6));
        if (a > 0) {
            TextDraw draw{bodyFont(58), 3, faded(brand.colors.text, 0.85)};
            drawText(canvas, a, draw, [&] { canvas.fillText(note, 307, baseline); });
        }
    }
    canvas.restore();
}

// Lower third

struct BuiltInRenderer::Layout {
    std::string line;
    std::string kicker;
    double size = 0;
    double width = 0;
    double kickerWidth = 0;
    double baseY = 0;
    double gap = 0;
    double x = 0;
};

BuiltInRenderer::Layout BuiltInRenderer::lowerThirdLayout(const Graphic& graphic, Canvas2D& canvas) const {
    Layout layout;
    const auto lines = linesOf(graphic);
    layout.line = lines.empty() ? "" : lines.front();
    layout.kicker = graphic.kicker.value_or("");
    layout.size = fitSize({layout.line}, 104, 1900, canvas);
    layout.width = boxWidth(layout.line, layout.size, canvas);
    const bool kicked = !layout.kicker.empty();
    if (kicked) {
        const double m = measured(upper(layout.kicker), titleFont(46), 3, canvas);
        layout.kickerWidth = std::trunc(m) + 60;
        layout.gap = brand.lowerThird && brand.lowerThird->kickerGap ? *brand.lowerThird->kickerGap : 0;
    }
    layout.baseY = LowerThirdPosition::isTop(graphic.position) ? 150 + (kicked ? layout.gap + 84 : 0) : 1298;
    layout.x = LowerThirdPosition::isRight(graphic.position) ? 2740 - std::max(layout.width, layout.kickerWidth) : 140;
    return layout;
}

void BuiltInRenderer::lowerThird(const Graphic& graphic, double t, double d, Canvas2D& canvas) const {
    const double side = LowerThirdPosition::isRight(graphic.position) ? 1 : -1;
    const double I = easeIO(prog(t, 0, 0.5));
    const double O = easeIn(prog(t, d - 0.45, 0.45));
    const double T = ease(prog(t, 0.25, 0.45));
    const BrandColors colors = brand.lowerThirdColors();

    const Layout layout = lowerThirdLayout(graphic, canvas);
    canvas.save();
    canvas.translate(side * ((1 - I) + O) * (std::max(layout.width, layout.kickerWidth) + 200), 0);
    if (!layout.kicker.empty()) {
        const double kY = layout.baseY - 84 - layout.gap;
        const double K = easeIO(prog(t, 0.1, 0.45));
        canvas.save();
        canvas.beginPath();
        canvas.rect(layout.x, kY, layout.kickerWidth * K, 84);
        canvas.clip();
        canvas.setFillStyle(colors.secondary);
        if (brand.corners.radius <= 0) {
            canvas.fillRect(layout.x, kY, layout.kickerWidth, 84);
        } else {
            canvas.beginPath();
            canvas.roundRect(layout.x, kY, layout.kickerWidth, 84, brand.corners.radius);
            canvas.fill();
        }
        const std::string kicker = upper(layout.kicker);
        if (T > 0 && !kicker.empty()) {
            TextDraw draw{titleFont(46), 3, colors.text};
            drawText(canvas, T, draw, [&] { canvas.fillText(kicker, layout.x + 30, kY + 58); });
        }
        canvas.restore();
    }
    lineBox(layout.line,
            {layout.x, layout.baseY, 172, layout.baseY + 134, boxWidth(layout.line, layout.size, canvas),
             easeIO(prog(t, 0.18, 0.5)), T, 1, 0, layout.size, colors.primary, colors.text},
            canvas);
    canvas.restore();
}

std::optional<BuiltInRenderer::Box> BuiltInRenderer::lowerThirdBox(const Graphic& graphic,
                                                                   std::shared_ptr<const TextMeasurer> measurer) const {
    if (graphic.template_ != "lower-third")
        return std::nullopt;
    RecordingCanvas canvas(W, H, std::move(measurer));
    const Layout layout = lowerThirdLayout(graphic, canvas);
    const double y = layout.kicker.empty() ? layout.baseY : layout.baseY - 84 - layout.gap;
    return Box{layout.x, y, std::max(layout.width, layout.kickerWidth), layout.baseY + 172 - y};
}

// Feature list

void BuiltInRenderer::featureList(const Graphic& graphic, double t, double d, Canvas2D& canvas) const {
    std::vector<Graphic::TimedText> items;
    if (graphic.items)
        items.assign(graphic.items->begin(), graphic.items->begin() + std::min<std::size_t>(graphic.items->size(), 12));
    const double C = graphic.exit.value_or(false) ? 1 - clamp01((t - (d - 0.5)) / 0.5) : 1;
    const double e0 = ease(prog(t, 0.2, 0.6));
    spacedHeading(graphic.heading, e0, C * e0, 76, 330, canvas);

    const double n = static_cast<double>(items.size());
    const double columns = n > 6 ? 2 : 1;
    const double rows = std::ceil(n / columns);
    const double rowHeight = std::min(170.0, 900 / std::max(rows, 1.0));
    const double z = std::min(rowHeight * 0.55, 88.0);
    const double S = Easing::clamp((d - 2) / std::max(n, 1.0), 0.2, 0.5);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const double k = static_cast<double>(i);
        const double start = finite(items[i].at) ? *items[i].at : S * k + 0.7;
        const double e = ease(prog(t, start, 0.45));
        const double x = std::floor(k / rows) * 1300 + 307;
        const double y = 520 + rowHeight * std::fmod(k, rows) + z * 0.8 + (1 - e) * 40;
        const double a = C * e;
        if (!(a > 0))
            continue;
        drawText(canvas, a, {titleFont(z), 0, brand.colors.accent}, [&] { canvas.fillText(checkMark, x, y); });
        const std::string text = upper(items[i].text.value_or(""));
        if (!text.empty())
            drawText(canvas, a, {bodyFont(z), 4, brand.colors.text},
                     [&] { canvas.fillText(text, x + z * 1.25, y); });
    }
}

// Logos

void BuiltInRenderer::logos(const Graphic& graphic, double t, double d, Canvas2D& canvas) const {
    const double C = 1 - clamp01((t - (d - 0.6)) / 0.6);
    const BrandColor& text = brand.colors.text;

    if (graphic.scrim.value_or(true)) {
        canvas.save();
        canvas.setGlobalAlpha(C * ease(prog(t, 0, 0.5)));
        const auto colours = brand.colors.resolvedScrim();
        auto gradient = canvas.createRadialGradient(1440, 730, 0, 1440, 730, 1900);
        gradient->addColorStop(0, colours[0]);
        gradient->addColorStop(0.7, colours[1]);
        gradient->addColorStop(1, colours[1]);
        canvas.setFillStyle(gradient);
        canvas.fillRect(0, 0, 2880, 1620);
        canvas.restore();
    }

    if (graphic.rows) {
        const std::size_t rowCount = std::min<std::size_t>(graphic.rows->size(), 3);
        for (std::size_t r = 0; r < rowCount; ++r) {
            const auto& row = (*graphic.rows)[r];
            const std::size_t m = row.items ? std::min<std::size_t>(row.items->size(), 6) : 0;
            const double Y = finite(row.y) ? *row.y : 330;
            const double rowStart = row.at ? *row.at : 0;
            for (std::size_t j = 0; j < m; ++j) {
                const auto& item = (*row.items)[j];
                const double k = static_cast<double>(j);
                const double start = finite(item.at) ? *item.at : rowStart + 0.4 * k;
                const double e = ease(prog(t, start, 0.45));
                const std::optional<double> leave = item.outAt ? item.outAt : row.outAt;
                const double o = finite(leave) ? easeIO(prog(t, 0.08 * k + *leave, 0.9)) : 0;
                const double v = e * (1 - o);
                if (!(v > 0))
                    continue;
                const double cx = (k - (static_cast<double>(m) - 1) / 2) * 600 + 1440;
                const double y = Y + o * 30 + (1 - v) * 50;
                const double a = C * v;
                canvas.save();
                multiplyAlpha(canvas, a);
                canvas.translate(cx, y + 150);
                const double scale = v * 0.15 + 0.85;
                canvas.scale(scale, scale);
                canvas.translate(-150, -150);
                canvas.scale(12.5, 12.5);
                canvas.setFillStyle(cssColor(item.color).value_or(text));
                canvas.fill(item.path.value_or(""));
                canvas.restore();
                const std::string name = item.name.value_or("");
                if (a > 0 && !name.empty())
                    drawText(canvas, a, {bodyFont(76), 4, text, TextAlign::center},
                             [&] { canvas.fillText(name, cx, y + 300 + 44 + 76); });
            }
        }
    }

    const std::string heading = upper(graphic.heading.value_or(""));
    if (!heading.empty()) {
        const double e = ease(prog(t, graphic.headingAt ? *graphic.headingAt : 0, 0.5));
        const double leave = finite(graphic.headingOutAt) ? easeIO(prog(t, *graphic.headingOutAt, 0.9)) : 0;
        const double a = C * e * (1 - leave);
        if (a > 0) {
            const BrandColor colour(text.red, text.green, text.blue, std::min(std::max(text.alpha * 0.92, 0.0), 1.0));
            drawText(canvas, a, {bodyFont(84), 5, colour, TextAlign::center},
                     [&] { canvas.fillText(heading, 1440, (1 - e) * 30 + 1060); });
        }
    }

    const std::string title = graphic.title.value_or("");
    const double T0 = graphic.titleAt ? *graphic.titleAt : 1;
    if (!title.empty()) {
        const double z = fitSize({title}, 180, 2600, canvas);
        const double w = boxWidth(title, z, canvas);
        const double x = roundedHalfUp((2880 - w) * 0.5);
        if (C > 0)
            lineBox(title,
                    {x, 930, 210, 1100, w, easeIO(prog(t, T0, 0.55)), ease(prog(t, T0 + 0.15, 0.5)), C, 0, z,
                     brand.colors.primary, text},
                    canvas);
    }

    if (graphic.chips && !graphic.chips->empty()) {
        const std::size_t count = std::min<std::size_t>(graphic.chips->size(), 5);
        const CanvasFont checkFont = titleFont(70);
        std::vector<double> widths;
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string chip = upper((*graphic.chips)[i].text.value_or(""));
            const double check = measured(checkMark, checkFont, 4, canvas);
            const double width = check + 24 + measured(chip, bodyFont(70), 4, canvas);
            widths.push_back(width);
            sum += width;
        }
        double x = ((2880 - sum) + (static_cast<double>(count) - 1) * -110) * 0.5;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& chip = (*graphic.chips)[i];
            const double start = finite(chip.at) ? *chip.at
                                                 : (graphic.titleAt ? T0 + 0.5 : 1.5) + 0.4 * static_cast<double>(i);
            const double e = ease(prog(t, start, 0.45));
            const double y = (1 - e) * 40 + 1320;
            const double check = measured(checkMark, checkFont, 4, canvas);
            const double a = C * e;
            if (a > 0) {
                drawText(canvas, a, {checkFont, 4, brand.colors.accent}, [&] { canvas.fillText(checkMark, x, y); });
                const std::string words = upper(chip.text.value_or(""));
                if (!words.empty())
                    drawText(canvas, a, {bodyFont(70), 4, text},
                             [&] { canvas.fillText(words, x + check + 24, y); });
            }
            x += widths[i] + 110;
        }
    }
}

// Backgrounds and the brand surface

void BuiltInRenderer::drawBackground(const std::optional<Graphic::Background>& background,
                                     const std::map<std::string, CanvasImage>& backgroundImages,
                                     Canvas2D& canvas) const {
    const Graphic::Background& bg = background ? *background : Graphic::brandBackground();
    canvas.save();
    canvas.scale(canvas.width() / W, canvas.height() / H);
    const CanvasImage* picture = nullptr;
    if (bg.type == "image" && bg.path && !backgroundImages.empty())
        if (const auto found = backgroundImages.find(*bg.path); found != backgroundImages.end())
            picture = &found->second;
    if (bg.type == "color") {
        canvas.setFillStyle(cssColor(bg.color).value_or(brand.colors.background));
        canvas.fillRect(0, 0, 2880, 1620);
    } else if (picture) {
        const double k = std::max(2880 / picture->width(), 1620 / picture->height());
        const double w = picture->width() * k;
        const double h = picture->height() * k;
        canvas.setFillStyle(brand.colors.background);
        canvas.fillRect(0, 0, 2880, 1620);
        const bool blurred = bg.blur && !std::isnan(*bg.blur) && *bg.blur != 0;
        if (blurred)
            canvas.setFilter(CanvasFilter::blurred(std::min(*bg.blur, 60.0)));
        canvas.drawImage(*picture, (2880 - w) * 0.5, (1620 - h) * 0.5, w, h);
        if (blurred)
            canvas.setFilter(CanvasFilter::none());
    } else {
        // Kits naming a native design are drawn with the plain brand look until a painter
        // for their design exists.
        canvas.setFillStyle(brandGradient(brand.colors.gradient, canvas));
        canvas.fillRect(0, 0, 2880, 1620);
        if (images.watermark) {
            canvas.save();
            multiplyAlpha(canvas, 0.16);
            canvas.setGlobalCompositeOperation(CompositeOperation::multiply);
            canvas.drawImage(*images.watermark, 1720, 260, 1300, 1340);
            canvas.restore();
        }
    }
    if (bg.dim && !std::isnan(*bg.dim) && *bg.dim != 0) {
        BrandColor colour;
        if (brand.colors.dim) {
            colour = *brand.colors.dim;
        } else {
            const auto darker = [](std::uint8_t c) {
                return static_cast<std::uint8_t>(std::trunc((0 - static_cast<double>(c)) * 0.5 + c));
            };
            const BrandColor& b = brand.colors.background;
            colour = BrandColor(darker(b.red), darker(b.green), darker(b.blue), 1);
        }
        canvas.setFillStyle(BrandColor(colour.red, colour.green, colour.blue, Easing::clamp(*bg.dim, 0, 1)));
        canvas.fillRect(0, 0, 2880, 1620);
    }
    canvas.restore();
}

void BuiltInRenderer::drawSurface(double, Canvas2D& canvas) const { drawBackground(std::nullopt, {}, canvas); }

// Transitions

void BuiltInRenderer::drawTransition(const std::optional<TransitionSpec>& transition, double progress,
                                     const std::optional<CanvasImage>& previous,
                                     const std::optional<CanvasImage>& current, Canvas2D& canvas) const {
    const std::string type = transition ? transition->type : "";
    if (type.empty() || type == "cut" || progress >= 1)
        return;
    const double cw = canvas.width();
    const double ch = canvas.height();
    const BrandColor fill = cssColor(transition->color).value_or(brand.colors.background);
    if (movingTransitionTypes().contains(type)) {
        drawMovingTransition(*transition, progress, previous, current, fill, canvas);
        return;
    }
    const double p = progress;
    const auto outgoing = [&](double alpha) {
        canvas.save();
        canvas.setGlobalAlpha(alpha);
        if (previous) {
            canvas.drawImage(*previous, 0, 0, cw, ch);
        } else {
            canvas.setFillStyle(fill);
            canvas.fillRect(0, 0, cw, ch);
        }
        canvas.restore();
    };
    const auto veil = [&](double alpha) {
        canvas.save();
        canvas.setGlobalAlpha(alpha);
        canvas.setFillStyle(fill);
        canvas.fillRect(0, 0, cw, ch);
        canvas.restore();
    };
    if (type == "fade") {
        outgoing(1 - easeIO(clamp01(p)));
    } else if (type == "dip") {
        if (p < 0.5) {
            outgoing(1);
            veil(easeIO(clamp01(2 * p)));
        } else {
            veil(1 - easeIO(clamp01((p - 0.5) * 2)));
        }
    } else if (type == "panel") {
        double l = 0, r = 4176;
        if (p < 0.5) {
            outgoing(1);
            r = easeIO(clamp01(2 * p)) * 1.45 * 2880;
        } else {
            l = easeIO(clamp01((p - 0.5) * 2)) * 1.45 * 2880;
        }
        const auto outline = [&](double left, double right) {
            canvas.beginPath();
            canvas.moveTo(left, 0);
            canvas.lineTo(right, 0);
            canvas.lineTo(right - 1296, 1620);
            canvas.lineTo(left - 1296, 1620);
            canvas.closePath();
        };
        canvas.save();
        canvas.scale(cw / W, ch / H);
        canvas.save();
        outline(l, r);
        canvas.clip();
        canvas.setFillStyle(brandGradient(brand.colors.resolvedPanelGradient(), canvas));
        canvas.fillRect(0, 0, 2880, 1620);
        drawPicture(canvas, images.watermark, {1720, 260, 0.18, CompositeOperation::multiply, 1300, 1340});
        const double b = 1 - 4 * std::fabs(p - 0.5);
        if (b > 0 && images.logo && hasLogo()) {
            const double lw = brand.logo->width, lh = brand.logo->height;
            drawPicture(canvas, images.logo,
                        {(2880 - 1.5 * lw) * 0.5, (1620 - 1.5 * lh) * 0.5, clamp01(b), CompositeOperation::sourceOver,
                         1.5 * lw, 1.5 * lh});
        }
        canvas.restore();
        canvas.setFillStyle(brand.colors.resolvedBand());
        if (p >= 0.5)
            outline(l - 34, l);
        else
            outline(r, r + 34);
        canvas.fill();
        canvas.restore();
    }
}

void BuiltInRenderer::drawMovingTransition(const TransitionSpec& transition, double progress,
                                           const std::optional<CanvasImage>& previous,
                                           const std::optional<CanvasImage>& current, const BrandColor& fill,
                                           Canvas2D& canvas) const {
    const double p = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    const MovingFrame frame(canvas, previous, fill, brand.colors.resolvedBand());
    const std::string& type = transition.type;
    const auto& direction = transition.direction;
    canvas.save();
    if (type == "push")
        frame.push(p, direction, current);
    else if (type == "circle")
        frame.circle(p, transition.origin);
    else if (type == "blocks")
        frame.blocks(p, direction);
    else if (type == "tiles")
        frame.tiles(p);
    else if (type == "zoom")
        frame.zoom(p, transition.area, current);
    else if (type == "wipe")
        frame.softWipe(p, direction);
    else if (type == "blur")
        frame.blur(p, current);
    else if (type == "window")
        frame.window(p, transition.area);
    else if (type == "stripes")
        frame.stripes(p, direction);
    else if (type == "split")
        frame.split(p, direction);
    else if (type == "blinds")
        frame.blinds(p, direction);
    else if (type == "columns")
        frame.columns(p, direction);
    else if (type == "mosaic")
        frame.mosaic(p, current);
    else if (type == "halftone")
        frame.halftone(p, direction, current);
    else if (type == "letterbox")
        frame.letterbox(p);
    else if (type == "sheet")
        frame.sheet(p, direction, [this](Canvas2D& surface) {
            surface.save();
            surface.scale(surface.width() / W, surface.height() / H);
            surface.setFillStyle(brandGradient(brand.colors.gradient, surface));
            surface.fillRect(0, 0, 2880, 1620);
            surface.restore();
        });
    else if (type == "rings")
        frame.rings(p, transition.origin, brand.colors.primary);
    canvas.restore();
}

const std::set<std::string, std::less<>>& BuiltInRenderer::movingTransitionTypes() {
    static const std::set<std::string, std::less<>> types = {
        "push",    "circle", "blocks", "tiles",  "zoom",     "wipe",     "blur",  "window", "stripes",
        "split",   "blinds", "columns", "mosaic", "halftone", "letterbox", "sheet", "rings"};
    return types;
}

bool BuiltInRenderer::needsCurrent(std::string_view type) {
    return type == "push" || type == "zoom" || type == "blur" || type == "mosaic" || type == "halftone";
}

} // namespace GraphicsKit
