#include "GraphicsKit/Brand/BrandKit.h"

#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "GraphicsKit/Designs/NativeDesigns.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/UserFolders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace GraphicsKit {

namespace {

// Logo pictures are small; anything bigger is no placeholder.
constexpr std::uint64_t maximumLogoBytes = 32 * 1024 * 1024;

std::filesystem::path brandsFolder() { return PlatformKit::bundledResourcesFolder() / "Brands"; }

// A shipped kit's folder is part of the application: a kit that does not load means a
// broken installation, and the program cannot go on without it.
BrandKit loadResourceKit(const char* id) {
    try {
        return BrandKit::load(brandsFolder() / id);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The built-in brand kit %s could not be loaded: %s\n", id, error.what());
        std::abort();
    }
}

BrandColor css(const char* text) { return BrandColor::fromCSS(text); }

BrandKit makeFernhale() {
    BrandColors colors;
    colors.primary = css("#00436b");
    colors.secondary = css("#1f78b4");
    colors.accent = css("#7fd0ff");
    colors.background = css("#0b1c2c");
    colors.text = BrandColor::white;
    colors.gradient = {115, {{css("#2f6fa6"), 0}, {css("#3d86b8"), 0.45}, {css("#5da0c0"), 1}}};
    colors.panelGradient = BrandGradient{115, {{css("#002f4c"), 0}, {css("#00436b"), 0.45}, {css("#1b679b"), 1}}};
    colors.band = css("rgba(127,208,255,.9)");
    colors.scrim = std::vector<BrandColor>{css("rgba(0,48,78,.93)"), css("rgba(0,26,44,.97)")};
    colors.dim = css("#000c18");
    BrandFonts fonts{{"Open Sans", "OpenSans.ttf", 800}, {"Open Sans", "OpenSans.ttf", 300}};
    ThumbnailStyle thumbnail;
    thumbnail.template_ = "thumbnail.json";
    thumbnail.heading = "FERNHALE TUTORIAL";
    thumbnail.design = BrandDesign::fernhale;
    thumbnail.openArea = ThumbnailStyle::Area{1944, 0, 936, 1620};
    AnnotationStyle annotations;
    annotations.color = css("#ff8c1a");
    annotations.outline = css("#1a1a1a");
    annotations.labelBackground = css("#c2410c");
    annotations.labelText = BrandColor::white;
    annotations.labelRadius = 0;
    annotations.labelShadow = true;
    annotations.badgeSize = 32;
    annotations.font = "body";
    annotations.fontWeight = 600;
    annotations.fontSize = 18;
    annotations.lineWidth = 3;
    annotations.arrowSize = 16;
    annotations.arrowHead = "filled";
    annotations.padding = 8;
    annotations.highlightColor = css("#ff8c1a");
    annotations.highlightOpacity = 0.25;
    AnnotationStyle::AlternateColors alternate;
    alternate.color = css("#c2410c");
    alternate.outline = BrandColor::white;
    alternate.labelBackground = css("#c2410c");
    alternate.labelText = BrandColor::white;
    alternate.highlightColor = css("#c2410c");
    annotations.alternate = alternate;
    return BrandKit("fernhale", "Fernhale", colors, fonts, BrandLogo{"logo.png", 596, 115, std::nullopt},
                    BrandArtwork{"blue-panel.png", "panel-edge.png", "watermark.png"}, BrandCorners{0},
                    DefaultTransition{"cut", std::nullopt, std::vector<std::string>{"fade", "wipe", "circle"}},
                    std::nullopt, std::nullopt, std::nullopt, thumbnail, std::nullopt, std::nullopt, std::nullopt,
                    std::nullopt, std::nullopt, annotations);
}

const std::set<std::string>& placeholderLogoDigests() {
    static const std::set<std::string> digests = [] {
        std::set<std::string> out;
        for (const auto& kit : BrandKit::publicThemes()) {
            const auto folder = BrandKit::builtInFolder(kit.id);
            if (!folder)
                continue;
            for (const auto* logo : {&kit.logo, &kit.logoOnLight}) {
                if (!*logo || !(*logo)->placeholder.value_or(false))
                    continue;
                try {
                    out.insert(PlatformKit::sha256Hex(PlatformKit::readRegularFile(*folder / (*logo)->file, maximumLogoBytes)));
                } catch (const std::exception&) {
                }
            }
        }
        return out;
    }();
    return digests;
}

} // namespace

#define GRAPHICSKIT_RESOURCE_KIT(member, id)          \
    const BrandKit& BrandKit::member() {              \
        static const BrandKit kit = loadResourceKit(id); \
        return kit;                                   \
    }
GRAPHICSKIT_RESOURCE_KIT(bramel, "bramel")
GRAPHICSKIT_RESOURCE_KIT(fernhaleStudio, "fernhale-studio")
GRAPHICSKIT_RESOURCE_KIT(editorial, "editorial")
GRAPHICSKIT_RESOURCE_KIT(signal, "signal")
GRAPHICSKIT_RESOURCE_KIT(nocturne, "nocturne")
GRAPHICSKIT_RESOURCE_KIT(bloom, "bloom")
GRAPHICSKIT_RESOURCE_KIT(aurora, "aurora")
GRAPHICSKIT_RESOURCE_KIT(brutal, "brutal")
GRAPHICSKIT_RESOURCE_KIT(swiss, "swiss")
GRAPHICSKIT_RESOURCE_KIT(terminal, "terminal")
GRAPHICSKIT_RESOURCE_KIT(blueprint, "blueprint")
GRAPHICSKIT_RESOURCE_KIT(riso, "riso")
GRAPHICSKIT_RESOURCE_KIT(noir, "noir")
GRAPHICSKIT_RESOURCE_KIT(synthwave, "synthwave")
GRAPHICSKIT_RESOURCE_KIT(clarity, "clarity")
GRAPHICSKIT_RESOURCE_KIT(chalk, "chalk")
#undef GRAPHICSKIT_RESOURCE_KIT

