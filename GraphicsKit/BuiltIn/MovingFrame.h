#pragma once
// The scene transitions that move, cut or dissolve the picture, drawn over the incoming
// picture already on the canvas: each paints the outgoing picture (or the fill colour
// when there is none) over what still belongs to it and adds its edges, shadows, ink or
// rings. A frame is built for one draw call and keeps nothing. The order of canvas calls
// and of the arithmetic is fixed, as for the built-in graphics; every number is a double.
#include "GraphicsKit/Canvas/Canvas2D.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace GraphicsKit {

class MovingFrame {
public:
    using Direction = std::optional<std::string>;
    using Numbers = std::optional<std::vector<double>>;
    using Picture = std::optional<CanvasImage>;

    MovingFrame(Canvas2D& canvas, Picture previous, BrandColor fill, BrandColor edgeColor)
        : canvas(canvas), previous(std::move(previous)), fill(fill), edgeColor(edgeColor) {}

    Canvas2D& canvas;
    Picture previous;
    // Stands for a missing outgoing picture; also the letterbox bars and the sheet.
    BrandColor fill;
    // Edges of stripes, split, columns and letterbox, halftone ink, the outer ring.
    BrandColor edgeColor;

    void softWipe(double p, const Direction& direction) const;
    void blur(double p, const Picture& current) const;
    void window(double p, const Numbers& area) const;
    void stripes(double p, const Direction& direction) const;
    void split(double p, const Direction& direction) const;
    void blinds(double p, const Direction& direction) const;
    void columns(double p, const Direction& direction) const;
    void mosaic(double p, const Picture& current) const;
    void halftone(double p, const Direction& direction, const Picture& current) const;
    void letterbox(double p) const;
    // surface draws the brand surface on the canvas.
    void sheet(double p, const Direction& direction, const std::function<void(Canvas2D&)>& surface) const;
    void rings(double p, const Numbers& origin, const BrandColor& primary) const;
    void push(double p, const Direction& direction, const Picture& current) const;
    void circle(double p, const Numbers& origin) const;
    void blocks(double p, const Direction& direction) const;
    void tiles(double p) const;
    void zoom(double p, const Numbers& area, const Picture& current) const;

    struct Vector {
        double x = 0, y = 0;
        bool operator==(const Vector&) const = default;
    };
    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };
    // The unit vector of a direction word; any other word, or none, the fallback
    // normalised.
    static Vector unit(const Direction& direction, Vector fallback);
    // The first two numbers clamped to 0…1 when both are finite.
    static std::optional<Vector> point(const Numbers& origin);
    // x, y, width, height as fractions of the frame, kept inside it; none when empty.
    static std::optional<Box> box(const Numbers& area);
    // The side the blocks start from: x and y steps of −1, 0 or 1.
    static std::pair<int, int> blockDirection(const Direction& direction);

    // The picture blurred by σ (in its pixels) at a reduced size; none without pixels.
    static Picture blurred(const CanvasImage& image, double sigma);
    // The picture averaged into `across` blocks across, as many down as keep its shape;
    // none without pixels.
    static Picture averaged(const CanvasImage& image, std::int64_t across);

private:
    struct Hole {
        double x, y, width, height;
    };
    void paintPrevious() const;
    void frameRectangle() const;
    void cutOutClip(const std::vector<Hole>& holes) const;
    void circleAgainst(double cx, double cy, double r) const;
    void circleAlong(double cx, double cy, double r) const;
    void roundedRectangle(double x, double y, double w, double h, double r, bool along) const;
};

} // namespace GraphicsKit
