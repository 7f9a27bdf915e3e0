#pragma once
// The built-in title graphics, backgrounds and scene transitions of one brand kit, drawn
// frame by frame on any canvas. Every graphic is laid out in a 2880 × 1620 design frame
// scaled to the canvas. The canvas calls, their order and the arithmetic behind every
// argument are fixed (the script version of these drawings issues the same calls, number
// for number), so the formulas are evaluated in the order they are written, with the
// engine-exact easing of Easing.h. Nothing is kept between calls: a frame depends only on
// its arguments and the kit.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/BuiltIn/Graphic.h"
#include "GraphicsKit/Canvas/Canvas2D.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

namespace DesignCanvas {
inline constexpr double width = 2880;
inline constexpr double height = 1620;
} // namespace DesignCanvas

// The kit's loaded pictures; any of them may be absent.
struct BrandImages {
    std::optional<CanvasImage> logo;
    std::optional<CanvasImage> panel;
    std::optional<CanvasImage> panelEdge;
    std::optional<CanvasImage> watermark;

    // Pictureless stand-ins of the Fernhale pictures' sizes: "logo" 596 × 115, "panel" and
    // "edge" 1913 × 1620, "watermark" 1200 × 1237.
    static const BrandImages& fernhaleStandIns();
};

// A template this renderer cannot draw: "Unknown graphic template “name”."
class GraphicsError : public std::runtime_error {
public:
    static GraphicsError unknownTemplate(const std::string& name);
    const std::string& name() const { return name_; }
    bool operator==(const GraphicsError& other) const { return name_ == other.name_; }

private:
    GraphicsError(std::string name, const std::string& message)
        : std::runtime_error(message), name_(std::move(name)) {}
    std::string name_;
};

// The position names of a lower third; names are compared exactly.
namespace LowerThirdPosition {
// "left", "right", "top-left", "top-right".
const std::vector<std::string>& all();
bool isTop(const std::optional<std::string>& position);
bool isRight(const std::optional<std::string>& position);
} // namespace LowerThirdPosition

class BuiltInRenderer {
public:
    // Draws the "thumbnail" template; may throw.
    using ThumbnailIntro = std::function<void(const Graphic& graphic, double t, Canvas2D& canvas)>;

    struct Box {
        double x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    BuiltInRenderer(BrandKit brand, BrandImages images) : brand(std::move(brand)), images(std::move(images)) {}

    BrandKit brand;
    BrandImages images;
    ThumbnailIntro thumbnailIntro;

    // One frame of the graphic t seconds after it started; without a duration, the
    // graphic's default. Throws GraphicsError for a template it does not know (nothing is
    // drawn then), and whatever the thumbnail intro throws.
    void drawGraphic(const Graphic& graphic, double t, std::optional<double> duration, Canvas2D& canvas) const;
    // The graphic's own duration when set and not 0, else the catalogue's, else 4 s.
    static double defaultDuration(const Graphic& graphic);
    // The design-frame rectangle a fully shown lower third covers, measured with the
    // measurer; none for any other template.
    std::optional<Box> lowerThirdBox(const Graphic& graphic, std::shared_ptr<const TextMeasurer> measurer) const;

    // The full-frame background of a title graphic: the brand look, a flat colour or a
    // picture from backgroundImages (keyed by the background's path), optionally blurred
    // and dimmed. Without a background, the brand look.
    void drawBackground(const std::optional<Graphic::Background>& background,
                        const std::map<std::string, CanvasImage>& backgroundImages, Canvas2D& canvas) const;
    // The brand surface at time t, the ground under framed recordings and banners.
    void drawSurface(double t, Canvas2D& canvas) const;
    // One frame of a scene transition over the incoming picture already on the canvas;
    // previous is the outgoing picture, current the incoming one for the transitions that
    // need it as a picture. A progress of 1 or more, a cut or no transition draws nothing.
    void drawTransition(const std::optional<TransitionSpec>& transition, double progress,
                        const std::optional<CanvasImage>& previous, const std::optional<CanvasImage>& current,
                        Canvas2D& canvas) const;
    // The transitions that move, cut or dissolve the picture; fill stands where there is
    // no outgoing picture.
    void drawMovingTransition(const TransitionSpec& transition, double progress,
                              const std::optional<CanvasImage>& previous, const std::optional<CanvasImage>& current,
                              const BrandColor& fill, Canvas2D& canvas) const;

    // The 17 type words drawMovingTransition draws.
    static const std::set<std::string, std::less<>>& movingTransitionTypes();
    // Whether the transition needs the incoming picture as a picture: "push", "zoom",
    // "blur", "mosaic" and "halftone".
    static bool needsCurrent(std::string_view type);

private:
    struct Layout;
    void chapterPanel(const Graphic& graphic, double t, double d, Canvas2D& canvas) const;
    void plainPanel(double x, Canvas2D& canvas) const;
    void card(const Graphic& graphic, double t, double d, bool end, Canvas2D& canvas) const;
    void lowerThird(const Graphic& graphic, double t, double d, Canvas2D& canvas) const;
    Layout lowerThirdLayout(const Graphic& graphic, Canvas2D& canvas) const;
    void featureList(const Graphic& graphic, double t, double d, Canvas2D& canvas) const;
    void logos(const Graphic& graphic, double t, double d, Canvas2D& canvas) const;
    void spacedHeading(const std::optional<std::string>& heading, double e, double a, double size, double y,
                       Canvas2D& canvas) const;
    struct LineBox {
        double x, top, height, baseline, width, reveal, entrance, alpha, shift, size;
        BrandColor box, text;
    };
    void lineBox(const std::string& line, const LineBox& box, Canvas2D& canvas) const;
    double boxWidth(const std::string& text, double size, Canvas2D& canvas) const;
    double fitSize(const std::vector<std::string>& lines, double size, double maxWidth, Canvas2D& canvas) const;
    double measured(std::string_view text, const CanvasFont& font, double letterSpacing, Canvas2D& canvas) const;
    CanvasFont titleFont(double size) const;
    CanvasFont bodyFont(double size) const;
    bool hasLogo() const { return brand.logo.has_value(); }
};

// The brand gradient as a linear gradient across the design frame, in the CSS
// linear-gradient convention (0° runs from the bottom edge up, 90° left to right).
std::shared_ptr<CanvasGradient> brandGradient(const BrandGradient& gradient, Canvas2D& canvas);

} // namespace GraphicsKit
