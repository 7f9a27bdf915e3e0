#pragma once
// The drawing canvas: paints into a premultiplied ARGB32 picture with Cairo, text set by
// the canvas's measurer. One process-wide drawing lock is held around every painting
// operation; building paths, state changes and measuring run outside it.
#include "GraphicsKit/Canvas/CanvasStateMachine.h"
#include "GraphicsKit/Canvas/CoreTextMeasurer.h"
#include "PlatformKit/Pictures/PixelPicture.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
#include <cairo.h>

namespace GraphicsKit {

class CoreGraphicsCanvas : public CanvasStateMachine {
public:
    // Throws std::runtime_error "Could not create a W × H bitmap context." for a size
    // that cannot be a picture.
    CoreGraphicsCanvas(std::int64_t width, std::int64_t height,
                       std::shared_ptr<const CoreTextMeasurer> measurer = nullptr, bool fontSmoothing = false);
    ~CoreGraphicsCanvas() override;
    CoreGraphicsCanvas(const CoreGraphicsCanvas&) = delete;
    CoreGraphicsCanvas& operator=(const CoreGraphicsCanvas&) = delete;

    // The Cairo context over the picture; callers may read its pixels through picture().
    cairo_t* context() const { return context_; }
    const PlatformKit::PixelPicture& picture() const;
    // A snapshot of the bitmap; later drawing does not change it.
    CGImage makeImage() const;
    const CoreTextMeasurer& measurer() const { return *measurer_; }
    // The canvas's fonts, shared, for another canvas that draws in them.
    const std::shared_ptr<const CoreTextMeasurer>& fonts() const { return measurer_; }

    // Drops every saved state, sets the default state and clears the bitmap, filled with
    // the colour when one is given. A transform or clip set with nothing saved remains.
    void reset(std::optional<BrandColor> fill = std::nullopt);

    // Runs body under the drawing lock; the body must not call a painting operation.
    template <typename Body> static auto serialized(Body&& body) {
        std::lock_guard lock(drawingLock());
        return body();
    }

    double width() const override { return static_cast<double>(picture_.width); }
    double height() const override { return static_cast<double>(picture_.height); }
    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double x, double y) override;
    void rotate(double angle) override;
    void beginPath() override;
    void rect(double x, double y, double width, double height) override;
    void roundRect(double x, double y, double width, double height, double radius) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void closePath() override;
    void clip() override;
    void fill() override;
    void fill(std::string_view svgPath) override;
    void fillRect(double x, double y, double width, double height) override;
    void strokeRect(double x, double y, double width, double height) override;
    void fillText(std::string_view text, double x, double y) override;
    double measureText(std::string_view text) override;
    void drawImage(const CanvasImage& image, double x, double y, double width, double height) override;
    std::shared_ptr<CanvasGradient> createLinearGradient(double x0, double y0, double x1, double y1) override;
    std::shared_ptr<CanvasGradient> createRadialGradient(double x0, double y0, double r0, double x1, double y1,
                                                         double r1) override;
    void stroke() override;
    void ellipse(double x, double y, double radiusX, double radiusY, double rotation, double startAngle,
                 double endAngle) override;
    void drawImage(const CanvasImage& image, const Rect& source, double x, double y, double width,
                   double height) override;
    void bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void beginLayer() override;
    void endLayer() override;
    void strokeText(std::string_view text, double x, double y) override;

private:
    static std::mutex& drawingLock();
    bool shadowVisible() const;
    bool pathEmpty() const;
    // Paints what draw puts into the context under the state's alpha, composite
    // operation and shadow, under the drawing lock (for an image only when clipped or
    // shadowed). reach, in user space, holds everything draw can touch: a partly
    // transparent drawing then composites only that part of the bitmap.
    template <typename Draw> void painted(Draw&& draw, bool image = false, std::optional<Rect> reach = std::nullopt);
    // The user-space box of the current path as a fill covers it.
    std::optional<Rect> pathReach() const;
    void paintComposited(cairo_pattern_t* content, double alpha, const BrandColor& shadowColor, double shadowBlur,
                         double shadowOffsetY);
    // Sets the fill style as the source; false when a gradient without stops paints nothing.
    bool setFillSource();
    // Whether the current path covers a quarter of the bitmap or more, on a bitmap of at
    // least 256 × 256 and at most 4096 × 4096 pixels: such gradients are painted from a
    // kept picture of the gradient over the whole bitmap.
    bool coversMuch() const;
    void setStrokeState();
    // The plain way of drawing an image, or of a part of one.
    void drawPicture(const CanvasImage& image, const Rect& source, const Rect& destination, bool part);
    // The blurred way, through the blur cache for a picture that reaches the bitmap whole.
    void drawBlurred(const CanvasImage& image, double x, double y, double width, double height, double sigma);
    cairo_filter_t smoothingFilter(bool part) const;

    PlatformKit::PixelPicture picture_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* context_ = nullptr;
    std::shared_ptr<const CoreTextMeasurer> measurer_;
    bool fontSmoothing_;
    // The paint state in force when each open layer began.
    struct Layer {
        State opened;
    };
    std::vector<Layer> layers_;
};

} // namespace GraphicsKit
