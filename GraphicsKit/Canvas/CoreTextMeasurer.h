#pragma once
// Text set with Pango and HarfBuzz: one line of text in a canvas font, its advance width,
// ascent and descent. The bitmap canvas draws exactly the lines this measures, so laid-out
// and drawn text agree. Hinting is off and glyph positions unrounded. Any thread may
// measure.
#include "GraphicsKit/Canvas/BrandFontSet.h"
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <memory>

typedef struct _PangoLayout PangoLayout;

namespace GraphicsKit {

class CoreTextMeasurer : public TextMeasurer {
public:
    // Without fonts, the system font's.
    explicit CoreTextMeasurer(std::shared_ptr<const BrandFontSet> fonts = nullptr);

    const BrandFontSet& fonts() const { return *fonts_; }

    double width(std::string_view text, const CanvasFont& font, double letterSpacing) const override;

    struct Line {
        std::shared_ptr<PangoLayout> layout;
        double width = 0;
        // Above and below the baseline, both positive.
        double ascent = 0;
        double descent = 0;
    };
    // The line of a text; every character's advance grows by the letter spacing.
    Line line(std::string_view text, const CanvasFont& font, double letterSpacing) const;

private:
    std::shared_ptr<const BrandFontSet> fonts_;
};

} // namespace GraphicsKit
