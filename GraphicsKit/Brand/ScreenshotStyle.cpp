#include "GraphicsKit/Brand/ScreenshotStyle.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

namespace {

const BrandColor nearBlack(0x1a, 0x1a, 0x1a, 1);
const BrandColor darkProbe(0x2a, 0x2a, 0x2a, 1);
const BrandColor darkInterface(0x1e, 0x1e, 0x1e, 1);

BrandColor outlineFor(const BrandColor& color) { return color.luminance() < 0.4 ? BrandColor::white : nearBlack; }

} // namespace

BrandColor ScreenshotStyle::strongColor(const BrandColors& c) {
    if (c.primary.contrastRatio(BrandColor::white) >= 3)
        return c.primary;
    if (c.secondary.contrastRatio(BrandColor::white) >= 3)
        return c.secondary;
    BrandColor working = c.accent;
    for (int i = 0; i < 10; ++i)
        if (working.contrastRatio(BrandColor::white) < 3)
            working = working.mixed(BrandColor::black, 0.2);
    return working;
}

BrandColor ScreenshotStyle::readable(const BrandColor& background, const BrandColor& preferred) {
    if (preferred.alpha >= 1 && preferred.contrastRatio(background) >= 4.5)
        return preferred;
    return nearBlack.contrastRatio(background) <= BrandColor::white.contrastRatio(background) ? BrandColor::white
                                                                                              : nearBlack;
}

ScreenshotStyle::Colors ScreenshotStyle::Colors::derived(const std::optional<AnnotationStyle::AlternateColors>& alt,
                                                         const Colors& main, const BrandKit& kit) {
    BrandColor a;
    if (alt && alt->color) {
        a = *alt->color;
    } else if (main.color.luminance() < 0.4) {
        std::optional<BrandColor> best;
        double bestRatio = 0;
        for (const auto& candidate : {kit.colors.accent, kit.colors.secondary, kit.colors.primary}) {
            const double ratio = candidate.contrastRatio(darkProbe);
            if (candidate.alpha >= 1 && ratio >= 3 && (!best || ratio > bestRatio)) {
                best = candidate;
                bestRatio = ratio;
            }
        }
        if (best) {
            a = *best;
        } else {
            a = main.color;
            for (int i = 0; i < 12; ++i)
                if (a.contrastRatio(darkProbe) < 3)
                    a = a.mixed(BrandColor::white, 0.25);
        }
    } else {
        a = strongColor(kit.colors);
    }
    Colors out;
    out.color = a;
    out.outline = alt && alt->outline ? *alt->outline : outlineFor(a);
    out.labelBackground = alt && alt->labelBackground ? *alt->labelBackground : a;
    out.labelText = alt && alt->labelText ? *alt->labelText : readable(out.labelBackground, main.labelText);
    out.labelBorder = alt ? alt->labelBorder : std::nullopt;
    out.badgeBackground = alt && alt->badgeBackground ? *alt->badgeBackground : out.labelBackground;
    if (alt && alt->badgeText)
        out.badgeText = *alt->badgeText;
    else if (!(alt && alt->badgeBackground))
        out.badgeText = out.labelText;
    else
        out.badgeText = readable(out.badgeBackground, out.labelText);
    out.highlightColor = alt && alt->highlightColor ? *alt->highlightColor : a;
    return out;
}

ScreenshotStyle::ScreenshotStyle(const BrandKit& kit) {
    const AnnotationStyle section = kit.annotations.value_or(AnnotationStyle{});
    color = section.color ? *section.color : strongColor(kit.colors);
    outline = section.outline ? *section.outline : outlineFor(color);
    outlineWidth = section.outlineWidth.value_or(2);
    labelBackground = section.labelBackground.value_or(color);
    labelText = section.labelText ? *section.labelText : readable(labelBackground, kit.colors.text);
    labelBorder = section.labelBorder;
    labelBorderWidth = section.labelBorderWidth.value_or(1.5);
    labelRadius = section.labelRadius.value_or(std::min(kit.corners.radius * 0.5, 10.0));
    labelShadow = section.labelShadow.value_or(true);
    badgeBackground = section.badgeBackground.value_or(labelBackground);
    if (section.badgeText)
        badgeText = *section.badgeText;
    else if (!section.badgeBackground)
        badgeText = labelText;
    else
        badgeText = readable(*section.badgeBackground, section.labelText.value_or(kit.colors.text));
    badgeShape = section.badgeShape.value_or("circle");
    badgeSize = section.badgeSize.value_or(32);
    font = section.font == std::optional<std::string>("title") ? FontRole::title : FontRole::body;
    fontWeight = section.fontWeight.value_or(600);
    fontSize = section.fontSize.value_or(18);
    lineWidth = section.lineWidth.value_or(3);
    arrowSize = section.arrowSize.value_or(16);
    arrowHead = section.arrowHead.value_or("swept");
    arrowGap = section.arrowGap.value_or(3);
    arrowRoute = section.arrowRoute.value_or("curved");
    arrowCornerRadius = section.arrowCornerRadius.value_or(16);
    arrowShadow = section.arrowShadow.value_or(true);
    legacyGeometry = false;
    padding = section.padding.value_or(8);
    badgePadding = section.badgePadding.value_or(padding / 2);
    boxRadius = section.boxRadius.value_or(labelRadius);
    highlightColor = section.highlightColor.value_or(color);
    highlightOpacity = section.highlightOpacity.value_or(0.2);
    const BrandColor dim = kit.colors.resolvedDim();
    dimColor = BrandColor(dim.red, dim.green, dim.blue, 1);
    dimOpacity = standardDimOpacity;
    alternateColors = Colors::derived(section.alternate, colors(), kit);
    isAlternate = false;
}

