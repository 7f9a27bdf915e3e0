#include "GraphicsKit/Designs/DesignLayout.h"

#include "GraphicsKit/Designs/NativeDesign.h"

#include <cmath>

namespace GraphicsKit {

ThumbnailTemplate DesignLayout::template_(const BrandKit& kit) const {
    using Anchor = ThumbnailTemplate::Title::Anchor;
    const double s = size, L = leading;
    double b1 = 0;
    switch (anchor.kind) {
    case Anchor::Kind::top: b1 = anchor.y + 0.72 * s; break;
    case Anchor::Kind::middle: b1 = anchor.y + 0.36 * s - 0.5 * s * L; break;
    case Anchor::Kind::bottom: b1 = anchor.y - s * L; break;
    }
    ThumbnailTemplate result;
    result.width = 2880;
    result.height = 1620;
    result.layers = layers;
    result.card = card;
    result.openArea = open;

    auto& title = result.title;
    title.weight = kit.fonts.title.weight;
    title.fontSize = s;
    title.horizontalScale = 1;
    title.color = color;
    title.x = x;
    title.baselines = {b1, b1 + s * L};
    title.singleLineBaseline = b1;
    title.maxWidth = maxWidth;
    title.maxLines = maxLines;
    title.minFontSize = minimum ? *minimum : std::round(s * 0.5);
    title.thirdLineRise = 0;
    title.uppercase = uppercase;
    title.effects = effects;
    title.centered = centered;
    title.rotation = rotation;
    title.alternateColor = alternate;
    title.keepWords = true;
    title.lead = lead;
    title.anchor = anchor;

    auto& heading = result.heading;
    heading.weight = headingWeight ? *headingWeight : kit.fonts.body.weight;
    heading.fontSize = headingSize;
    heading.horizontalScale = 1;
    heading.color = headingColor;
    if (headingAt) {
        heading.x = headingAt->x;
        heading.baseline = heading.singleLineBaseline = headingAt->y;
        heading.gap.reset();
    } else {
        heading.x = x;
        heading.baseline = heading.singleLineBaseline = b1 - 0.72 * s - headingGap;
        heading.gap = headingGap;
    }
    heading.tracking = headingTracking;
    heading.maxWidth = maxWidth;
    heading.minFontSize = 32;
    heading.centered = centered;
    heading.prefix = headingPrefix;
    heading.pill = pill;

    const double P = boxes ? boxes->padding : 0;
    const double T = boxes ? boxes->top : 1;
    const double H = boxes ? boxes->height : 1.2;
    const BrandColor clear = kit.colors.primary.withAlpha(0);
    auto& box = result.titleBox;
    box.color = boxes ? boxes->color : clear;
    box.x = x - P;
    box.y = {b1 - s * T, b1 + s * L - s * T};
    box.height = s * H;
    box.paddingRight = P;
    box.strokeColor = clear;
    box.strokeWidth = 0;
    box.singleLineX = x - P;
    box.singleLineY = b1 - s * T;
    box.singleLineHeight = s * H;
    if (boxes) {
        box.radius = boxes->radius;
        box.outline = boxes->outline;
        box.outlineWidth = boxes->outlineWidth;
        box.hardShadow = boxes->hardShadow;
        box.shadowColor = boxes->shadowColor;
        box.alternateColor = boxes->alternate;
    } else {
        box.radius = 0;
        box.outline.reset();
        box.outlineWidth = 0;
        box.hardShadow.reset();
        box.shadowColor = BrandColor(0, 0, 0, 1);
        box.alternateColor.reset();
    }
    return result;
}

void DesignLayout::magnifier(const ThumbnailRect& rect, double factor, const ThumbnailPath& clip) {
    ThumbnailTemplate::Layer layer = NativeDesigns::frameLayer(rect, 0);
    layer.name = "picture, magnified";
    layer.clip = clip;
    layer.magnify = factor;
    layers.push_back(std::move(layer));
}

} // namespace GraphicsKit
