#pragma once
// The sections of a brand kit's brand.json: colours and gradients, fonts, logo, artwork,
// canvas, corners, default transition, pointer, key presses, lower third and thumbnail.
// Each reads itself from its JSON object (no range checks: validation applies those) and
// writes only its set fields; equality compares texts under canonical equivalence.
#include "GraphicsKit/Brand/BrandColor.h"
#include "GraphicsKit/Brand/BrandDesign.h"
#include "GraphicsKit/Brand/KitReading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GraphicsKit {

// Equality and hashing through the written form, for every section below.
#define GRAPHICSKIT_KIT_VALUE(T)                                                            \
    static T read(const KitObject& object);                                                 \
    JSONValue json() const;                                                                 \
    bool operator==(const T& other) const { return sameKitJSON(json(), other.json()); }    \
    std::size_t hash() const { return kitJSONHash(json()); }

struct BrandGradient {
    struct Stop {
        BrandColor color;
        double offset = 0;
        GRAPHICSKIT_KIT_VALUE(Stop)
    };
    double angle = 0;  // degrees, as in a CSS linear-gradient
    std::vector<Stop> stops;
    GRAPHICSKIT_KIT_VALUE(BrandGradient)
};

struct BrandColors {
    BrandColor primary;
    BrandColor secondary;
    BrandColor accent;
    BrandColor background;
    BrandColor text;
    BrandGradient gradient;
    std::optional<BrandGradient> panelGradient;
    std::optional<BrandColor> band;
    std::optional<std::vector<BrandColor>> scrim;
    std::optional<BrandColor> dim;

    // panelGradient, else the gradient's angle with primary darkened, primary, lightened.
    BrandGradient resolvedPanelGradient() const;
    // band, else accent at 0.9 of its alpha.
    BrandColor resolvedBand() const;
    // scrim when it holds exactly two colours, else centre and edge made from background.
    std::vector<BrandColor> resolvedScrim() const;
    // dim's channels (else background halfway to black), always opaque.
    BrandColor resolvedDim() const;
    GRAPHICSKIT_KIT_VALUE(BrandColors)
};

struct FontFace {
    std::string family;
    std::optional<std::string> file;  // a font file inside the kit folder
    std::int64_t weight = 400;        // CSS scale
    GRAPHICSKIT_KIT_VALUE(FontFace)
};

struct BrandFonts {
    FontFace title;
    FontFace body;
    GRAPHICSKIT_KIT_VALUE(BrandFonts)
};

struct BrandLogo {
    std::string file;
    double width = 0;   // design pixels of the 2880 × 1620 frame
    double height = 0;
    std::optional<bool> placeholder;  // the stock "Your logo" picture
    GRAPHICSKIT_KIT_VALUE(BrandLogo)
};

struct BrandArtwork {
    std::optional<std::string> panel;
    std::optional<std::string> panelEdge;
    std::optional<std::string> watermark;
    GRAPHICSKIT_KIT_VALUE(BrandArtwork)
};

struct BrandCanvas {
    std::optional<std::string> background;  // gradient, background, surface, image, video or a colour
    std::optional<std::string> image;
    std::optional<std::string> video;
    std::optional<double> padding;  // fraction of the video's height; unset means 0.06
    std::optional<bool> shadow;     // unset means a shadow

    static const std::vector<std::string>& videoTypes();  // mp4, mov, m4v
    GRAPHICSKIT_KIT_VALUE(BrandCanvas)
};

struct BrandCorners {
    double radius = 0;
    GRAPHICSKIT_KIT_VALUE(BrandCorners)
};

struct DefaultTransition {
    std::string type;
    std::optional<double> seconds;
    std::optional<std::vector<std::string>> suggested;
    GRAPHICSKIT_KIT_VALUE(DefaultTransition)
};

struct BrandCursor {
    std::optional<double> size;
    std::optional<double> smoothing;
    std::optional<bool> hideWhenIdle;
    std::optional<bool> clickEffect;
    std::optional<BrandColor> clickColor;
    std::optional<BrandColor> clickAlternateColor;
    std::optional<std::string> style;
    std::optional<bool> motion;
    std::optional<bool> textCursor;

    static const std::vector<std::string>& styles();  // system, arrow, white-arrow, hand, touch
    static constexpr std::string_view defaultStyle = "white-arrow";
    static constexpr double defaultSize = 1.2;
    static constexpr bool defaultHideWhenIdle = true;
    static constexpr bool defaultMotion = true;
    static constexpr bool defaultTextCursor = true;
    GRAPHICSKIT_KIT_VALUE(BrandCursor)
};

struct KeyPresses {
    std::optional<bool> show;
    std::optional<std::string> position;
    std::optional<std::string> style;
    std::optional<double> size;
    std::optional<BrandColor> color;
    std::optional<BrandColor> textColor;
    std::optional<std::string> font;

    static const std::vector<std::string>& positions();
    static const std::vector<std::string>& styles();
    static const std::vector<std::string>& fonts();
    static constexpr bool defaultShow = true;
    static constexpr std::string_view defaultPosition = "bottom";
    static constexpr std::string_view defaultStyle = "keys";
    static constexpr double defaultSize = 1;
    static constexpr std::string_view defaultFont = "system";
    static const BrandColor defaultColor;  // #26282c at alpha 0.97
    GRAPHICSKIT_KIT_VALUE(KeyPresses)
};

struct LowerThirdStyle {
    std::optional<double> kickerGap;
    std::optional<BrandColor> background;
    std::optional<BrandColor> kickerBackground;
    std::optional<BrandColor> text;
    GRAPHICSKIT_KIT_VALUE(LowerThirdStyle)
};

struct ThumbnailStyle {
    struct Area {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        GRAPHICSKIT_KIT_VALUE(Area)
    };
    std::optional<std::string> layout;
    std::optional<std::string> template_;  // "template" in brand.json
    std::optional<std::string> heading;
    std::optional<double> panelSlant;
    std::optional<bool> showsWatermark;
    std::optional<bool> showsMark;
    std::optional<BrandDesign> design;
    std::optional<Area> openArea;
    GRAPHICSKIT_KIT_VALUE(ThumbnailStyle)
};

BrandDesign readKitDesign(const JSONValue& value, const KeyPath& path);

} // namespace GraphicsKit
