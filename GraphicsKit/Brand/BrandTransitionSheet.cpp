// A brand's scene transitions frozen at moments in a sheet, or played as a reel of
// captioned frames.
#include "GraphicsKit/Brand/BrandSheet.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "GraphicsKit/Brand/BrandResources.h"
#include "GraphicsKit/Brand/BrandSheetDrawing.h"
#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"
#include "PlatformKit/Text/Graphemes.h"

#include <cmath>
#include <utility>

namespace GraphicsKit::BrandSheet {

namespace {

CanvasImage wrapped(const std::optional<CGImage>& picture, bool dark, std::string name) {
    return CanvasImage(std::move(name), picture && *picture ? *picture : samplePicture(1920, 1080, dark));
}

// A whole number of frames: round(value), half away from zero; a value that is not a
// finite number in range, or below 0, gives 0 frames.
std::int64_t frameCount(double value) {
    const auto rounded = DodedaZid::checkedInt64(std::round(value));
    return rounded && *rounded > 0 ? *rounded : 0;
}

} // namespace

const std::vector<double>& transitionMoments() {
    static const std::vector<double> moments = {0.12, 0.25, 0.38, 0.5, 0.62, 0.75, 0.88};
    return moments;
}

CGImage transitionSheet(const std::vector<TransitionRow>& rows, const std::optional<CGImage>& outgoing,
                        const std::optional<CGImage>& incoming, const std::vector<double>& moments,
                        std::string_view heading, std::int64_t tileWidth) {
    const std::int64_t height = tileHeight(tileWidth);
    const CanvasImage out = wrapped(outgoing, false, "outgoing");
    const CanvasImage in = wrapped(incoming, true, "incoming");
    std::vector<Tile> tiles;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < moments.size(); ++i) {
            auto canvas = row.brand->makeCanvas(tileWidth, height);
            drawCovering(in, *canvas);
            const CanvasImage current("incoming-" + std::to_string(tileWidth), canvas->makeImage());
            row.brand->renderer().drawTransition(row.spec, moments[i], out, current, *canvas);
            std::string label;
            if (i == 0) {
                label = row.brand->brand.name + ": " + row.spec.type;
                if (row.spec.direction)
                    label += " " + *row.spec.direction;
                label += "  ";
            }
            label += std::to_string(std::llround(moments[i] * 100)) + " %";
            tiles.push_back(Tile{std::move(label), canvas->makeImage(), true});
        }
    }
    return sheet(heading, tiles, tileWidth, static_cast<std::int64_t>(moments.size()));
}

void transitionReel(const std::vector<TransitionRow>& rows, const std::optional<CGImage>& outgoing,
                    const std::optional<CGImage>& incoming, std::int64_t width, double fps, double hold,
                    const std::function<void(const CGImage&)>& frame) {
    const std::int64_t height = tileHeight(width);
    const std::int64_t holdFrames = frameCount(fps * hold);
    std::pair<CanvasImage, CanvasImage> pictures(wrapped(outgoing, false, "a"), wrapped(incoming, true, "b"));
    for (const auto& row : rows) {
        const auto* info = BuiltInCatalog::transition(row.spec.type);
        const double seconds = row.spec.durationSeconds.value_or(info ? info->seconds : 0.7);
        std::string caption = info ? info->label : row.spec.type;
        if (row.spec.direction)
            caption += " (" + *row.spec.direction + ")";
        caption += " \u00B7 " + row.brand->brand.name;
        const std::int64_t transitionFrames = std::max<std::int64_t>(frameCount(fps * seconds), 1);
        const BuiltInRenderer renderer = row.brand->renderer();
        for (std::int64_t j = 0; j < holdFrames + transitionFrames; ++j) {
            auto canvas = row.brand->makeCanvas(width, height);
            drawCovering(pictures.second, *canvas);
            if (j < holdFrames) {
                canvas->reset();
                drawCovering(pictures.first, *canvas);
            } else {
                const CanvasImage current("incoming-" + row.spec.type, canvas->makeImage());
                const double progress =
                    static_cast<double>(j - holdFrames) / static_cast<double>(transitionFrames);
                renderer.drawTransition(row.spec, progress, pictures.first, current, *canvas);
            }
            frame(labelled(canvas->makeImage(), caption));
        }
        std::swap(pictures.first, pictures.second);
    }
}

CGImage labelled(const CGImage& picture, std::string_view label) {
    auto canvas = systemCanvas(picture->width, picture->height);
    canvas->drawImage(CanvasImage("picture", picture), 0, 0, picture->width, picture->height);
    const double u = static_cast<double>(picture->height) / 26;
    const double n = static_cast<double>(PlatformKit::graphemeCount(label));
    canvas->setFillStyle(BrandColor(0, 0, 0, 0.72));
    canvas->fillRect(0.8 * u, 0.8 * u, u + 0.56 * u * n, 1.8 * u);
    canvas->setFont(CanvasFont{FontRole::title, 700, u});
    canvas->setFillStyle(BrandColor(255, 255, 255, 1));
    canvas->fillText(label, 1.3 * u, 2 * u);
    return canvas->makeImage();
}

} // namespace GraphicsKit::BrandSheet