ScreenshotStyle::Colors ScreenshotStyle::colors() const {
    return {color, outline, labelBackground, labelText, labelBorder, badgeBackground, badgeText, highlightColor};
}

void ScreenshotStyle::setColors(const Colors& c) {
    color = c.color;
    outline = c.outline;
    labelBackground = c.labelBackground;
    labelText = c.labelText;
    labelBorder = c.labelBorder;
    badgeBackground = c.badgeBackground;
    badgeText = c.badgeText;
    highlightColor = c.highlightColor;
}

ScreenshotStyle ScreenshotStyle::usingAlternate() const {
    ScreenshotStyle copy = *this;
    copy.setColors(alternateColors);
    copy.isAlternate = true;
    return copy;
}

CanvasFont ScreenshotStyle::canvasFont(double size) const { return {font, fontWeight, size}; }

ScreenshotStyle ScreenshotStyle::sized(const ScreenshotLayout& layout) const {
    ScreenshotStyle copy = *this;
    if (layout.labelFontSize && std::isfinite(*layout.labelFontSize) && *layout.labelFontSize > 0)
        copy.fontSize = *layout.labelFontSize;
    return copy;
}

std::vector<std::string> ScreenshotStyle::warnings() const {
    std::vector<std::string> out;
    if (const double r = labelText.contrastRatio(labelBackground); r < 4.5)
        out.push_back("Screenshot label text on its background has a contrast ratio of " + formatContrastRatio(r) +
                      ":1; labels need 4.5:1 to stay readable.");
    if (const double r = badgeText.contrastRatio(badgeBackground); r < 4.5)
        out.push_back("Step numbers on their background have a contrast ratio of " + formatContrastRatio(r) +
                      ":1; they need 4.5:1.");
    if (outlineWidth == 0) {
        if (color.contrastRatio(BrandColor::white) < 3)
            out.push_back("Screenshot arrows are light and have no contrast outline: they will not show on light interfaces.");
        if (color.contrastRatio(darkInterface) < 3)
            out.push_back("Screenshot arrows are dark and have no contrast outline: they will not show on dark interfaces.");
    } else if (outlineWidth > 0 && outline.contrastRatio(color) < 2) {
        out.push_back("The screenshot contrast outline is too close to the arrow colour to set it apart.");
    }
    if (const double r = alternateColors.labelText.contrastRatio(alternateColors.labelBackground); r < 4.5)
        out.push_back("Screenshot label text in the alternate colours has a contrast ratio of " + formatContrastRatio(r) +
                      ":1; it needs 4.5:1.");
    return out;
}

JSONValue ScreenshotStyle::Colors::json() const {
    JSONObject o{{"color", color.css()}, {"outline", outline.css()}, {"labelBackground", labelBackground.css()},
                 {"labelText", labelText.css()}};
    setIf(o, "labelBorder", labelBorder);
    o.set("badgeBackground", JSONValue(badgeBackground.css()));
    o.set("badgeText", JSONValue(badgeText.css()));
    o.set("highlightColor", JSONValue(highlightColor.css()));
    return o;
}

ScreenshotStyle::Colors ScreenshotStyle::Colors::fromJSON(const JSONValue& json, KeyPath path) {
    const KitObject o(json, std::move(path));
    return {o.color("color"),           o.color("outline"),   o.color("labelBackground"), o.color("labelText"),
            o.optionalColor("labelBorder"), o.color("badgeBackground"), o.color("badgeText"),
            o.color("highlightColor")};
}

