#pragma once
// The annotations section of brand.json: the choices a kit makes for the look of
// annotations on screenshots and video frames, every member optional and held exactly as
// written. problems() lists what is out of range; the resolved look is ScreenshotStyle.
#include "GraphicsKit/Brand/BrandKitSections.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GraphicsKit {

struct AnnotationStyle {
    // The colour set for pictures on which the main colours do not show.
    struct AlternateColors {
        std::optional<BrandColor> color;
        std::optional<BrandColor> outline;
        std::optional<BrandColor> labelBackground;
        std::optional<BrandColor> labelText;
        std::optional<BrandColor> labelBorder;
        std::optional<BrandColor> badgeBackground;
        std::optional<BrandColor> badgeText;
        std::optional<BrandColor> highlightColor;
        GRAPHICSKIT_KIT_VALUE(AlternateColors)
    };

    std::optional<BrandColor> color;
    std::optional<BrandColor> outline;
    std::optional<double> outlineWidth;
    std::optional<BrandColor> labelBackground;
    std::optional<BrandColor> labelText;
    std::optional<BrandColor> labelBorder;
    std::optional<double> labelBorderWidth;
    std::optional<double> labelRadius;
    std::optional<bool> labelShadow;
    std::optional<BrandColor> badgeBackground;
    std::optional<BrandColor> badgeText;
    std::optional<std::string> badgeShape;
    std::optional<double> badgeSize;
    std::optional<std::string> font;
    std::optional<std::int64_t> fontWeight;
    std::optional<double> fontSize;
    std::optional<double> lineWidth;
    std::optional<double> arrowSize;
    std::optional<std::string> arrowHead;
    std::optional<double> arrowGap;
    std::optional<std::string> arrowRoute;
    std::optional<double> arrowCornerRadius;
    std::optional<bool> arrowShadow;
    std::optional<double> padding;
    std::optional<double> badgePadding;
    std::optional<double> boxRadius;
    std::optional<BrandColor> highlightColor;
    std::optional<double> highlightOpacity;
    std::optional<std::string> motion;
    std::optional<AlternateColors> alternate;

    static const std::vector<std::string>& badgeShapes();  // circle, square
    static const std::vector<std::string>& arrowHeads();   // swept, filled, open
    static const std::vector<std::string>& arrowRoutes();  // curved, straight
    static const std::vector<std::string>& fontRoles();    // body, title
    static const std::vector<std::string>& motions();      // draw, fade, none

    // The messages of the out-of-range members, in rule order.
    std::vector<std::string> problems() const;
    GRAPHICSKIT_KIT_VALUE(AnnotationStyle)
};

} // namespace GraphicsKit
