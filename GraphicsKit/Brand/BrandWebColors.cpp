#include "GraphicsKit/Brand/BrandWebColors.h"

#include "GraphicsKit/Brand/ScreenshotStyle.h"

#include <vector>

namespace GraphicsKit {

const BrandColor BrandWebColors::darkPage(20, 21, 23, 1);

BrandWebColors::BrandWebColors(const BrandKit& kit) {
    const auto& c = kit.colors;
    std::vector<BrandColor> candidates;
    if (kit.annotations) {
        if (kit.annotations->color)
            candidates.push_back(*kit.annotations->color);
        if (kit.annotations->alternate && kit.annotations->alternate->color)
            candidates.push_back(*kit.annotations->alternate->color);
    }
    if (candidates.empty()) {
        mark = ScreenshotStyle::strongColor(c);
    } else {
        mark = candidates.front();
        for (const auto& candidate : candidates)
            if (candidate.contrastRatio(BrandColor::white) >= 3) {
                mark = candidate;
                break;
            }
    }
    markText = ScreenshotStyle::readable(mark, c.text);
    bool found = false;
    for (const auto& candidate : {c.accent, c.secondary, c.primary})
        if (candidate.alpha >= 1 && candidate.contrastRatio(darkPage) >= 3) {
            markOnDark = candidate;
            found = true;
            break;
        }
    if (!found) {
        markOnDark = c.accent;
        for (int i = 0; i < 10; ++i)
            if (markOnDark.contrastRatio(darkPage) < 3)
                markOnDark = markOnDark.mixed(BrandColor::white, 0.2);
    }
    markTextOnDark = ScreenshotStyle::readable(markOnDark, c.text);
    header = c.primary.alpha >= 1 ? c.primary : mark;
    headerText = ScreenshotStyle::readable(header, c.text);
}

} // namespace GraphicsKit
