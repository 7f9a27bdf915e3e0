#pragma once
// The six colours of a published web page made from a brand kit: the mark on light and
// on dark parts, the header, and a readable text colour on each.
#include "GraphicsKit/Brand/BrandKit.h"

namespace GraphicsKit {

struct BrandWebColors {
    BrandColor mark;
    BrandColor markText;
    BrandColor markOnDark;
    BrandColor markTextOnDark;
    BrandColor header;
    BrandColor headerText;

    static const BrandColor darkPage;  // #141517

    explicit BrandWebColors(const BrandKit& kit);
    bool headerIsDark() const { return header.luminance() < 0.4; }
    bool operator==(const BrandWebColors&) const = default;
};

} // namespace GraphicsKit
