#include "GraphicsKit/Canvas/RecordingCanvas.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

RecordingCanvas::RecordingCanvas(double width, double height, std::shared_ptr<const TextMeasurer> measurer)
    : width_(width), height_(height), log_(std::make_shared<Log>()), measurer_(std::move(measurer)) {}

JSONValue RecordingCanvas::logged(const BrandColor& color) {
    return JSONValue::array({JSONValue(color.red), JSONValue(color.green), JSONValue(color.blue), color.alpha});
}

void RecordingCanvas::record(std::initializer_list<JSONValue> entry) { log_->entries.emplace_back(JSONValue::Array(entry)); }

void RecordingCanvas::save() {
    record({"save"});
    stack.push_back(state);
}

void RecordingCanvas::restore() {
    record({"restore"});
    popState();
}

void RecordingCanvas::translate(double x, double y) { record({"translate", x, y}); }
void RecordingCanvas::scale(double x, double y) { record({"scale", x, y}); }
void RecordingCanvas::rotate(double angle) { record({"rotate", angle}); }

void RecordingCanvas::setGlobalAlpha(double value) {
    record({"globalAlpha", value});
    CanvasStateMachine::setGlobalAlpha(value);
}

void RecordingCanvas::setGlobalCompositeOperation(CompositeOperation value) {
    record({"globalCompositeOperation", word(value)});
    CanvasStateMachine::setGlobalCompositeOperation(value);
}

void RecordingCanvas::setFillStyle(FillStyle value) {
    if (const auto* color = std::get_if<BrandColor>(&value))
        record({"fillStyle", logged(*color)});
    else
        record({"fillStyle", JSONValue::object({{"gradient", std::get<1>(value)->logID}})});
    CanvasStateMachine::setFillStyle(std::move(value));
}

void RecordingCanvas::setFont(const CanvasFont& value) {
    record({"font", value.weight, value.size});
    CanvasStateMachine::setFont(value);
}

void RecordingCanvas::setLetterSpacing(double value) {
    record({"letterSpacing", value});
    CanvasStateMachine::setLetterSpacing(value);
}

void RecordingCanvas::setTextAlign(TextAlign value) {
    record({"textAlign", word(value)});
    CanvasStateMachine::setTextAlign(value);
}

void RecordingCanvas::setTextBaseline(TextBaseline value) {
    record({"textBaseline", word(value)});
    CanvasStateMachine::setTextBaseline(value);
}

void RecordingCanvas::setFilter(const CanvasFilter& value) {
    if (value.blur)
        record({"filter", JSONValue::object({{"blur", *value.blur}})});
    else
        record({"filter", "none"});
    CanvasStateMachine::setFilter(value);
}

void RecordingCanvas::setStrokeStyle(const BrandColor& value) {
    record({"strokeStyle", logged(value)});
    CanvasStateMachine::setStrokeStyle(value);
}

void RecordingCanvas::setLineWidth(double value) {
    record({"lineWidth", value});
    CanvasStateMachine::setLineWidth(value);
}

void RecordingCanvas::setImageSmoothingEnabled(bool value) {
    record({"imageSmoothingEnabled", value});
    CanvasStateMachine::setImageSmoothingEnabled(value);
}

void RecordingCanvas::setImageSmoothingQuality(ImageSmoothingQuality value) {
    record({"imageSmoothingQuality", word(value)});
    CanvasStateMachine::setImageSmoothingQuality(value);
}

void RecordingCanvas::setLineCap(LineCap value) {
    record({"lineCap", word(value)});
    CanvasStateMachine::setLineCap(value);
}

void RecordingCanvas::setLineJoin(LineJoin value) {
    record({"lineJoin", word(value)});
    CanvasStateMachine::setLineJoin(value);
}

void RecordingCanvas::setShadowColor(const BrandColor& value) {
    record({"shadowColor", logged(value)});
    CanvasStateMachine::setShadowColor(value);
}

void RecordingCanvas::setShadowBlur(double value) {
    record({"shadowBlur", value});
    CanvasStateMachine::setShadowBlur(value);
}

