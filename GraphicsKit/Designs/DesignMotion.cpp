// The painter's timing: entrances, exit factors and a graphic's title text.
#include "GraphicsKit/BuiltIn/Easing.h"
#include "GraphicsKit/Designs/DesignPainter.h"
#include "GraphicsKit/Thumbnail/ThumbnailText.h"

#include <algorithm>

namespace GraphicsKit {

namespace {

double clamp01(double value) { return Easing::clamp(value, 0, 1); }

} // namespace

void DesignPainter::reveal(double t, double start, double duration, const Motion& motion, double exit,
                           const std::function<void()>& drawing) {
    reveal(t, start, duration, motion, exit, Easing::ease, drawing);
}

void DesignPainter::reveal(double t, double start, double duration, const Motion& motion, double exit,
                           const Ease& ease, const std::function<void()>& drawing) {
    const double p = Easing::prog(t, start, duration);
    const double e = ease(p);
    if (!(e > 0) || !(exit > 0))
        return;
    ctx.save();
    auto dim = [this](double factor) { ctx.setGlobalAlpha(ctx.globalAlpha() * factor); };
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Motion::Rise>) {
                dim(exit * clamp01(e));
                ctx.translate(0, (1 - e) * m.distance);
            } else if constexpr (std::is_same_v<M, Motion::Slide>) {
                dim(exit * clamp01(e));
                ctx.translate(-(1 - e) * m.distance, 0);
            } else if constexpr (std::is_same_v<M, Motion::Zoom>) {
                dim(exit * clamp01(1.5 * e));
                ctx.translate(m.x, m.y);
                const double s = m.from + e * (1 - m.from);
                ctx.scale(s, s);
                ctx.translate(-m.x, -m.y);
            } else if constexpr (std::is_same_v<M, Motion::Swing>) {
                dim(exit * clamp01(3 * e));
                ctx.translate(m.x, m.y);
                ctx.rotate((1 - e) * m.angle);
                const double s = 0.82 + 0.18 * e;
                ctx.scale(s, s);
                ctx.translate(-m.x, -m.y);
            } else if constexpr (std::is_same_v<M, Motion::Mask>) {
                dim(exit);
                ctx.beginPath();
                ctx.rect(m.x, m.y, m.width, m.height);
                ctx.clip();
                ctx.beginPath();
                ctx.translate(0, (1 - e) * m.height);
            } else if constexpr (std::is_same_v<M, Motion::Wipe>) {
                dim(exit);
                ctx.beginPath();
                ctx.rect(m.x, m.y, m.width * clamp01(e), m.height);
                ctx.clip();
                ctx.beginPath();
            } else {
                dim(exit * clamp01(e));
            }
        },
        motion.kind);
    drawing();
    ctx.restore();
}

double DesignPainter::exitFade(const Graphic& graphic, double t, double duration) {
    if (graphic.exit != true || graphic.template_ == "end")
        return 1;
    const double q = clamp01((t - (duration - 0.5)) * 2);
    return 1 - Easing::easeIO(q);
}

double DesignPainter::lowerThirdExit(double t, double duration, double length) {
    const double q = clamp01((t - (duration - length)) / std::max(length, 0.000001));
    return 1 - Easing::easeIO(q);
}

std::string DesignPainter::titleLines(const Graphic& graphic) {
    std::string joined;
    if (!graphic.lines)
        return joined;
    int kept = 0;
    for (const auto& line : *graphic.lines) {
        if (JSText::trim(line).empty())
            continue;
        if (kept > 0)
            joined += '\n';
        joined += line;
        if (++kept == 3)
            break;
    }
    return joined;
}

} // namespace GraphicsKit
