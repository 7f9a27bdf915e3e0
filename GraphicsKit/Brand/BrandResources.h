#pragma once
// One brand kit loaded for drawing: the checked kit, its folder, its decoded pictures,
// its fonts and its web template packages, all read once when it is made. Everything
// that draws in a brand's look shares one; it never changes after it is made.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/BuiltIn/BuiltInRenderer.h"
#include "GraphicsKit/Canvas/BrandFontSet.h"
#include "GraphicsKit/Canvas/CoreGraphicsCanvas.h"
#include "GraphicsKit/Templates/TemplatePackage.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace GraphicsKit {

class BrandResources : public std::enable_shared_from_this<BrandResources> {
    struct Private {};

public:
    // A width and a height in design units.
    using DesignSize = std::pair<double, double>;

    struct Rasterized {
        CGImage image;
        DesignSize designSize;
    };

    // Checks the kit against its folder, then loads its pictures, fonts and template
    // packages. Throws the first failure: the kit's BrandKitError (every problem), a
    // picture's BrandKitError, the fonts' BrandKitError or a package's TemplateError.
    static std::shared_ptr<const BrandResources> load(BrandKit brand, std::optional<std::filesystem::path> folder);
    // The kit of the folder's brand.json, loaded from that folder.
    static std::shared_ptr<const BrandResources> load(const std::filesystem::path& folder);
    static std::shared_ptr<const BrandResources> bramel();
    static std::shared_ptr<const BrandResources> fernhale();
    // The built-in kit of that id (listed kits first, then unlisted), or null for an id no
    // built-in kit has.
    static std::shared_ptr<const BrandResources> builtIn(std::string_view id);

    BrandResources(Private, BrandKit brand, std::optional<std::filesystem::path> folder, BrandImages images,
                   std::shared_ptr<const BrandFontSet> fonts, std::map<std::string, TemplatePackage> templates);

    const BrandKit brand;
    const std::optional<std::filesystem::path> folder;
    const BrandImages images;
    const std::shared_ptr<const BrandFontSet> fonts;
    const std::map<std::string, TemplatePackage> templates;

    // A new renderer over the kit and its pictures.
    BuiltInRenderer renderer() const;
    // The design-frame box of a fully shown lower third, measured with the kit's fonts;
    // none for any other template.
    std::optional<BuiltInRenderer::Box> lowerThirdBox(const Graphic& graphic) const;
    // A new bitmap canvas of that pixel size with the kit's fonts and font smoothing on.
    std::unique_ptr<CoreGraphicsCanvas> makeCanvas(std::int64_t width, std::int64_t height) const;
    // The brand surface at time t, drawn on a canvas of that size.
    CGImage surface(std::int64_t width, std::int64_t height, double t) const;

    const TemplatePackage* templatePackage(std::string_view id) const;
    // Whether the id names a built-in template that the kit draws with a package of its
    // own, or with the built-in drawing. Both are false for an id that is not built in.
    bool replacesBuiltIn(std::string_view id) const;
    bool drawsBuiltIn(std::string_view id) const;

    // This object when neither logo is a placeholder, else a copy without them.
    std::shared_ptr<const BrandResources> withoutPlaceholderLogos() const;

    // Digests that change whenever what a kind of output takes from the kit changes: the
    // whole look, screenshot annotations, annotations on video. Each reads the kit's
    // files anew; a file that cannot be read throws PlatformKit::SystemError.
    std::string fingerprint() const;
    std::string annotationFingerprint() const;
    std::string videoAnnotationFingerprint() const;

    // A picture file: an SVG drawing (by its extension, in any case) rasterised at the
    // design size, or its own size; any other file decoded as PNG, JPEG or AVIF, the size
    // ignored. Throws BrandKitError "<file> is not a readable image." and the errors of
    // rasterizeSVG.
    static CGImage loadImage(const std::filesystem::path& file, std::optional<DesignSize> svgSize = std::nullopt);
    // An SVG drawing as a bitmap of at most 4000 pixels a side and at most twice the design
    // size, aspect-fitted and centred. Throws BrandKitError "<file> is not a readable SVG
    // image.", "<file> has no usable SVG image size." or "Could not draw <file>.".
    static Rasterized rasterizeSVG(const std::filesystem::path& file, std::optional<DesignSize> size = std::nullopt);
    // One of a kit's pictures: none without a path or a folder; an SVG stands for the
    // design size it was asked for, any other picture for its pixel size.
    static std::optional<CanvasImage> kitImage(const std::optional<std::string>& path, const std::string& name,
                                               std::optional<DesignSize> svgSize,
                                               const std::optional<std::filesystem::path>& folder);

    static bool isSVG(const std::filesystem::path& file);
};

} // namespace GraphicsKit
