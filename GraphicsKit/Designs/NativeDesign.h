#pragma once
// The interface of a native design: a brand look that paints the brand canvas, the built-in
// graphics and its thumbnail artwork through a painter, and describes its thumbnail layouts.
// Geometry is in design pixels of the 2880 × 1620 frame, times in seconds.
#include "GraphicsKit/Canvas/CoreTextMeasurer.h"
#include "GraphicsKit/Designs/DesignPainter.h"
#include "GraphicsKit/Thumbnail/ThumbnailTemplate.h"

#include <optional>
#include <string>
#include <string_view>

namespace GraphicsKit {

// The rectangle a lower third occupies and its title as laid out there.
struct DesignBox {
    double x = 0, y = 0, width = 0, height = 0;
    ThumbnailLayout title;
    bool operator==(const DesignBox&) const = default;
};

class NativeDesign {
public:
    virtual ~NativeDesign() = default;

    virtual const BrandKit& kit() const = 0;
    virtual const BrandImages& images() const = 0;
    // The whole design frame: the brand canvas at time t.
    virtual void backdrop(DesignPainter& painter, double t) const = 0;
    virtual void card(DesignPainter& painter, const Graphic& graphic, double t, double duration) const = 0;
    virtual void chapter(DesignPainter& painter, const Graphic& graphic, double t, double duration) const = 0;
    // Measures, without painting, where a lower third goes and how its title is laid out.
    virtual DesignBox lowerThirdBox(const Graphic& graphic, DesignPainter& painter) const = 0;
    virtual void lowerThird(DesignPainter& painter, const Graphic& graphic, double t, double duration) const = 0;
    virtual void list(DesignPainter& painter, const Graphic& graphic, double t, double duration) const = 0;
    // The layered template of one of the design's thumbnail layouts.
    virtual ThumbnailTemplate thumbnail(const std::string& layout) const = 0;
    // Paints the named artwork in frame coordinates; an unknown name paints nothing.
    virtual void art(const std::string& name, DesignPainter& painter) const = 0;
};

namespace NativeDesigns {

// A full-frame artwork layer of the design's named artwork ("design:" + name).
ThumbnailTemplate::Layer artLayer(const std::string& name, double opacity);
// The video picture in a rectangle (standardised) with a corner radius.
ThumbnailTemplate::Layer frameLayer(const ThumbnailRect& rect, double radius);
// The artwork a layer's file names ("design:" + name), painted by the design for the
// rectangle of the frame it covers, in the kit's fonts. Nothing when the rectangle cannot
// be a picture.
std::optional<CanvasImage> art(const NativeDesign& design, std::string_view file, const ThumbnailRect& rect,
                               std::shared_ptr<const CoreTextMeasurer> fonts);

} // namespace NativeDesigns

} // namespace GraphicsKit
