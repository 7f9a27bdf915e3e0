#pragma once
// The drawing toolkit every native design paints through: one canvas bound to one brand kit
// and its pictures. Geometry is in design pixels of the 2880 × 1620 frame (the canvas
// transform maps them to canvas pixels), times in seconds, angles in radians. Every
// operation issues its canvas calls in a fixed order, redundant settings included, since
// the canvas may be recording them; changes of alpha, transform and clip happen inside
// save and restore pairs.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/BuiltIn/Graphic.h"
#include "GraphicsKit/Canvas/Canvas2D.h"
#include "GraphicsKit/Thumbnail/ThumbnailText.h"
#include "GraphicsKit/Thumbnail/TitleEffects.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace GraphicsKit {

// A design fill: a solid colour, or a linear or radial gradient in design pixels.
struct Paint {
    using Stops = std::vector<std::pair<double, BrandColor>>;
    struct Linear {
        double x0, y0, x1, y1;
        Stops stops;
        bool operator==(const Linear&) const = default;
    };
    // From the centre point out to a circle of radius about it.
    struct Radial {
        double x, y, radius;
        Stops stops;
        bool operator==(const Radial&) const = default;
    };
    std::variant<BrandColor, Linear, Radial> fill;

    static Paint color(const BrandColor& color) { return {color}; }
    static Paint linear(double x0, double y0, double x1, double y1, Stops stops) {
        return {Linear{x0, y0, x1, y1, std::move(stops)}};
    }
    static Paint radial(double x, double y, double radius, Stops stops) {
        return {Radial{x, y, radius, std::move(stops)}};
    }
    bool operator==(const Paint&) const = default;
};

// An entrance: how a revealed drawing comes into place.
struct Motion {
    struct Rise { double distance; };              // up from distance below, fading in
    struct Slide { double distance; };             // right from distance to the left, fading in
    struct Zoom { double from, x, y; };            // grows about (x, y) from the scale from
    struct Swing { double x, y, angle; };          // turns about (x, y) from angle, growing from 0.82
    struct Mask { double x, y, width, height; };   // rises one box height inside the box
    struct Wipe { double x, y, width, height; };   // uncovered from the box's left edge
    struct Fade {};
    std::variant<Rise, Slide, Zoom, Swing, Mask, Wipe, Fade> kind;

    static Motion rise(double distance) { return {Rise{distance}}; }
    static Motion slide(double distance) { return {Slide{distance}}; }
    static Motion zoom(double from, double x, double y) { return {Zoom{from, x, y}}; }
    static Motion swing(double x, double y, double angle) { return {Swing{x, y, angle}}; }
    static Motion mask(double x, double y, double width, double height) { return {Mask{x, y, width, height}}; }
    static Motion wipe(double x, double y, double width, double height) { return {Wipe{x, y, width, height}}; }
    static Motion fade() { return {Fade{}}; }
};

struct DesignPainter {
    struct Point {
        double x, y;
    };
    struct Size {
        double width, height;
        bool operator==(const Size&) const = default;
    };
    struct FittedLine {
        std::string text;
        double size;
        double width;
    };
    using Ease = std::function<double(double)>;
    using Drawing = std::function<void(DesignPainter&)>;

    // Shared, not owned: several painters may draw on one canvas.
    Canvas2D& ctx;
    BrandKit kit;
    BrandImages images;
    // Canvas pixels per design pixel; absent means the canvas width over 2880.
    std::optional<double> pixels;

    DesignPainter(Canvas2D& ctx, BrandKit kit, BrandImages images, std::optional<double> pixels = std::nullopt)
        : ctx(ctx), kit(std::move(kit)), images(std::move(images)), pixels(pixels) {}

    double pixelScale() const;
    // The kit's weight for the role when none is given.
    std::int64_t weight(FontRole role, std::optional<std::int64_t> weight) const;
    // The width of a text's ink: measured with the font and spacing set on the canvas
    // (left set), less the spacing counted after the last character; never below 0.
    double inkWidth(std::string_view text, const CanvasFont& font, double spacing);

    // One line of text in the paint (the kit's text colour without one), the alphabetic
    // baseline at y; letter spacing is balanced for centred and right-aligned text.
    void text(std::string_view text, double x, double y, double size, FontRole role,
              std::optional<std::int64_t> weight, const std::optional<Paint>& paint, double spacing, TextAlign align);
    // The text wrapped into width in at most lines lines, the size stepping down by 4 from
    // size to minimum until it fits; overflow tells when it never did.
    ThumbnailLayout fit(std::string_view text, double width, double size, int lines, double minimum, FontRole role,
                        std::optional<std::int64_t> weight, double tracking, bool uppercase);
    // As fit with one line: the first line, its size and its ink width.
    FittedLine fitLine(std::string_view text, double width, double size, double minimum, FontRole role,
                       std::optional<std::int64_t> weight, double tracking, bool uppercase);
    // One title line with its effects at the baseline y; last draws the typing cursor.
    void styledText(std::string_view text, double x, double y, double size, FontRole role,
                    std::optional<std::int64_t> weight, const std::optional<BrandColor>& color,
                    const TitleEffects& effects, TextAlign align, bool last);

    // The gradient (the kit's brand gradient without one) across the whole design frame,
    // in the CSS linear-gradient convention.
    Paint brandGradient(const std::optional<BrandGradient>& gradient = std::nullopt) const;
    FillStyle style(const Paint& paint);
    void line(const std::vector<Point>& points, double width, const BrandColor& color, LineCap cap, bool closed);
    void polygon(const std::vector<Point>& points, const Paint& paint);
    // Dots in rows 0.866 cells apart, odd rows shifted half a cell; radius gets each dot's
    // centre.
    void halftone(double x, double y, double width, double height, double cell, const BrandColor& color,
                  const std::function<double(double, double)>& radius);
    // The kit's logo at its design size times the largest factor up to scale that fits the
    // box; none without a logo.
    std::optional<Size> logoSize(double maxWidth, double maxHeight, double scale) const;

    // Draws with an entrance between start and start + duration, dimmed by exit; nothing
    // before the eased progress is above 0 or when exit is not.
    void reveal(double t, double start, double duration, const Motion& motion, double exit, const Ease& ease,
                const std::function<void()>& drawing);
    void reveal(double t, double start, double duration, const Motion& motion, double exit,
                const std::function<void()>& drawing);
    // The fade-out over the last half second of a title card or list that asks for one.
    static double exitFade(const Graphic& graphic, double t, double duration);
    // A lower third's fade-out over its last length seconds.
    static double lowerThirdExit(double t, double duration, double length);
    // The first three non-blank lines of the graphic, joined by line breaks.
    static std::string titleLines(const Graphic& graphic);

    // The grain picture in tiles of scale × 256 over the design frame.
    void grain(double opacity, double scale, CompositeOperation blend);
    // Draws at factor of the canvas's resolution and stretches the result over the frame.
    void soft(double factor, const Drawing& drawing);
    // Draws a still surface once per kit, name, canvas size and logo and watermark
    // pictures, and the kept picture afterwards.
    void cached(const std::string& name, const Drawing& drawing);
};

} // namespace GraphicsKit
