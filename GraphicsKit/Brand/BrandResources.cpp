#include "GraphicsKit/Brand/BrandResources.h"

#include "GraphicsKit/Brand/BrandLibrary.h"
#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"

namespace GraphicsKit {

BrandResources::BrandResources(Private, BrandKit brand, std::optional<std::filesystem::path> folder,
                               BrandImages images, std::shared_ptr<const BrandFontSet> fonts,
                               std::map<std::string, TemplatePackage> templates)
    : brand(std::move(brand)), folder(std::move(folder)), images(std::move(images)), fonts(std::move(fonts)),
      templates(std::move(templates)) {}

std::shared_ptr<const BrandResources> BrandResources::load(BrandKit brand, std::optional<std::filesystem::path> folder) {
    brand.validate(folder);
    BrandImages images;
    if (brand.logo)
        images.logo = kitImage(brand.logo->file, "logo", DesignSize{brand.logo->width, brand.logo->height}, folder);
    if (brand.artwork) {
        images.panel = kitImage(brand.artwork->panel, "panel", std::nullopt, folder);
        images.panelEdge = kitImage(brand.artwork->panelEdge, "edge", std::nullopt, folder);
        images.watermark = kitImage(brand.artwork->watermark, "watermark", std::nullopt, folder);
    }
    auto fonts = std::make_shared<const BrandFontSet>(brand, folder);
    std::map<std::string, TemplatePackage> templates;
    if (folder && brand.templates)
        for (const auto& [id, path] : *brand.templates)
            templates.emplace(id, TemplatePackage::load(*folder / path));
    return std::make_shared<const BrandResources>(Private{}, std::move(brand), std::move(folder), std::move(images),
                                                  std::move(fonts), std::move(templates));
}

std::shared_ptr<const BrandResources> BrandResources::load(const std::filesystem::path& folder) {
    return load(BrandKit::load(folder), folder);
}

std::shared_ptr<const BrandResources> BrandResources::bramel() {
    return load(BrandKit::bramel(), BrandKit::builtInFolder("bramel"));
}

std::shared_ptr<const BrandResources> BrandResources::fernhale() {
    return load(BrandKit::fernhale(), BrandKit::builtInFolder("fernhale"));
}

std::shared_ptr<const BrandResources> BrandResources::builtIn(std::string_view id) {
    const BrandKit* kit = BrandLibrary::builtInKit(id);
    return kit ? load(*kit, BrandKit::builtInFolder(id)) : nullptr;
}

BuiltInRenderer BrandResources::renderer() const { return BuiltInRenderer(brand, images); }

std::optional<BuiltInRenderer::Box> BrandResources::lowerThirdBox(const Graphic& graphic) const {
    return renderer().lowerThirdBox(graphic, std::make_shared<const CoreTextMeasurer>(fonts));
}

std::unique_ptr<CoreGraphicsCanvas> BrandResources::makeCanvas(std::int64_t width, std::int64_t height) const {
    return std::make_unique<CoreGraphicsCanvas>(width, height, std::make_shared<const CoreTextMeasurer>(fonts), true);
}

CGImage BrandResources::surface(std::int64_t width, std::int64_t height, double t) const {
    auto canvas = makeCanvas(width, height);
    renderer().drawSurface(t, *canvas);
    return canvas->makeImage();
}

const TemplatePackage* BrandResources::templatePackage(std::string_view id) const {
    const auto found = templates.find(std::string(id));
    return found == templates.end() ? nullptr : &found->second;
}

bool BrandResources::replacesBuiltIn(std::string_view id) const {
    return BuiltInCatalog::template_(id) != nullptr && templatePackage(id) != nullptr;
}

bool BrandResources::drawsBuiltIn(std::string_view id) const {
    return BuiltInCatalog::template_(id) != nullptr && templatePackage(id) == nullptr;
}

std::shared_ptr<const BrandResources> BrandResources::withoutPlaceholderLogos() const {
    const bool logo = brand.logo && brand.logo->placeholder.value_or(false);
    const bool onLight = brand.logoOnLight && brand.logoOnLight->placeholder.value_or(false);
    if (!logo && !onLight)
        return shared_from_this();
    BrandImages kept = images;
    if (logo)
        kept.logo.reset();
    return std::make_shared<const BrandResources>(Private{}, brand.withoutPlaceholderLogos(), folder, std::move(kept),
                                                  fonts, templates);
}

} // namespace GraphicsKit
