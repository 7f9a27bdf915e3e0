#pragma once
// The drawing state of a canvas with HTML-canvas defaults and its stack of saved states,
// the base of the bitmap and the recording canvases. It answers every property read and
// applies the rules by which a written value is taken.
#include "GraphicsKit/Canvas/Canvas2D.h"

#include <vector>

namespace GraphicsKit {

class CanvasStateMachine : public Canvas2D {
public:
    struct State {
        double globalAlpha = 1;
        CompositeOperation composite = CompositeOperation::sourceOver;
        FillStyle fillStyle = BrandColor(0, 0, 0, 1);
        CanvasFont font = CanvasFont::canvasDefault();
        double letterSpacing = 0;
        TextAlign textAlign = TextAlign::start;
        TextBaseline textBaseline = TextBaseline::alphabetic;
        CanvasFilter filter;
        BrandColor strokeStyle = BrandColor(0, 0, 0, 1);
        double lineWidth = 1;
        bool imageSmoothingEnabled = true;
        ImageSmoothingQuality imageSmoothingQuality = ImageSmoothingQuality::low;
        LineCap lineCap = LineCap::butt;
        LineJoin lineJoin = LineJoin::miter;
        BrandColor shadowColor = BrandColor(0, 0, 0, 0);
        double shadowBlur = 0;
        double shadowOffsetY = 0;
        // A clip was set since the state was last saved.
        bool clipped = false;
    };

    State state;
    std::vector<State> stack;

    // The last saved state becomes the current one; nothing happens with none saved.
    void popState();

    double globalAlpha() const override { return state.globalAlpha; }
    void setGlobalAlpha(double value) override;
    CompositeOperation globalCompositeOperation() const override { return state.composite; }
    void setGlobalCompositeOperation(CompositeOperation value) override { state.composite = value; }
    FillStyle fillStyle() const override { return state.fillStyle; }
    void setFillStyle(FillStyle value) override { state.fillStyle = std::move(value); }
    CanvasFont font() const override { return state.font; }
    void setFont(const CanvasFont& value) override { state.font = value; }
    double letterSpacing() const override { return state.letterSpacing; }
    void setLetterSpacing(double value) override;
    TextAlign textAlign() const override { return state.textAlign; }
    void setTextAlign(TextAlign value) override { state.textAlign = value; }
    TextBaseline textBaseline() const override { return state.textBaseline; }
    void setTextBaseline(TextBaseline value) override { state.textBaseline = value; }
    CanvasFilter filter() const override { return state.filter; }
    void setFilter(const CanvasFilter& value) override { state.filter = value; }
    BrandColor strokeStyle() const override { return state.strokeStyle; }
    void setStrokeStyle(const BrandColor& value) override { state.strokeStyle = value; }
    double lineWidth() const override { return state.lineWidth; }
    void setLineWidth(double value) override;
    bool imageSmoothingEnabled() const override { return state.imageSmoothingEnabled; }
    void setImageSmoothingEnabled(bool value) override { state.imageSmoothingEnabled = value; }
    ImageSmoothingQuality imageSmoothingQuality() const override { return state.imageSmoothingQuality; }
    void setImageSmoothingQuality(ImageSmoothingQuality value) override { state.imageSmoothingQuality = value; }
    LineCap lineCap() const override { return state.lineCap; }
    void setLineCap(LineCap value) override { state.lineCap = value; }
    LineJoin lineJoin() const override { return state.lineJoin; }
    void setLineJoin(LineJoin value) override { state.lineJoin = value; }
    BrandColor shadowColor() const override { return state.shadowColor; }
    void setShadowColor(const BrandColor& value) override { state.shadowColor = value; }
    double shadowBlur() const override { return state.shadowBlur; }
    void setShadowBlur(double value) override;
    double shadowOffsetY() const override { return state.shadowOffsetY; }
    void setShadowOffsetY(double value) override;

protected:
    // Whether a letter spacing that is not finite is taken (only the recording canvas).
    virtual bool takesAnyLetterSpacing() const { return false; }
};

} // namespace GraphicsKit
