#include "GraphicsKit/Brand/BrandSheet.h"

#include "GraphicsKit/Brand/BrandResources.h"
#include "GraphicsKit/Brand/BrandSheetDrawing.h"

#include <algorithm>
#include <cmath>

namespace GraphicsKit::BrandSheet {

namespace {

// The host of an address with a scheme and an authority ("https://www.acme.com/x"), or
// none when the text has no such host.
std::optional<std::string> hostOf(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == 0 || colon == std::string_view::npos || !std::isalpha(static_cast<unsigned char>(address[0])))
        return std::nullopt;
    for (char c : address.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    std::string_view rest = address.substr(colon + 1);
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    if (host.starts_with("[")) {
        const auto close = host.find(']');
        host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
    } else if (const auto port = host.rfind(':'); port != std::string_view::npos) {
        host = host.substr(0, port);
    }
    if (host.empty() || address.find_first_of(" \t\n\r") != std::string_view::npos)
        return std::nullopt;
    return std::string(host);
}

std::optional<std::string> siteName(const BrandKit& kit) {
    if (!kit.source)
        return std::nullopt;
    auto host = hostOf(*kit.source);
    if (host && host->starts_with("www."))
        host->erase(0, 4);
    return host;
}

} // namespace

const std::vector<GraphicSample>& allGraphicSamples() {
    static const std::vector<GraphicSample> all = {GraphicSample::title, GraphicSample::lowerThird, GraphicSample::end};
    return all;
}

std::string_view rawValue(GraphicSample sample) {
    switch (sample) {
    case GraphicSample::title: return "title";
    case GraphicSample::lowerThird: return "lower-third";
    case GraphicSample::end: return "end";
    }
    return "title";
}

std::optional<GraphicSample> parseGraphicSample(std::string_view raw) {
    for (const auto sample : allGraphicSamples())
        if (rawValue(sample) == raw)
            return sample;
    return std::nullopt;
}

std::string_view label(GraphicSample sample) {
    switch (sample) {
    case GraphicSample::title: return "Title card";
    case GraphicSample::lowerThird: return "Lower third";
    case GraphicSample::end: return "End card";
    }
    return "Title card";
}

std::int64_t tileHeight(std::int64_t width) { return std::llround(static_cast<double>(width) * 9 / 16); }

CGImage sheet(std::string_view heading, const std::vector<Tile>& tiles, std::int64_t tileWidth,
              std::int64_t columns) {
    const std::int64_t th = tileHeight(tileWidth);
    const auto n = static_cast<std::int64_t>(tiles.size());
    const std::int64_t c = std::max<std::int64_t>(columns, n == 0 ? 0 : 1);
    const std::int64_t rows = n == 0 ? 0 : (n + c - 1) / c;
    auto canvas = systemCanvas(c * (tileWidth + 32) + 48, 132 + rows * (th + 88));
    canvas->setFillStyle(BrandColor(245, 245, 242, 1));
    canvas->fillRect(0, 0, canvas->width(), canvas->height());
    canvas->setFont(CanvasFont{FontRole::title, 700, 40});
    canvas->setFillStyle(greyColor(0.1));
    canvas->fillText(heading, 40, 84);
    canvas->setStrokeStyle(BrandColor(0, 0, 0, 0.12));
    canvas->setLineWidth(1);
    canvas->setFont(CanvasFont{FontRole::body, 400, 26});
    for (std::int64_t i = 0; i < n; ++i) {
        const Tile& tile = tiles[static_cast<std::size_t>(i)];
        const double x = 40 + static_cast<double>(i % c) * static_cast<double>(tileWidth + 32);
        const double y = 124 + static_cast<double>(i / c) * static_cast<double>(th + 88);
        if (tile.image)
            canvas->drawImage(CanvasImage("tile", tile.image), x, y, static_cast<double>(tileWidth),
                              static_cast<double>(th));
        canvas->strokeRect(x, y, static_cast<double>(tileWidth), static_cast<double>(th));
        if (tile.fits) {
            canvas->setFillStyle(greyColor(0.2));
            canvas->fillText(tile.label, x, y + static_cast<double>(th) + 38);
        } else {
            canvas->setFillStyle(BrandColor(191, 26, 26, 1));
            canvas->fillText(tile.label + ": the text does not fit", x, y + static_cast<double>(th) + 38);
        }
    }
    return canvas->makeImage();
}

std::string brandHeading(const BrandKit& kit) { return kit.isDraft() ? kit.name + " (proposed)" : kit.name; }

CGImage sheet(const BrandResources& brand, const std::vector<Tile>& tiles, std::int64_t tileWidth) {
    return sheet(brandHeading(brand.brand), tiles, tileWidth, 3);
}

Graphic sampleGraphic(GraphicSample sample, const BrandKit& kit) {
    Graphic graphic;
    graphic.template_ = std::string(rawValue(sample));
    switch (sample) {
    case GraphicSample::title:
        graphic.heading = kit.name;
        graphic.lines = std::vector<std::string>{"Getting started"};
        graphic.note = siteName(kit);
        break;
    case GraphicSample::lowerThird:
        graphic.lines = std::vector<std::string>{"Settings panel"};
        graphic.kicker = "Step 2";
        break;
    case GraphicSample::end:
        graphic.heading = kit.name;
        graphic.lines = std::vector<std::string>{"Thanks for", "watching"};
        graphic.url = siteName(kit);
        break;
    }
    return graphic;
}

CGImage graphic(GraphicSample sample, const BrandResources& brand, const std::optional<CanvasImage>& picture,
                std::int64_t width) {
    auto canvas = brand.makeCanvas(width, tileHeight(width));
    const Graphic shown = sampleGraphic(sample, brand.brand);
    const BuiltInRenderer renderer = brand.renderer();
    const double d = BuiltInRenderer::defaultDuration(shown);
    double t = std::min(d - 1, 0.55 * d);
    if (sample == GraphicSample::lowerThird) {
        drawCovering(picture ? *picture : CanvasImage("sample", samplePicture(1920, 1080, false)), *canvas);
    } else {
        renderer.drawBackground(Graphic::brandBackground(), {}, *canvas);
        if (sample == GraphicSample::end)
            t = d - 0.2;
    }
    renderer.drawGraphic(shown, t, d, *canvas);
    return canvas->makeImage();
}

} // namespace GraphicsKit::BrandSheet
