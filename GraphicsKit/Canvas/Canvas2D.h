#pragma once
// The one drawing interface of the graphics library: the verbs and properties of an
// HTML canvas 2D context, reduced to what the system draws. A property is a read and a
// write; a written value an HTML canvas would refuse is ignored without an error.
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <memory>
#include <string_view>

namespace GraphicsKit {

class Canvas2D {
public:
    virtual ~Canvas2D() = default;

    virtual double width() const = 0;
    virtual double height() const = 0;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void translate(double x, double y) = 0;
    virtual void scale(double x, double y) = 0;
    virtual void rotate(double angle) = 0;
    virtual double globalAlpha() const = 0;
    virtual void setGlobalAlpha(double value) = 0;
    virtual CompositeOperation globalCompositeOperation() const = 0;
    virtual void setGlobalCompositeOperation(CompositeOperation value) = 0;
    virtual FillStyle fillStyle() const = 0;
    virtual void setFillStyle(FillStyle value) = 0;
    virtual CanvasFont font() const = 0;
    virtual void setFont(const CanvasFont& value) = 0;
    virtual double letterSpacing() const = 0;
    virtual void setLetterSpacing(double value) = 0;
    virtual TextAlign textAlign() const = 0;
    virtual void setTextAlign(TextAlign value) = 0;
    virtual TextBaseline textBaseline() const = 0;
    virtual void setTextBaseline(TextBaseline value) = 0;
    virtual CanvasFilter filter() const = 0;
    virtual void setFilter(const CanvasFilter& value) = 0;
    virtual BrandColor strokeStyle() const = 0;
    virtual void setStrokeStyle(const BrandColor& value) = 0;
    virtual double lineWidth() const = 0;
    virtual void setLineWidth(double value) = 0;
    virtual bool imageSmoothingEnabled() const = 0;
    virtual void setImageSmoothingEnabled(bool value) = 0;
    virtual ImageSmoothingQuality imageSmoothingQuality() const = 0;
    virtual void setImageSmoothingQuality(ImageSmoothingQuality value) = 0;
    virtual void beginPath() = 0;
    virtual void rect(double x, double y, double width, double height) = 0;
    virtual void roundRect(double x, double y, double width, double height, double radius) = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void closePath() = 0;
    virtual void clip() = 0;
    virtual void fill() = 0;
    virtual void fill(std::string_view svgPath) = 0;
    virtual void fillRect(double x, double y, double width, double height) = 0;
    virtual void strokeRect(double x, double y, double width, double height) = 0;
    virtual void fillText(std::string_view text, double x, double y) = 0;
    virtual double measureText(std::string_view text) = 0;
    virtual void drawImage(const CanvasImage& image, double x, double y, double width, double height) = 0;
    virtual std::shared_ptr<CanvasGradient> createLinearGradient(double x0, double y0, double x1, double y1) = 0;
    virtual std::shared_ptr<CanvasGradient> createRadialGradient(double x0, double y0, double r0, double x1,
                                                                 double y1, double r1) = 0;
    virtual LineCap lineCap() const = 0;
    virtual void setLineCap(LineCap value) = 0;
    virtual LineJoin lineJoin() const = 0;
    virtual void setLineJoin(LineJoin value) = 0;
    virtual BrandColor shadowColor() const = 0;
    virtual void setShadowColor(const BrandColor& value) = 0;
    virtual double shadowBlur() const = 0;
    virtual void setShadowBlur(double value) = 0;
    virtual double shadowOffsetY() const = 0;
    virtual void setShadowOffsetY(double value) = 0;
    virtual void stroke() = 0;
    virtual void ellipse(double x, double y, double radiusX, double radiusY, double rotation, double startAngle,
                         double endAngle) = 0;
    // The source rectangle is in the image's design units; the filter is not applied.
    struct Rect {
        double x, y, width, height;
    };
    virtual void drawImage(const CanvasImage& image, const Rect& source, double x, double y, double width,
                           double height) = 0;
    virtual void bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) = 0;
    virtual void beginLayer() = 0;
    virtual void endLayer() = 0;
    virtual void strokeText(std::string_view text, double x, double y) = 0;
};

} // namespace GraphicsKit