const BrandKit& BrandKit::fernhale() {
    static const BrandKit kit = makeFernhale();
    return kit;
}

const std::vector<BrandKit>& BrandKit::publicThemes() {
    static const std::vector<BrandKit> list = {bramel(), editorial(), signal(),    nocturne(), bloom(),
                                               aurora(), clarity(),   terminal(),  swiss(),    brutal(),
                                               noir(),   blueprint(), riso(),      synthwave(), chalk()};
    return list;
}

const std::vector<BrandKit>& BrandKit::builtIn() {
    static const std::vector<BrandKit> list = [] {
        std::vector<BrandKit> out = {fernhaleStudio()};
        out.insert(out.end(), publicThemes().begin(), publicThemes().end());
        return out;
    }();
    return list;
}

const std::vector<BrandKit>& BrandKit::unlisted() {
    static const std::vector<BrandKit> list = {fernhale()};
    return list;
}

const std::vector<BrandKit>& BrandKit::bundled() {
    static const std::vector<BrandKit> list = [] {
        std::vector<BrandKit> out = builtIn();
        out.insert(out.end(), unlisted().begin(), unlisted().end());
        return out;
    }();
    return list;
}

const std::set<std::string>& BrandKit::privateReferenceIDs() {
    static const std::set<std::string> ids = {"fernhale"};
    return ids;
}

const std::set<std::string>& BrandKit::exampleIDs() {
    static const std::set<std::string> ids = {"fernhale-studio"};
    return ids;
}

const std::vector<std::string>& BrandKit::thumbnailLayouts() {
    static const std::vector<std::string> list = {"own", "panel", "band", "picture"};
    return list;
}

std::vector<std::string> BrandKit::allThumbnailLayouts() {
    std::vector<std::string> out = thumbnailLayouts();
    const auto& table = NativeDesigns::thumbnailLayouts();
    for (auto design : allBrandDesigns) {
        const auto found = table.find(design);
        if (found == table.end())
            continue;
        for (const auto& option : found->second)
            if (std::find(out.begin(), out.end(), option.id) == out.end())
                out.push_back(option.id);
    }
    return out;
}

std::optional<std::filesystem::path> BrandKit::builtInFolder(std::string_view id) {
    // The shipped ids, known without loading the kits.
    static constexpr std::string_view ids[] = {
        "fernhale-studio", "bramel", "editorial", "signal", "nocturne", "bloom",     "aurora", "clarity", "terminal",
        "swiss",           "brutal", "noir",      "blueprint", "riso",  "synthwave", "chalk",  "fernhale"};
    for (auto shipped : ids)
        if (shipped == id)
            return brandsFolder() / std::string(id);
    return std::nullopt;
}

std::filesystem::path BrandKit::fernhaleFolder() { return *builtInFolder("fernhale"); }

bool BrandKit::isPlaceholderLogo(std::string_view bytes) {
    return placeholderLogoDigests().contains(PlatformKit::sha256Hex(bytes));
}

BrandKit BrandKit::withoutPlaceholderLogos() const {
    BrandKit copy = *this;
    if (copy.logo && copy.logo->placeholder.value_or(false))
        copy.logo.reset();
    if (copy.logoOnLight && copy.logoOnLight->placeholder.value_or(false))
        copy.logoOnLight.reset();
    return copy;
}

// The fixed reference style: Fernhale resolved, then the earlier look laid over it.
const ScreenshotStyle& ScreenshotStyle::legacy() {
    static const ScreenshotStyle style = [] {
        ScreenshotStyle s(BrandKit::fernhale());
        const BrandColor graphite(0x33, 0x36, 0x3a, 1);
        const BrandColor steel(0x2b, 0x6c, 0x92, 1);
        s.color = graphite;
        s.outline = BrandColor::white;
        s.outlineWidth = 0;
        s.labelBackground = steel;
        s.labelText = BrandColor::white;
        s.labelBorder = graphite;
        s.labelBorderWidth = 1.5;
        s.labelRadius = 0;
        s.labelShadow = true;
        s.badgeBackground = steel;
        s.badgeText = BrandColor::white;
        s.badgeSize = 32;
        s.font = FontRole::body;
        s.fontWeight = 600;
        s.fontSize = 18;
        s.lineWidth = 3;
        s.arrowSize = 16;
        s.arrowHead = "filled";
        s.arrowGap = 4;
        s.arrowRoute = "straight";
        s.arrowShadow = false;
        s.legacyGeometry = true;
        s.padding = 8;
        s.badgePadding = 8;
        s.boxRadius = 0;
        s.highlightColor = graphite;
        s.highlightOpacity = 0.2;
        s.alternateColors = s.colors();
        return s;
    }();
    return style;
}

} // namespace GraphicsKit
