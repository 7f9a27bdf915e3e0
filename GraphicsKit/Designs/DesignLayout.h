#pragma once
// A design's short description of one thumbnail layout (where the title sits, its size,
// boxes, card and heading, and the layers behind it), turned into a full thumbnail template
// for a kit with the baselines, heading position and title boxes worked out.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Thumbnail/ThumbnailTemplate.h"

#include <optional>
#include <string>
#include <vector>

namespace GraphicsKit {

struct DesignLayout {
    // Boxes behind the title lines; sizes are multiples of the title size.
    struct Boxes {
        BrandColor color;
        std::optional<BrandColor> alternate;
        double padding = 0;  // left of the text, and the right padding
        double top = 0;      // above the baseline
        double height = 0;
        double radius = 0;
        std::optional<BrandColor> outline;
        double outlineWidth = 0;
        std::optional<ThumbnailPoint> hardShadow;
        BrandColor shadowColor{0, 0, 0, 1};
    };

    std::vector<ThumbnailTemplate::Layer> layers;
    std::optional<ThumbnailRect> open;
    double x = 140;
    double maxWidth = 1300;
    double size = 230;
    std::optional<double> minimum;
    double leading = 1.08;  // baseline distance as a multiple of size
    ThumbnailTemplate::Title::Anchor anchor = ThumbnailTemplate::Title::Anchor::middle(810);
    std::int64_t maxLines = 3;
    bool centered = false;
    BrandColor color;
    std::optional<BrandColor> alternate;
    std::optional<TitleEffects> effects;
    bool uppercase = false;
    double rotation = 0;
    std::optional<Boxes> boxes;
    std::optional<ThumbnailTemplate::TitleCard> card;
    double headingSize = 58;
    BrandColor headingColor;
    double headingTracking = 140;
    std::optional<std::int64_t> headingWeight;
    double headingGap = 64;  // heading baseline above the first line's top
    std::optional<ThumbnailPoint> headingAt;
    std::optional<ThumbnailTemplate::HeadingPill> pill;
    std::optional<std::string> headingPrefix;
    std::optional<ThumbnailTemplate::Title::Lead> lead;

    DesignLayout(const BrandColor& color, const BrandColor& headingColor) : color(color), headingColor(headingColor) {}

    ThumbnailTemplate template_(const BrandKit& kit) const;
    // Adds the video picture in the rectangle magnified by factor inside the clip.
    void magnifier(const ThumbnailRect& rect, double factor, const ThumbnailPath& clip);
};

} // namespace GraphicsKit
