#include "GraphicsKit/BuiltIn/MovingFrame.h"

#include "GraphicsKit/BuiltIn/Easing.h"
#include "GraphicsKit/Canvas/GaussianBlur.h"
#include "GraphicsKit/Canvas/ImageResampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string_view>

namespace GraphicsKit {

namespace {

// 0 below 0 and for NaN, else at most 1.
double clamp01(double x) { return x < 0 || std::isnan(x) ? 0 : std::min(x, 1.0); }
// Smootherstep, smoothstep and the quadratic ease, each on the clamped value.
double S5(double x) {
    const double t = clamp01(x);
    return (t * (t * t)) * (t * (t * 6 - 15) + 10);
}
double S3(double x) {
    const double t = clamp01(x);
    return (t * t) * (3 - (t + t));
}
double Q(double x) {
    const double t = clamp01(x);
    return (t * t) * (2 - t);
}

constexpr double kappa = 0.5522847498307936;
constexpr double diagonal = 0.7071067811865475;
constexpr double third = 0.3333333333333333;
// A blurred or averaged picture larger than this is not made.
constexpr std::int64_t largestPicture = std::int64_t(1) << 26;

bool isOneOf(const MovingFrame::Direction& direction, std::initializer_list<const char*> words) {
    if (!direction)
        return false;
    for (const char* word : words)
        if (*direction == word)
            return true;
    return false;
}

// The picture scaled to exactly width × height with the high-quality resampler.
std::optional<PlatformKit::PixelPicture> resampled(const PlatformKit::PixelPicture& picture, std::int64_t width,
                                                   std::int64_t height) {
    if (width == picture.width && height == picture.height)
        return picture;
    auto rendered = ImageResampling::render(picture, {0, 0, static_cast<double>(width), static_cast<double>(height)},
                                            width, height);
    if (!rendered || rendered->x != 0 || rendered->y != 0 || rendered->pixels.width != width ||
        rendered->pixels.height != height)
        return std::nullopt;
    return std::move(rendered->pixels);
}

// The picture blurred with its edge pixels repeated beyond its sides, as if it went on.
PlatformKit::PixelPicture blurredClamped(const PlatformKit::PixelPicture& picture, double sigma) {
    const int margin = static_cast<int>(std::ceil(3 * sigma)) + 1;
    PlatformKit::PixelPicture padded(picture.width + 2 * margin, picture.height + 2 * margin);
    for (int y = 0; y < padded.height; ++y) {
        const std::uint8_t* source = picture.row(std::clamp(y - margin, 0, picture.height - 1));
        std::uint8_t* target = padded.row(y);
        for (int x = 0; x < padded.width; ++x) {
            const int from = std::clamp(x - margin, 0, picture.width - 1);
            std::copy_n(source + from * 4, 4, target + x * 4);
        }
    }
    gaussianBlur(padded, sigma);
    PlatformKit::PixelPicture cropped(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(padded.row(y + margin) + margin * 4, picture.width * 4, cropped.row(y));
    return cropped;
}

CanvasImage pictureNamed(std::string name, PlatformKit::PixelPicture pixels) {
    return CanvasImage(std::move(name), std::make_shared<const PlatformKit::PixelPicture>(std::move(pixels)));
}

// The value a direction word stands for in a table, words compared exactly.
template <typename Value, std::size_t N>
std::optional<Value> lookedUp(const MovingFrame::Direction& direction,
                              const std::array<std::pair<std::string_view, Value>, N>& table) {
    if (direction)
        for (const auto& entry : table)
            if (entry.first == *direction)
                return entry.second;
    return std::nullopt;
}

} // namespace

// Shared operations

MovingFrame::Vector MovingFrame::unit(const Direction& direction, Vector fallback) {
    static constexpr std::array<std::pair<std::string_view, Vector>, 8> vectors = {{
        {"left", {-1, 0}},
        {"right", {1, 0}},
        {"up", {0, -1}},
        {"down", {0, 1}},
        {"up-right", {diagonal, -diagonal}},
        {"up-left", {-diagonal, -diagonal}},
        {"down-right", {diagonal, diagonal}},
        {"down-left", {-diagonal, diagonal}},
    }};
    if (const auto vector = lookedUp(direction, vectors))
        return *vector;
    return {fallback.x / std::hypot(fallback.x, fallback.y), fallback.y / std::hypot(fallback.x, fallback.y)};
}

std::optional<MovingFrame::Vector> MovingFrame::point(const Numbers& origin) {
    if (!origin || origin->size() < 2 || !std::isfinite((*origin)[0]) || !std::isfinite((*origin)[1]))
        return std::nullopt;
    return Vector{clamp01((*origin)[0]), clamp01((*origin)[1])};
}

std::optional<MovingFrame::Box> MovingFrame::box(const Numbers& area) {
    if (!area || area->size() < 4)
        return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i)
        if (!std::isfinite((*area)[i]))
            return std::nullopt;
    const double x = clamp01((*area)[0]);
    const double y = clamp01((*area)[1]);
    const double w = std::min((*area)[2], 1 - x);
    const double h = std::min((*area)[3], 1 - y);
    if (!(w > 0 && h > 0))
        return std::nullopt;
    return Box{x, y, w, h};
}

std::pair<int, int> MovingFrame::blockDirection(const Direction& direction) {
    static constexpr std::array<std::pair<std::string_view, std::pair<int, int>>, 7> steps = {{
        {"up-left", {-1, -1}},
        {"down-right", {1, 1}},
        {"down-left", {-1, 1}},
        {"left", {-1, 0}},
        {"right", {1, 0}},
        {"up", {0, -1}},
        {"down", {0, 1}},
    }};
    return lookedUp(direction, steps).value_or(std::pair{1, -1});
}

void MovingFrame::paintPrevious() const {
    if (previous) {
        canvas.drawImage(*previous, 0, 0, canvas.width(), canvas.height());
    } else {
        canvas.setFillStyle(fill);
        canvas.fillRect(0, 0, canvas.width(), canvas.height());
    }
}

void MovingFrame::frameRectangle() const {
    const double W = canvas.width(), H = canvas.height();
    canvas.moveTo(0, 0);
    canvas.lineTo(W, 0);
    canvas.lineTo(W, H);
    canvas.lineTo(0, H);
    canvas.closePath();
}

void MovingFrame::cutOutClip(const std::vector<Hole>& holes) const {
    canvas.beginPath();
    frameRectangle();
    for (const auto& hole : holes) {
        canvas.moveTo(hole.x, hole.y);
        canvas.lineTo(hole.x, hole.y + hole.height);
        canvas.lineTo(hole.x + hole.width, hole.y + hole.height);
        canvas.lineTo(hole.x + hole.width, hole.y);
        canvas.closePath();
    }
    canvas.clip();
}

void MovingFrame::circleAgainst(double cx, double cy, double r) const {
    const double k = r * kappa;
    canvas.moveTo(cx + r, cy);
    canvas.bezierCurveTo(cx + r, cy - k, cx + k, cy - r, cx, cy - r);
    canvas.bezierCurveTo(cx - k, cy - r, cx - r, cy - k, cx - r, cy);
    canvas.bezierCurveTo(cx - r, cy + k, cx - k, cy + r, cx, cy + r);
    canvas.bezierCurveTo(cx + k, cy + r, cx + r, cy + k, cx + r, cy);
    canvas.closePath();
}

void MovingFrame::circleAlong(double cx, double cy, double r) const {
    const double k = r * kappa;
    canvas.moveTo(cx + r, cy);
    canvas.bezierCurveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    canvas.bezierCurveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    canvas.bezierCurveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    canvas.bezierCurveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    canvas.closePath();
}

void MovingFrame::roundedRectangle(double x, double y, double w, double h, double r, bool along) const {
    const double R = w + x;
    const double B = h + y;
    if (!(r > 0.01)) {
        canvas.moveTo(x, y);
        if (along) {
            canvas.lineTo(R, y);
            canvas.lineTo(R, B);
            canvas.lineTo(x, B);
        } else {
            canvas.lineTo(x, B);
            canvas.lineTo(R, B);
            canvas.lineTo(R, y);
        }
        canvas.closePath();
        return;
    }
    const double k = r * kappa;
    canvas.moveTo(x + r, y);
    if (along) {
        canvas.lineTo(R - r, y);
        canvas.bezierCurveTo(R - r + k, y, R, y + r - k, R, y + r);
        canvas.lineTo(R, B - r);
        canvas.bezierCurveTo(R, B - r + k, R - r + k, B, R - r, B);
        canvas.lineTo(x + r, B);
        canvas.bezierCurveTo(x + r - k, B, x, B - r + k, x, B - r);
        canvas.lineTo(x, y + r);
        canvas.bezierCurveTo(x, y + r - k, x + r - k, y, x + r, y);
    } else {
        canvas.bezierCurveTo(x + r - k, y, x, y + r - k, x, y + r);
        canvas.lineTo(x, B - r);
        canvas.bezierCurveTo(x, B - r + k, x + r - k, B, x + r, B);
        canvas.lineTo(R - r, B);
        canvas.bezierCurveTo(R - r + k, B, R, B - r + k, R, B - r);
        canvas.lineTo(R, y + r);
        canvas.bezierCurveTo(R, y + r - k, R - r + k, y, R - r, y);
    }
    canvas.closePath();
}

// Picture operations

MovingFrame::Picture MovingFrame::blurred(const CanvasImage& image, double sigma) {
    const auto& bitmap = image.cgImage();
    if (!bitmap || bitmap->empty() || !std::isfinite(sigma) || !(sigma > 0))
        return std::nullopt;
    const double a = std::max(sigma * 0.5, 1.0);
    const auto tw = std::max<std::int64_t>(std::llround(bitmap->width / a), 1);
    const auto th = std::max<std::int64_t>(std::llround(bitmap->height / a), 1);
    if (tw * th > largestPicture)
        return std::nullopt;
    auto reduced = resampled(*bitmap, tw, th);
    if (!reduced)
        return std::nullopt;
    return pictureNamed(image.name() + "#blur", blurredClamped(*reduced, sigma / a));
}

MovingFrame::Picture MovingFrame::averaged(const CanvasImage& image, std::int64_t across) {
    const auto& bitmap = image.cgImage();
    if (!bitmap || bitmap->empty() || across < 1 || !(image.width() > 0))
        return std::nullopt;
    const double rowsExact = std::round((image.height() * static_cast<double>(across)) / image.width());
    if (!std::isfinite(rowsExact) || rowsExact > static_cast<double>(largestPicture))
        return std::nullopt;
    const auto rows = std::max<std::int64_t>(static_cast<std::int64_t>(rowsExact), 1);
    if (across > largestPicture || across * rows > largestPicture)
        return std::nullopt;
    auto blocks = resampled(*bitmap, across, rows);
    if (!blocks)
        return std::nullopt;
    return pictureNamed(image.name() + "#mosaic" + std::to_string(across), std::move(*blocks));
}

// Library transitions

void MovingFrame::softWipe(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const Vector d = unit(direction, {1, 0});
    const double angle = std::atan2(d.y, d.x);
    const double ext = std::fabs(d.x * W) + std::fabs(d.y * H);
    const double f = ext * 0.14;
    const double s = S5(p);
    const double E = (ext * -0.5 - f) + s * (ext + f);
    const double m = std::hypot(W, H);
    const auto band = [&](double x, double width) {
        canvas.save();
        canvas.translate(W * 0.5, H * 0.5);
        canvas.rotate(angle);
        canvas.beginPath();
        canvas.rect(x, -m, width, m + m);
        canvas.rotate(-angle);
        canvas.translate(W * -0.5, H * -0.5);
        canvas.clip();
    };
    band(f + E, m);
    paintPrevious();
    canvas.restore();
    for (int i = 0; i < 32; ++i) {
        const double a = i * 0.03125;
        const double b = (i + 1) * 0.03125;
        const double alpha = S3(clamp01((a + b) * 0.5));
        if (alpha <= 0.002)
            continue;
        band(E + f * a - 0.5, f * (b - a) + 1);
        canvas.setGlobalAlpha(alpha);
        paintPrevious();
        canvas.restore();
    }
}

void MovingFrame::blur(double p, const Picture& current) const {
    const double W = canvas.width(), H = canvas.height();
    const double amount = ((p >= 0 ? std::sin(std::min(p, 1.0) * 3.141592653589793) : 0) * W) / 70;
    const auto draw = [&](const Picture& image, double alpha) {
        if (alpha <= 0)
            return;
        canvas.save();
        canvas.setGlobalAlpha(alpha);
        if (image) {
            Picture shown;
            if (amount > 0.4) {
                const double sigma = (amount * image->width()) / W;
                shown = blurred(*image, sigma);
                if (shown)
                    canvas.setImageSmoothingQuality(ImageSmoothingQuality::medium);
            }
            canvas.drawImage(shown ? *shown : *image, 0, 0, W, H);
        } else {
            canvas.setFillStyle(fill);
            canvas.fillRect(0, 0, W, H);
        }
        canvas.restore();
    };
    if (current && amount > 0.4)
        draw(current, 1);
    const double x = clamp01((p - 0.2) / 0.6);
    draw(previous, 1 - S3(x));
}

void MovingFrame::window(double p, const Numbers& area) const {
    const double W = canvas.width(), H = canvas.height();
    const Box target = box(area).value_or(Box{third, third, third, third});
    const double w0 = std::max(target.width * W, W * 0.04);
    const double h0 = std::max(target.height * H, H * 0.04);
    const double x0 = std::min(W - w0, std::max(0.0, target.x * W + (target.width * W) * 0.5 - w0 * 0.5));
    const double y0 = std::min(H - h0, std::max(0.0, target.y * H + (target.height * H) * 0.5 - h0 * 0.5));
    const double s = S5(p);
    const double cw = w0 * std::pow(W / w0, s);
    const double ch = h0 * std::pow(H / h0, s);
    const double fx = w0 < W ? (cw - w0) / (W - w0) : 1;
    const double fy = h0 < H ? (ch - h0) / (H - h0) : 1;
    const double e = S3(clamp01(p / 0.12));
    const double wW = cw * e, wH = ch * e;
    const double X = x0 * (1 - fx) + (cw - wW) * 0.5;
    const double Y = y0 * (1 - fy) + (ch - wH) * 0.5;
    const double mm = std::min(wW, wH);
    const double r = (1 - s) * (mm * 0.08) + (1 - s) * std::min(H * 0.012, mm);
    const double radius = std::min({r, wW * 0.5, wH * 0.5});
    canvas.save();
    canvas.beginPath();
    frameRectangle();
    roundedRectangle(X, Y, wW, wH, radius, false);
    canvas.clip();
    paintPrevious();
    canvas.setShadowColor(BrandColor(0, 0, 0, clamp01((1 - s) * 0.4)));
    canvas.setShadowBlur(H * 0.04);
    canvas.setShadowOffsetY(H * 0.008);
    canvas.setFillStyle(BrandColor(0, 0, 0, 1));
    canvas.beginPath();
    roundedRectangle(X, Y, wW, wH, radius, true);
    canvas.fill();
    canvas.restore();
}

void MovingFrame::stripes(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const bool vertical = isOneOf(direction, {"vertical", "up", "down"});
    const int n = vertical ? 10 : 8;
    const double b = vertical ? W / 10 : H / 8;
    const double a = vertical ? H : W;
    const double th = std::max(H * 0.004, 2.0);
    std::vector<double> progress(n);
    std::vector<Hole> holes;
    for (int j = 0; j < n; ++j) {
        const double pj = S5(clamp01((p + (j % 4) * -0.07) / 0.79));
        progress[j] = pj;
        if (!(pj > 0))
            continue;
        const double start = std::round(b * j);
        const double size = std::round(b + b * j) - start;
        const double along = j % 2 == 1 ? a * (1 - pj) : 0;
        const double length = a * pj;
        holes.push_back(vertical ? Hole{start, along, size, length} : Hole{along, start, length, size});
    }
    canvas.save();
    if (!holes.empty())
        cutOutClip(holes);
    paintPrevious();
    canvas.restore();
    for (int j = 0; j < n; ++j) {
        const double pj = progress[j];
        const double v = clamp01(std::min(1 - pj, pj) * 10);
        if (v <= 0)
            continue;
        const double pos = (j % 2 == 0 ? a * pj + 0 : a * (1 - pj)) + th * -0.5;
        canvas.save();
        canvas.setGlobalAlpha(v);
        canvas.setFillStyle(edgeColor);
        if (vertical)
            canvas.fillRect(b * j, pos, b, th);
        else
            canvas.fillRect(pos, b * j, th, b);
        canvas.restore();
    }
}

void MovingFrame::split(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const bool across = isOneOf(direction, {"vertical", "left", "right"});
    const double th = std::max(H * 0.004, 2.0);
    const double s = S5(p);
    const double L = across ? W : H;
    const double half = L * 0.5;
    const double m = s * (half + th);
    const double c0 = half - m;
    const double c1 = half + m;
    canvas.save();
    cutOutClip({across ? Hole{c0, 0, c1 - c0, H} : Hole{0, c0, W, c1 - c0}});
    paintPrevious();
    canvas.restore();
    const double v = clamp01(std::min(1 - s, s) * 10);
    if (v > 0) {
        canvas.save();
        canvas.setGlobalAlpha(v);
        canvas.setFillStyle(edgeColor);
        if (across) {
            canvas.fillRect(c0 - th * 0.5, 0, th, H);
            canvas.fillRect(c1 - th * 0.5, 0, th, H);
        } else {
            canvas.fillRect(0, c0 - th * 0.5, W, th);
            canvas.fillRect(0, c1 - th * 0.5, W, th);
        }
        canvas.restore();
    }
}

void MovingFrame::blinds(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const bool vertical = isOneOf(direction, {"vertical", "left", "right"});
    const int n = vertical ? 12 : 10;
    const double pitch = (vertical ? W : H) / n;
    std::vector<Hole> holes;
    for (int i = 0; i < n; ++i) {
        const double c = clamp01((p + (static_cast<double>(i) / (n - 1)) * -0.35) / 0.65);
        const double open = Q(c);
        if (!(open > 0))
            continue;
        const double f = pitch * i + (pitch - pitch * open) * 0.5;
        const double g = std::round(f);
        const double h = std::round(pitch * open + f);
        if (g < h)
            holes.push_back(vertical ? Hole{g, 0, h - g, H} : Hole{0, g, W, h - g});
    }
    canvas.save();
    if (!holes.empty())
        cutOutClip(holes);
    paintPrevious();
    canvas.restore();
}

void MovingFrame::columns(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const bool fromBottom = direction && *direction == "up";
    const double th = std::max(H * 0.004, 2.0);
    const double colW = W / 6;
    const double c = std::max(th, H * 0.012);
    std::vector<Hole> holes;
    struct Edge {
        Hole rect;
        double alpha;
    };
    std::vector<Edge> edges;
    for (int k = 0; k < 6; ++k) {
        const double l = (p + k * -0.08) / 0.6;
        const double m = 1 - std::pow(l >= 0 ? 1 - std::min(l, 1.0) : 1, 5);
        if (!(m > 0))
            continue;
        const double colH = m * H;
        const double y = fromBottom ? H - colH : 0;
        const double x = std::round(colW * k);
        const double w = std::round(colW * (k + 1)) - x;
        holes.push_back({x, y, w, colH});
        const double v = clamp01(std::min(1 - m, m) * 10);
        if (v > 0)
            edges.push_back({{x, fromBottom ? H - colH : colH - c, w, c}, v});
    }
    canvas.save();
    if (!holes.empty())
        cutOutClip(holes);
    paintPrevious();
    canvas.restore();
    for (const auto& edge : edges) {
        canvas.save();
        canvas.setGlobalAlpha(edge.alpha);
        canvas.setFillStyle(edgeColor);
        canvas.fillRect(edge.rect.x, edge.rect.y, edge.rect.width, edge.rect.height);
        canvas.restore();
    }
}

void MovingFrame::mosaic(double p, const Picture& current) const {
    const double W = canvas.width(), H = canvas.height();
    const double b = S3(clamp01(std::min(1 - p, p) * 2.2));
    const double cells = std::max(std::round(std::exp(b * 3.1780538303479458 + (1 - b) * std::log(W))), 24.0);
    const double t = clamp01((p - 0.4) / 0.2);
    const double limit = W / 1.5;
    const bool blocky = cells < limit;
    const auto across = static_cast<std::int64_t>(cells);
    if (current && blocky) {
        canvas.save();
        canvas.setGlobalAlpha(1);
        if (const auto blocks = averaged(*current, across)) {
            canvas.setImageSmoothingEnabled(false);
            canvas.drawImage(*blocks, 0, 0, W, H);
        } else {
            canvas.drawImage(*current, 0, 0, W, H);
        }
        canvas.restore();
    }
    const double alpha = 1 - S3(t);
    if (alpha > 0) {
        canvas.save();
        canvas.setGlobalAlpha(alpha);
        if (previous) {
            const Picture blocks = blocky ? averaged(*previous, across) : std::nullopt;
            if (blocks) {
                canvas.setImageSmoothingEnabled(false);
                canvas.drawImage(*blocks, 0, 0, W, H);
            } else {
                canvas.drawImage(*previous, 0, 0, W, H);
            }
        } else {
            canvas.setFillStyle(fill);
            canvas.fillRect(0, 0, W, H);
        }
        canvas.restore();
    }
}

void MovingFrame::halftone(double p, const Direction& direction, const Picture& current) const {
    const double W = canvas.width(), H = canvas.height();
    const Vector d = unit(direction, {1, 1});
    const double l = H / 11;
    const double m = l * 0.78;
    const double ext = std::fabs(d.x * W) + std::fabs(d.y * H);
    struct Dot {
        double x, y, r, ink;
    };
    std::vector<Dot> dots;
    int i = 0;
    for (double y = 0; y < H + l; y += l * 0.866, ++i) {
        for (double x = i % 2 == 0 ? 0 : l * 0.5; x < W + l; x += l) {
            const double pos = (d.x * (x - W * 0.5) + d.y * (y - H * 0.5)) / ext + 0.5;
            const double delay = pos >= 0 ? std::min(pos, 1.0) * 0.6 : 0;
            const double a = clamp01(p * 1.6 - delay);
            const double r = m * S3(a);
            const double ink = r > 0.5 ? std::min(r + (l * 0.07) * (1 - r / m), m) : 0;
            dots.push_back({x, y, r, ink});
        }
    }
    if (current) {
        paintPrevious();
    } else {
        canvas.save();
        canvas.beginPath();
        frameRectangle();
        for (const auto& dot : dots)
            if (dot.r > 0.5)
                circleAgainst(dot.x, dot.y, dot.r);
        canvas.clip();
        paintPrevious();
        canvas.restore();
    }
    canvas.save();
    canvas.setFillStyle(edgeColor);
    canvas.beginPath();
    for (const auto& dot : dots)
        if (dot.ink > 0.5 && dot.r < m - 0.5)
            circleAlong(dot.x, dot.y, dot.ink);
    canvas.fill();
    canvas.restore();
    canvas.save();
    canvas.beginPath();
    bool any = false;
    for (const auto& dot : dots)
        if (dot.r > 0.5) {
            circleAlong(dot.x, dot.y, dot.r);
            any = true;
        }
    if (any) {
        canvas.clip();
        if (current)
            canvas.drawImage(*current, 0, 0, W, H);
    }
    canvas.restore();
}

void MovingFrame::letterbox(double p) const {
    const double W = canvas.width(), H = canvas.height();
    const double th = std::max(H * 0.004, 2.0);
    const double q = p < 0.5 ? p : 1 - p;
    const double c = clamp01(q + q);
    const double e = Q(c);
    const double bar = e * (H * 0.5 + 1);
    if (p < 0.5)
        paintPrevious();
    canvas.save();
    canvas.setFillStyle(fill);
    canvas.fillRect(0, 0, W, bar);
    canvas.fillRect(0, H - bar, W, bar);
    const double a = std::max(std::min(1 - e * 0.5, e * 0.5) * 10, 0.0);
    if (bar > 1 && bar < H * 0.5 - 1 && std::min(a, 1.0) > 0) {
        canvas.setGlobalAlpha(std::min(a, 1.0));
        canvas.setFillStyle(edgeColor);
        canvas.fillRect(0, bar - th, W, th);
        canvas.fillRect(0, H - bar, W, th);
    }
    canvas.restore();
}

void MovingFrame::sheet(double p, const Direction& direction, const std::function<void(Canvas2D&)>& surface) const {
    const double W = canvas.width(), H = canvas.height();
    const Vector d = unit(direction, {1, 0});
    const bool vertical = std::fabs(d.y) > std::fabs(d.x);
    const double L = vertical ? H : W;
    const bool forward = vertical ? d.y >= 0 : d.x >= 0;
    const double s = L * (S5(p) + S5(p));
    const auto rectangle = [&](double start, double extent) {
        return vertical ? Hole{0, start, W, extent} : Hole{start, 0, extent, H};
    };
    const Hole outgoing = rectangle(forward ? std::max(s, 0.0) : L - L, std::max(L - std::max(s, 0.0), 0.0));
    if (outgoing.width > 0 && outgoing.height > 0) {
        canvas.save();
        canvas.beginPath();
        canvas.rect(outgoing.x, outgoing.y, outgoing.width, outgoing.height);
        canvas.clip();
        paintPrevious();
        canvas.restore();
    }
    const double u = std::max(s - L, 0.0);
    const double c = std::min(s, L);
    const Hole body = rectangle(forward ? u : L - c, std::max(c - u, 0.0));
    if (body.width > 0 && body.height > 0) {
        canvas.save();
        canvas.setShadowColor(BrandColor(0, 0, 0, 0.35));
        canvas.setShadowBlur(H * 0.05);
        canvas.setFillStyle(fill);
        canvas.fillRect(body.x, body.y, body.width, body.height);
        canvas.restore();
        canvas.save();
        canvas.beginPath();
        canvas.rect(body.x, body.y, body.width, body.height);
        canvas.clip();
        if (surface)
            surface(canvas);
        canvas.restore();
    }
}

void MovingFrame::rings(double p, const Numbers& origin, const BrandColor& primary) const {
    const double W = canvas.width(), H = canvas.height();
    const Vector o = point(origin).value_or(Vector{0.5, 0.5});
    const double cx = o.x * W, cy = o.y * H;
    const double R = std::max({std::hypot(cx, cy), std::hypot(W - cx, cy), std::hypot(cx, H - cy),
                               std::hypot(W - cx, H - cy)});
    const double reach = H * 0.06 + R;
    const double r1 = S5(clamp01(p / 0.8)) * reach;
    const double r2 = S5(clamp01((p - 0.1) / 0.8)) * reach;
    const double r3 = S5(clamp01((p - 0.2) / 0.8)) * reach;
    canvas.save();
    if (r3 > 0) {
        canvas.beginPath();
        frameRectangle();
        circleAgainst(cx, cy, r3);
        canvas.clip();
    }
    paintPrevious();
    for (const auto& [radius, colour] : {std::pair{r1, edgeColor}, std::pair{r2, primary}}) {
        if (!(radius > 0.5))
            continue;
        canvas.save();
        canvas.setShadowColor(BrandColor(0, 0, 0, 0.25));
        canvas.setShadowBlur(H * 0.04);
        canvas.setShadowOffsetY(H * 0.01);
        canvas.setFillStyle(colour);
        canvas.beginPath();
        circleAlong(cx, cy, radius);
        canvas.fill();
        canvas.restore();
    }
    canvas.restore();
}

// Moving transitions

void MovingFrame::push(double p, const Direction& direction, const Picture& current) const {
    const double W = canvas.width(), H = canvas.height();
    Vector b{-1, 0};
    if (direction && *direction == "right")
        b = {1, 0};
    else if (direction && *direction == "up")
        b = {0, -1};
    else if (direction && *direction == "down")
        b = {0, 1};
    const double s = S5(p);
    const double ox = std::round((b.x * s) * W);
    const double oy = std::round((b.y * s) * H);
    if (current)
        canvas.drawImage(*current, ox - b.x * W, oy - b.y * H, W, H);
    if (previous) {
        canvas.drawImage(*previous, ox, oy, W, H);
    } else {
        canvas.setFillStyle(fill);
        canvas.fillRect(ox, oy, W, H);
    }
}

void MovingFrame::circle(double p, const Numbers& origin) const {
    const double W = canvas.width(), H = canvas.height();
    const Vector o = point(origin).value_or(Vector{0.5, 0.5});
    const double cx = o.x * W, cy = o.y * H;
    const double R = std::max({std::hypot(cx, cy), std::hypot(W - cx, cy), std::hypot(cx, H - cy),
                               std::hypot(W - cx, H - cy)});
    const double s = S5(p);
    const double r = s * (R + 1);
    if (r > 0) {
        canvas.beginPath();
        frameRectangle();
        circleAgainst(cx, cy, r);
        canvas.clip();
    }
    paintPrevious();
}

void MovingFrame::blocks(double p, const Direction& direction) const {
    const double W = canvas.width(), H = canvas.height();
    const auto [ex, ey] = blockDirection(direction);
    const double cell = std::min(W, H) / 6;
    const double cols = std::max(std::ceil(W / cell - 0.000001), 1.0);
    const double rows = std::max(std::ceil(H / cell - 0.000001), 1.0);
    const double B = (ex != 0 ? cols - 1 : 0) + (ey != 0 ? rows - 1 : 0);
    const double span = B > 0 ? 0.3 : 1;
    std::vector<Hole> holes;
    for (double col = 0; col < cols; ++col) {
        for (double row = 0; row < rows; ++row) {
            const double i = (ex != 0 ? col : 0) + (ey != 0 ? row : 0);
            const double delay = B >= 1 ? (i / B) * 0.7 : 0;
            const double K = Q(clamp01((p - delay) / span));
            const double M = cell * K;
            if (!(M > 0))
                continue;
            double x = ex < 0 ? W - cell * (col + 1) : cell * col;
            double y = ey < 0 ? H - cell * (row + 1) : cell * row;
            if (ex == 0)
                x = (cell - M) * 0.5 + x;
            else if (ex < 0)
                x = (cell + x) - M;
            if (ey == 0)
                y = (cell - M) * 0.5 + y;
            else if (ey < 0)
                y = (cell + y) - M;
            holes.push_back({x, y, M, M});
        }
    }
    if (!holes.empty())
        cutOutClip(holes);
    paintPrevious();
}

void MovingFrame::tiles(double p) const {
    const double W = canvas.width(), H = canvas.height();
    const double cell = std::min(W, H) / 12;
    const double cols = std::max(std::ceil(W / cell - 0.000001), 1.0);
    const double rows = std::max(std::ceil(H / cell - 0.000001), 1.0);
    std::vector<Hole> holes;
    std::map<double, std::vector<Hole>> groups;
    for (double col = 0; col < cols; ++col) {
        for (double row = 0; row < rows; ++row) {
            const std::uint64_t h = (static_cast<std::uint64_t>(col) * 0x9E3779B97F4A7C15ull) ^ 0x165667B19E3779F9ull;
            std::uint64_t z = (static_cast<std::uint64_t>(row) * 0xC2B2AE3D27D4EB4Full) ^ h;
            z ^= z >> 33;
            z *= 0xFF51AFD7ED558CCDull;
            z ^= z >> 33;
            z *= 0xC4CEB9FE1A85EC53ull;
            z ^= z >> 33;
            const double u = static_cast<double>(z >> 11);
            const double t = (p + (u * -1.1102230246251565e-16) * 0.75) * 4;
            if (t < 0)
                continue;
            const double k = std::min(t, 1.0);
            if (k == 0)
                continue;
            const double a = clamp01(k / 0.7);
            const double pw = JSMath::pow(1 - a, 3, JSMath::Contraction::v8Arm64);
            const double size = cell * ((1 - pw) * 0.4 + 0.6);
            const double inset = (cell - size) * 0.5;
            holes.push_back({cell * col + inset, cell * row + inset, size, size});
            const double step = std::round((1 - S3(k)) * 64);
            const double e = std::max(inset - 1, 0.0);
            if (step >= 1)
                groups[step].push_back({cell * col + e, cell * row + e, cell - (e + e), cell - (e + e)});
        }
    }
    canvas.save();
    if (!holes.empty())
        cutOutClip(holes);
    paintPrevious();
    canvas.restore();
    for (const auto& [step, rectangles] : groups) {
        canvas.save();
        canvas.setGlobalAlpha(step / 64);
        canvas.beginPath();
        for (const auto& r : rectangles) {
            canvas.moveTo(r.x, r.y);
            canvas.lineTo(r.x + r.width, r.y);
            canvas.lineTo(r.x + r.width, r.y + r.height);
            canvas.lineTo(r.x, r.y + r.height);
            canvas.closePath();
        }
        canvas.clip();
        paintPrevious();
        canvas.restore();
    }
}

void MovingFrame::zoom(double p, const Numbers& area, const Picture& current) const {
    const double W = canvas.width(), H = canvas.height();
    const Box target = box(area).value_or(Box{third, third, third, third});
    const double X0 = target.x * W, Y0 = target.y * H, wB = target.width * W, hB = target.height * H;
    const double zw = std::min(std::max(std::max(wB, (hB * W) / H), W / 50), W);
    const double zh = (H * zw) / W;
    const double zx = std::min(W - zw, std::max(0.0, X0 + wB * 0.5 - zw * 0.5));
    const double zy = std::min(H - zh, std::max(0.0, Y0 + hB * 0.5 - zh * 0.5));
    const double K = W / zw;
    const double s = S5(p);
    const double S = std::pow(K, s);
    const double f = K > 1.000000001 ? (S - 1) / (K - 1) : s;
    const double v = zx * (1 - f);
    const double A = zy * (1 - f);
    const double ww = zw * S;
    const double wh = S * zh;
    const double C = ((S * zh) * 0.05) * (1 - f);
    const double rr = std::min({C, ww * 0.5, wh * 0.5});
    const double e = S3(clamp01(p / 0.45));
    const auto camera = [&] {
        canvas.translate(v - S * zx, A - S * zy);
        canvas.scale(S, S);
    };
    if (current) {
        canvas.save();
        camera();
        paintPrevious();
        canvas.restore();
        if (e > 0) {
            canvas.save();
            canvas.setGlobalAlpha(e);
            canvas.beginPath();
            roundedRectangle(v, A, ww, wh, rr, true);
            canvas.clip();
            canvas.setImageSmoothingQuality(ImageSmoothingQuality::medium);
            canvas.drawImage(*current, v, A, ww, wh);
            canvas.restore();
        }
        return;
    }
    if (e <= 0) {
        camera();
        paintPrevious();
        return;
    }
    canvas.save();
    canvas.beginPath();
    frameRectangle();
    roundedRectangle(v, A, ww, wh, rr, false);
    canvas.clip();
    camera();
    paintPrevious();
    canvas.restore();
    if (e < 1) {
        canvas.save();
        canvas.setGlobalAlpha(1 - e);
        canvas.beginPath();
        roundedRectangle(v - 1, A - 1, ww + 2, wh + 2, std::min({C + 1, (ww + 2) * 0.5, (wh + 2) * 0.5}), true);
        canvas.clip();
        camera();
        paintPrevious();
        canvas.restore();
    }
}

} // namespace GraphicsKit
