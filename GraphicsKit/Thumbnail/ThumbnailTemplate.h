#pragma once
// A layered thumbnail template: the layers over and under the video picture, the title and
// heading typography, the boxes behind the title lines and an optional card. Plain values,
// changed freely after construction; equal when all their members are.
#include "GraphicsKit/Brand/BrandKitSections.h"
#include "GraphicsKit/Canvas/CanvasValues.h"
#include "GraphicsKit/Thumbnail/TitleEffects.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace GraphicsKit {

struct ThumbnailPoint {
    double x = 0, y = 0;
    bool operator==(const ThumbnailPoint&) const = default;
};

struct ThumbnailRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ThumbnailRect&) const = default;
    // The same rectangle with a width and height that are not negative.
    ThumbnailRect standardized() const;
};

// A vector outline of move, line, cubic curve and close elements.
struct ThumbnailPath {
    struct Move { ThumbnailPoint to; bool operator==(const Move&) const = default; };
    struct Line { ThumbnailPoint to; bool operator==(const Line&) const = default; };
    struct Curve {
        ThumbnailPoint control1, control2, to;
        bool operator==(const Curve&) const = default;
    };
    struct Close { bool operator==(const Close&) const = default; };
    using Element = std::variant<Move, Line, Curve, Close>;
    std::vector<Element> elements;
    bool operator==(const ThumbnailPath&) const = default;
};

struct ThumbnailTemplate {
    using Stops = std::vector<BrandGradient::Stop>;
    struct Shape {
        struct Gradient {
            double angle = 0;
            Stops stops;
            bool operator==(const Gradient&) const = default;
        };
        struct Radial {
            double angle = 0;
            Stops stops;
            ThumbnailPoint centre;
            double radius = 0;
            bool operator==(const Radial&) const = default;
        };
        using Fill = std::variant<BrandColor, Gradient, Radial>;
        std::vector<ThumbnailPoint> points;
        Fill fill;
        bool operator==(const Shape&) const = default;
    };

    struct Layer {
        std::string name;
        double x = 0, y = 0, width = 0, height = 0;
        CompositeOperation blend = CompositeOperation::sourceOver;
        double opacity = 1;
        bool visible = true;
        std::optional<std::string> file;
        std::string role = "artwork";
        std::optional<Shape> shape;
        std::optional<double> cornerRadius;
        std::optional<ThumbnailPath> clip;
        std::optional<double> rotation;
        std::optional<double> blur;
        std::optional<double> magnify;
        bool operator==(const Layer&) const = default;

        // The full-frame video picture layer, named "picture".
        static Layer frame(double width, double height);
    };

    struct Title {
        struct Lead {
            std::string text;
            BrandColor color;
            double gap = 0;
            bool operator==(const Lead&) const = default;
        };
        struct Anchor {
            enum class Kind { top, middle, bottom };
            Kind kind = Kind::middle;
            double y = 0;
            static Anchor top(double y) { return {Kind::top, y}; }
            static Anchor middle(double y) { return {Kind::middle, y}; }
            static Anchor bottom(double y) { return {Kind::bottom, y}; }
            bool operator==(const Anchor&) const = default;
        };
        std::int64_t weight = 400;
        double fontSize = 0;
        double horizontalScale = 1;
        BrandColor color;
        double x = 0;
        std::vector<double> baselines;
        double singleLineBaseline = 0;
        double maxWidth = 1510;
        std::int64_t maxLines = 3;
        double minFontSize = 132;
        double thirdLineRise = 175;
        bool uppercase = true;
        std::optional<TitleEffects> effects;
        bool centered = false;
        double rotation = 0;
        std::optional<BrandColor> alternateColor;
        bool keepWords = false;
        std::optional<Lead> lead;
        std::optional<Anchor> anchor;
        bool operator==(const Title&) const = default;
    };

    struct HeadingPill {
        BrandColor color;
        std::optional<BrandColor> outline;
        double outlineWidth = 0;
        std::optional<double> radius;
        double paddingX = 36;
        double paddingY = 26;
        std::optional<BrandColor> dot;
        std::optional<ThumbnailPoint> hardShadow;
        BrandColor shadowColor{0, 0, 0, 1};
        bool operator==(const HeadingPill&) const = default;
    };

    struct Heading {
        std::int64_t weight = 400;
        double fontSize = 0;
        double horizontalScale = 1;
        BrandColor color;
        double x = 0;
        double baseline = 0;
        double singleLineBaseline = 0;
        double tracking = 0;
        double maxWidth = 1280;
        double minFontSize = 44;
        std::optional<double> gap;
        bool centered = false;
        std::optional<std::string> prefix;
        std::optional<HeadingPill> pill;
        bool operator==(const Heading&) const = default;
    };

    struct TitleCard {
        BrandColor color;
        double radius = 0;
        double paddingX = 80;
        double paddingTop = 70;
        double paddingBottom = 70;
        double minWidth = 0;
        bool includesHeading = true;
        std::optional<BrandColor> outline;
        double outlineWidth = 0;
        std::optional<BrandColor> shadow;
        double shadowBlur = 0;
        double shadowY = 0;
        std::optional<ThumbnailPoint> hardShadow;
        BrandColor hardShadowColor{0, 0, 0, 1};
        double header = 0;
        std::optional<BrandColor> headerColor;
        std::vector<BrandColor> dots;
        bool operator==(const TitleCard&) const = default;
    };

    struct TitleBox {
        BrandColor color;
        double x = 0;
        std::vector<double> y;
        double height = 0;
        double paddingRight = 0;
        BrandColor strokeColor;
        double strokeWidth = 0;
        double singleLineX = 0;
        double singleLineY = 0;
        double singleLineHeight = 0;
        double radius = 0;
        std::optional<BrandColor> outline;
        double outlineWidth = 0;
        std::optional<ThumbnailPoint> hardShadow;
        BrandColor shadowColor{0, 0, 0, 1};
        std::optional<BrandColor> alternateColor;
        bool operator==(const TitleBox&) const = default;
    };

    double width = 2880;
    double height = 1620;
    std::vector<Layer> layers;
    Title title;
    Heading heading;
    TitleBox titleBox;
    std::optional<TitleCard> card;
    std::optional<ThumbnailRect> openArea;
    bool operator==(const ThumbnailTemplate&) const = default;
};

} // namespace GraphicsKit