JSONValue ScreenshotStyle::json() const {
    JSONObject o{{"color", color.css()}, {"outline", outline.css()}, {"outlineWidth", outlineWidth},
                 {"labelBackground", labelBackground.css()}, {"labelText", labelText.css()}};
    setIf(o, "labelBorder", labelBorder);
    o.set("labelBorderWidth", JSONValue(labelBorderWidth));
    o.set("labelRadius", JSONValue(labelRadius));
    o.set("labelShadow", JSONValue(labelShadow));
    o.set("badgeBackground", JSONValue(badgeBackground.css()));
    o.set("badgeText", JSONValue(badgeText.css()));
    o.set("badgeShape", JSONValue(badgeShape));
    o.set("badgeSize", JSONValue(badgeSize));
    o.set("font", JSONValue(font == FontRole::title ? "title" : "body"));
    o.set("fontWeight", JSONValue::integer(fontWeight));
    o.set("fontSize", JSONValue(fontSize));
    o.set("lineWidth", JSONValue(lineWidth));
    o.set("arrowSize", JSONValue(arrowSize));
    o.set("arrowHead", JSONValue(arrowHead));
    o.set("arrowGap", JSONValue(arrowGap));
    o.set("arrowRoute", JSONValue(arrowRoute));
    o.set("arrowCornerRadius", JSONValue(arrowCornerRadius));
    o.set("arrowShadow", JSONValue(arrowShadow));
    o.set("legacyGeometry", JSONValue(legacyGeometry));
    o.set("padding", JSONValue(padding));
    o.set("badgePadding", JSONValue(badgePadding));
    o.set("boxRadius", JSONValue(boxRadius));
    o.set("highlightColor", JSONValue(highlightColor.css()));
    o.set("highlightOpacity", JSONValue(highlightOpacity));
    o.set("dimColor", JSONValue(dimColor.css()));
    o.set("dimOpacity", JSONValue(dimOpacity));
    o.set("alternateColors", alternateColors.json());
    o.set("isAlternate", JSONValue(isAlternate));
    return o;
}

ScreenshotStyle ScreenshotStyle::fromJSON(const JSONValue& json) {
    const KitObject o(json, {});
    // A flag is required: absent is a missing key, null a wrong kind.
    auto flag = [&o](const char* key) {
        o.required(key);
        return *o.optionalBool(key);
    };
    ScreenshotStyle s;
    s.color = o.color("color");
    s.outline = o.color("outline");
    s.outlineWidth = o.number("outlineWidth");
    s.labelBackground = o.color("labelBackground");
    s.labelText = o.color("labelText");
    s.labelBorder = o.optionalColor("labelBorder");
    s.labelBorderWidth = o.number("labelBorderWidth");
    s.labelRadius = o.number("labelRadius");
    s.labelShadow = flag("labelShadow");
    s.badgeBackground = o.color("badgeBackground");
    s.badgeText = o.color("badgeText");
    s.badgeShape = o.string("badgeShape");
    s.badgeSize = o.number("badgeSize");
    const std::string font = o.string("font");
    if (font != "title" && font != "body")
        throw KitReadingFault(KitReadingFault::Kind::refusedValue, o.pathOf("font"), "must be title or body.");
    s.font = font == "title" ? FontRole::title : FontRole::body;
    s.fontWeight = o.integer("fontWeight");
    s.fontSize = o.number("fontSize");
    s.lineWidth = o.number("lineWidth");
    s.arrowSize = o.number("arrowSize");
    s.arrowHead = o.string("arrowHead");
    s.arrowGap = o.number("arrowGap");
    s.arrowRoute = o.string("arrowRoute");
    s.arrowCornerRadius = o.number("arrowCornerRadius");
    s.arrowShadow = flag("arrowShadow");
    s.legacyGeometry = flag("legacyGeometry");
    s.padding = o.number("padding");
    s.badgePadding = o.number("badgePadding");
    s.boxRadius = o.number("boxRadius");
    s.highlightColor = o.color("highlightColor");
    s.highlightOpacity = o.number("highlightOpacity");
    s.dimColor = o.color("dimColor");
    s.dimOpacity = o.number("dimOpacity");
    s.alternateColors = Colors::fromJSON(o.required("alternateColors"), o.pathOf("alternateColors"));
    s.isAlternate = flag("isAlternate");
    return s;
}

} // namespace GraphicsKit
