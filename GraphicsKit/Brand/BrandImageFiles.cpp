// Picture files of brand kits: raster pictures decoded at once, SVG drawings rasterised
// once at the size they are drawn at.
#include "GraphicsKit/Brand/BrandResources.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/ImageDecoding.h"
#include "PlatformKit/Pictures/SVGDrawing.h"
#include "PlatformKit/Text/ASCIICase.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit {

namespace {

// Picture files are read whole; a file beyond this is no picture a kit can use.
constexpr std::uint64_t maximumPictureFileBytes = 256 * 1024 * 1024;
constexpr std::uint64_t maximumSVGFileBytes = 64 * 1024 * 1024;
constexpr double longestSide = 4000;
constexpr double largestScale = 2;

std::string fileName(const std::filesystem::path& file) { return file.filename().string(); }

int bitmapSide(double side) { return static_cast<int>(std::max(1.0, std::round(side))); }

} // namespace

bool BrandResources::isSVG(const std::filesystem::path& file) {
    return PlatformKit::asciiLowercased(file.extension().string()) == ".svg";
}

CGImage BrandResources::loadImage(const std::filesystem::path& file, std::optional<DesignSize> svgSize) {
    if (isSVG(file))
        return rasterizeSVG(file, svgSize).image;
    try {
        return std::make_shared<const PlatformKit::PixelPicture>(
            PlatformKit::decodeImage(PlatformKit::readRegularFile(file, maximumPictureFileBytes)));
    } catch (const std::exception&) {
        throw BrandKitError({fileName(file) + " is not a readable image."});
    }
}

BrandResources::Rasterized BrandResources::rasterizeSVG(const std::filesystem::path& file,
                                                        std::optional<DesignSize> size) {
    std::unique_ptr<PlatformKit::SVGDrawing> drawing;
    try {
        drawing = std::make_unique<PlatformKit::SVGDrawing>(PlatformKit::readRegularFile(file, maximumSVGFileBytes));
    } catch (const std::exception&) {
        throw BrandKitError({fileName(file) + " is not a readable SVG image."});
    }
    const double ownWidth = drawing->width(), ownHeight = drawing->height();
    const DesignSize target = size.value_or(DesignSize{ownWidth, ownHeight});
    const auto usable = [](double v) { return std::isfinite(v) && v > 0; };
    if (!usable(ownWidth) || !usable(ownHeight) || !usable(target.first) || !usable(target.second))
        throw BrandKitError({fileName(file) + " has no usable SVG image size."});
    // Both factors are finite: a huge target gives a tiny scale, and the sides stay within
    // the longest side.
    const double scale = std::min(longestSide / std::max(target.first, target.second), largestScale);
    const int width = bitmapSide(target.first * scale);
    const int height = bitmapSide(target.second * scale);
    auto picture = std::make_shared<PlatformKit::PixelPicture>(width, height);
    const double fit = std::min(width / ownWidth, height / ownHeight);
    const double drawnWidth = ownWidth * fit, drawnHeight = ownHeight * fit;
    const bool drawn = CoreGraphicsCanvas::serialized([&] {
        return drawing->draw(*picture, (width - drawnWidth) / 2, (height - drawnHeight) / 2, drawnWidth, drawnHeight);
    });
    if (!drawn)
        throw BrandKitError({"Could not draw " + fileName(file) + "."});
    return {std::move(picture), target};
}

std::optional<CanvasImage> BrandResources::kitImage(const std::optional<std::string>& path, const std::string& name,
                                                    std::optional<DesignSize> svgSize,
                                                    const std::optional<std::filesystem::path>& folder) {
    if (!path || !folder)
        return std::nullopt;
    const std::filesystem::path file = *folder / *path;
    if (isSVG(file)) {
        auto rasterized = rasterizeSVG(file, svgSize);
        return CanvasImage(name, std::move(rasterized.image), rasterized.designSize);
    }
    return CanvasImage(name, loadImage(file));
}

} // namespace GraphicsKit
