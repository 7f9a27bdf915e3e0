#include "GraphicsKit/Canvas/CanvasStateMachine.h"

#include <cmath>

namespace GraphicsKit {

void CanvasStateMachine::popState() {
    if (stack.empty())
        return;
    state = std::move(stack.back());
    stack.pop_back();
}

void CanvasStateMachine::setGlobalAlpha(double value) {
    if (value >= 0 && value <= 1)
        state.globalAlpha = value;
}

void CanvasStateMachine::setLetterSpacing(double value) {
    if (std::isfinite(value) || takesAnyLetterSpacing())
        state.letterSpacing = value;
}

void CanvasStateMachine::setLineWidth(double value) {
    if (value > 0 && std::isfinite(value))
        state.lineWidth = value;
}

void CanvasStateMachine::setShadowBlur(double value) {
    if (value >= 0 && std::isfinite(value))
        state.shadowBlur = value;
}

void CanvasStateMachine::setShadowOffsetY(double value) {
    if (std::isfinite(value))
        state.shadowOffsetY = value;
}

} // namespace GraphicsKit
