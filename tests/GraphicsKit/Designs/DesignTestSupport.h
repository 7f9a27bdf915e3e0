#pragma once
// Painters over a recording canvas or a bitmap for the design painter's tests.
#include "../BuiltIn/RendererTestSupport.h"
#include "../Canvas/CanvasTestSupport.h"
#include "GraphicsKit/Designs/DesignPainter.h"

#include <functional>
#include <memory>

namespace DesignTests {

using namespace RendererTests;

// A recording canvas of the design frame's size and a painter on it with the test kit.
struct Recorded {
    GraphicsKit::RecordingCanvas canvas{2880, 1620, measurer()};
    GraphicsKit::DesignPainter painter{canvas, plainKit(), GraphicsKit::BrandImages{}};
    const std::vector<JSONValue>& log() const { return canvas.log(); }
};

// A bitmap canvas scaled so that the design frame fills it.
inline std::unique_ptr<GraphicsKit::CoreGraphicsCanvas> bitmap(int width, int height) {
    auto canvas = std::make_unique<GraphicsKit::CoreGraphicsCanvas>(width, height);
    canvas->scale(width / 2880.0, height / 1620.0);
    return canvas;
}

} // namespace DesignTests
