#pragma once
// The fully resolved look of screenshot and video annotations that a brand kit gives:
// every gap of the kit's annotations section filled from its colours, corner radius and
// fixed defaults, readable text colours chosen by contrast, and a derived alternate
// colour set for pictures on which the main colours would not stand out.
#include "GraphicsKit/Annotations/ScreenshotLayout.h"
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Canvas/CanvasFont.h"

#include <optional>
#include <string>
#include <vector>

namespace GraphicsKit {

struct ScreenshotStyle {
    struct Colors {
        BrandColor color;
        BrandColor outline;
        BrandColor labelBackground;
        BrandColor labelText;
        std::optional<BrandColor> labelBorder;
        BrandColor badgeBackground;
        BrandColor badgeText;
        BrandColor highlightColor;

        static Colors derived(const std::optional<AnnotationStyle::AlternateColors>& alternate, const Colors& main,
                              const BrandKit& kit);
        JSONValue json() const;
        static Colors fromJSON(const JSONValue& json, KeyPath path = {});
        bool operator==(const Colors&) const = default;
    };

    BrandColor color;
    BrandColor outline;
    double outlineWidth = 2;
    BrandColor labelBackground;
    BrandColor labelText;
    std::optional<BrandColor> labelBorder;
    double labelBorderWidth = 1.5;
    double labelRadius = 0;
    bool labelShadow = true;
    BrandColor badgeBackground;
    BrandColor badgeText;
    std::string badgeShape = "circle";
    double badgeSize = 32;
    FontRole font = FontRole::body;
    std::int64_t fontWeight = 600;
    double fontSize = 18;
    double lineWidth = 3;
    double arrowSize = 16;
    std::string arrowHead = "swept";
    double arrowGap = 3;
    std::string arrowRoute = "curved";
    double arrowCornerRadius = 16;
    bool arrowShadow = true;
    bool legacyGeometry = false;
    double padding = 8;
    double badgePadding = 4;
    double boxRadius = 0;
    BrandColor highlightColor;
    double highlightOpacity = 0.2;
    BrandColor dimColor;
    double dimOpacity = ScreenshotStyle::standardDimOpacity;
    Colors alternateColors;
    bool isAlternate = false;

    static constexpr double standardDimOpacity = 0.55;

    explicit ScreenshotStyle(const BrandKit& kit);

    Colors colors() const;
    void setColors(const Colors& colors);
    ScreenshotStyle usingAlternate() const;
    CanvasFont canvasFont(double size) const;
    ScreenshotStyle sized(const ScreenshotLayout& layout) const;
    std::vector<std::string> warnings() const;

    // The fixed reference style made from the Fernhale kit.
    static const ScreenshotStyle& legacy();
    // A kit colour that stands out on white.
    static BrandColor strongColor(const BrandColors& colors);
    // The preferred text colour when opaque and at least 4.5:1 on the background, else
    // white or #1a1a1a, whichever contrasts more (white on a tie).
    static BrandColor readable(const BrandColor& background, const BrandColor& preferred);

    // The JSON form: every field under its name, labelBorder left out when absent. The
    // reader requires every other key and throws KitReadingFault.
    JSONValue json() const;
    static ScreenshotStyle fromJSON(const JSONValue& json);
    bool operator==(const ScreenshotStyle&) const = default;
    std::size_t hash() const { return kitJSONHash(json()); }

private:
    ScreenshotStyle() = default;
};

// A contrast ratio with one decimal ("%.1f" in the C locale).
std::string formatContrastRatio(double value);

} // namespace GraphicsKit