void RecordingCanvas::setShadowOffsetY(double value) {
    record({"shadowOffsetY", value});
    CanvasStateMachine::setShadowOffsetY(value);
}

void RecordingCanvas::beginPath() { record({"beginPath"}); }
void RecordingCanvas::rect(double x, double y, double w, double h) { record({"rect", x, y, w, h}); }
void RecordingCanvas::roundRect(double x, double y, double w, double h, double radius) {
    record({"roundRect", x, y, w, h, radius});
}
void RecordingCanvas::moveTo(double x, double y) { record({"moveTo", x, y}); }
void RecordingCanvas::lineTo(double x, double y) { record({"lineTo", x, y}); }
void RecordingCanvas::closePath() { record({"closePath"}); }
void RecordingCanvas::clip() { record({"clip"}); }
void RecordingCanvas::fill() { record({"fill"}); }
void RecordingCanvas::fill(std::string_view svgPath) { record({"fillPath", svgPath}); }
void RecordingCanvas::stroke() { record({"stroke"}); }
void RecordingCanvas::fillRect(double x, double y, double w, double h) { record({"fillRect", x, y, w, h}); }
void RecordingCanvas::strokeRect(double x, double y, double w, double h) { record({"strokeRect", x, y, w, h}); }
void RecordingCanvas::fillText(std::string_view text, double x, double y) { record({"fillText", text, x, y}); }
void RecordingCanvas::strokeText(std::string_view text, double x, double y) { record({"strokeText", text, x, y}); }

double RecordingCanvas::measureText(std::string_view text) {
    const double width = measurer_ ? measurer_->width(text, state.font, state.letterSpacing) : 0;
    record({"measureText", text, width});
    return width;
}

void RecordingCanvas::drawImage(const CanvasImage& image, double x, double y, double w, double h) {
    record({"drawImage", image.name(), x, y, w, h});
}

void RecordingCanvas::drawImage(const CanvasImage& image, const Rect& source, double x, double y, double w,
                                double h) {
    record({"drawImageSource", image.name(), std::min(source.x, source.x + source.width),
            std::min(source.y, source.y + source.height), std::fabs(source.width), std::fabs(source.height), x, y,
            w, h});
}

std::shared_ptr<CanvasGradient> RecordingCanvas::registered(std::shared_ptr<CanvasGradient> gradient) {
    gradient->logID = ++gradientCount_;
    const std::int64_t id = gradient->logID;
    std::weak_ptr<Log> log = log_;
    gradient->onAddStop = [log, id](double offset, const BrandColor& color) {
        if (const auto entries = log.lock())
            entries->entries.emplace_back(JSONValue::Array{"addColorStop", id, offset, logged(color)});
    };
    return gradient;
}

std::shared_ptr<CanvasGradient> RecordingCanvas::createLinearGradient(double x0, double y0, double x1, double y1) {
    auto gradient = registered(std::make_shared<CanvasGradient>(CanvasGradient::Linear{x0, y0, x1, y1}));
    record({"createLinearGradient", gradient->logID, x0, y0, x1, y1});
    return gradient;
}

std::shared_ptr<CanvasGradient> RecordingCanvas::createRadialGradient(double x0, double y0, double r0, double x1,
                                                                      double y1, double r1) {
    auto gradient = registered(std::make_shared<CanvasGradient>(CanvasGradient::Radial{x0, y0, r0, x1, y1, r1}));
    record({"createRadialGradient", gradient->logID, x0, y0, r0, x1, y1, r1});
    return gradient;
}

void RecordingCanvas::ellipse(double x, double y, double rx, double ry, double rotation, double start, double end) {
    record({"ellipse", x, y, rx, ry, rotation, start, end});
}

void RecordingCanvas::bezierCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    record({"bezierCurveTo", c1x, c1y, c2x, c2y, x, y});
}

void RecordingCanvas::beginLayer() {
    record({"beginLayer"});
    stack.push_back(state);
}

void RecordingCanvas::endLayer() {
    record({"endLayer"});
    popState();
}

} // namespace GraphicsKit
