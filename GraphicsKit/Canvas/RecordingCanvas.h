#pragma once
// A canvas that paints nothing: every operation and property write is appended to a call
// log as one JSON array (the entry name, then the arguments), and the drawing state is
// kept as a drawing canvas keeps it. Text is measured by the measurer it is given.
#include "DodedaZid/JSON/JSONValue.h"
#include "GraphicsKit/Canvas/CanvasStateMachine.h"

#include <memory>
#include <vector>

namespace GraphicsKit {

using JSONValue = DodedaZid::JSONValue;

class RecordingCanvas : public CanvasStateMachine {
public:
    RecordingCanvas(double width, double height, std::shared_ptr<const TextMeasurer> measurer);

    const std::vector<JSONValue>& log() const { return log_->entries; }
    std::int64_t gradientCount() const { return gradientCount_; }

    double width() const override { return width_; }
    double height() const override { return height_; }
    void save() override;
    void restore() override;
    void translate(double x, double y) override;
    void scale(double x, double y) override;
    void rotate(double angle) override;
    void setGlobalAlpha(double value) override;
    void setGlobalCompositeOperation(CompositeOperation value) override;
    void setFillStyle(FillStyle value) override;
    void setFont(const CanvasFont& value) override;
    void setLetterSpacing(double value) override;
    void setTextAlign(TextAlign value) override;
    void setTextBaseline(TextBaseline value) override;
    void setFilter(const CanvasFilter& value) override;
    void setStrokeStyle(const BrandColor& value) override;
    void setLineWidth(double value) override;
    void setImageSmoothingEnabled(bool value) override;
    void setImageSmoothingQuality(ImageSmoothingQuality value) override;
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
    void setLineCap(LineCap value) override;
    void setLineJoin(LineJoin value) override;
    void setShadowColor(const BrandColor& value) override;
    void setShadowBlur(double value) override;
    void setShadowOffsetY(double value) override;
    void stroke() override;
    void ellipse(double x, double y, double radiusX, double radiusY, double rotation, double startAngle,
                 double endAngle) override;
    void drawImage(const CanvasImage& image, const Rect& source, double x, double y, double width,
                   double height) override;
    void bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override;
    void beginLayer() override;
    void endLayer() override;
    void strokeText(std::string_view text, double x, double y) override;

    // A colour as the log writes it: red, green, blue (0–255) and alpha as stored.
    static JSONValue logged(const BrandColor& color);

protected:
    bool takesAnyLetterSpacing() const override { return true; }

private:
    // Shared with the gradients' callbacks, which hold it weakly.
    struct Log {
        std::vector<JSONValue> entries;
    };

    void record(std::initializer_list<JSONValue> entry);
    std::shared_ptr<CanvasGradient> registered(std::shared_ptr<CanvasGradient> gradient);

    double width_;
    double height_;
    std::shared_ptr<Log> log_;
    std::shared_ptr<const TextMeasurer> measurer_;
    std::int64_t gradientCount_ = 0;
};

} // namespace GraphicsKit
