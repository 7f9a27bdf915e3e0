#pragma once
// Text set with Pango and HarfBuzz: one line of text in a canvas font, its advance width,
// ascent and descent. The bitmap canvas draws exactly the lines this measures, so laid-out
// and drawn text agree. Hinting is off and metrics are unrounded. Until a canvas is given
// a kit's own fonts, both roles are set in the system font.
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <memory>

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace GraphicsKit {

class CoreTextMeasurer : public TextMeasurer {
public:
    CoreTextMeasurer();
    ~CoreTextMeasurer() override;
    CoreTextMeasurer(const CoreTextMeasurer&) = delete;
    CoreTextMeasurer& operator=(const CoreTextMeasurer&) = delete;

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
    PangoFontMap* fontMap_;
    PangoContext* context_;
};

} // namespace GraphicsKit
