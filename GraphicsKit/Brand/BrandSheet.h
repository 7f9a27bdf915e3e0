#pragma once
// Drawings that show what a brand looks like before it is used: labelled preview tiles
// laid out in sheets, the brand's built-in graphics on sample text, its scene transitions
// frozen at moments or played as a captioned reel, and the picture of an application
// window that stands under them when no recording is at hand. Nothing is kept between
// calls; every picture returned belongs to the caller.
#include "GraphicsKit/BuiltIn/Graphic.h"
#include "GraphicsKit/Canvas/CanvasValues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

struct BrandKit;
class BrandResources;

namespace BrandSheet {

// One preview in a sheet; a tile whose text did not fit is marked under its picture.
struct Tile {
    std::string label;
    CGImage image;
    bool fits = true;
};

// The sample graphics; the raw value is also the built-in template that draws it.
enum class GraphicSample { title, lowerThird, end };
const std::vector<GraphicSample>& allGraphicSamples();
std::string_view rawValue(GraphicSample sample);
std::optional<GraphicSample> parseGraphicSample(std::string_view rawValue);
// "Title card", "Lower third", "End card".
std::string_view label(GraphicSample sample);

// Preview pictures are 16:9: a tile w pixels wide is round(w × 9 / 16) high.
std::int64_t tileHeight(std::int64_t width);

// A drawn imitation of a recorded application window (title bar, sidebar, content panel
// with a name field, three cards and six text lines) in opaque greys, laid out 1920 units
// wide and scaled to the width, anchored at the top. The dark variant uses 1.08 − v for
// every light grey v. Drawn straight into its own bitmap, without the drawing lock.
CGImage samplePicture(std::int64_t width, std::int64_t height, bool dark);

// Tiles in a grid under a one-line heading: 40 pixels of margin, 32 between columns, rows
// of the tile height plus 88 for the label and the gap. Labels are never wrapped.
CGImage sheet(std::string_view heading, const std::vector<Tile>& tiles, std::int64_t tileWidth,
              std::int64_t columns);
// The kit's name, with " (proposed)" for a draft.
std::string brandHeading(const BrandKit& kit);
// Tiles under the brand heading in three columns.
CGImage sheet(const BrandResources& brand, const std::vector<Tile>& tiles, std::int64_t tileWidth);

// The sample graphic of a kit: a title card, a lower third or an end card on sample text.
Graphic sampleGraphic(GraphicSample sample, const BrandKit& kit);
// The sample graphic drawn by the kit's built-in renderer at a moment when it is fully
// shown: the lower third over the picture (else the light sample picture) covering the
// tile, the cards over the brand background. Throws what the renderer throws.
CGImage graphic(GraphicSample sample, const BrandResources& brand, const std::optional<CanvasImage>& picture,
                std::int64_t width);

// One transition of a kit: a row of the transition sheet, a section of the reel.
struct TransitionRow {
    std::shared_ptr<const BrandResources> brand;
    TransitionSpec spec;
};

// The progress values at which the sheet freezes each transition.
const std::vector<double>& transitionMoments();

// One row of tiles per transition, one column per moment; the first tile of a row names
// the kit and the transition. Missing pictures are the light (outgoing) and dark
// (incoming) sample pictures.
CGImage transitionSheet(const std::vector<TransitionRow>& rows, const std::optional<CGImage>& outgoing,
                        const std::optional<CGImage>& incoming, const std::vector<double>& moments,
                        std::string_view heading, std::int64_t tileWidth);
// Plays the transitions one after another, each after a hold on the picture it starts
// from, handing every captioned frame to frame as soon as it is drawn; consecutive rows
// alternate between the two pictures. Throws only what frame throws, and stops then.
void transitionReel(const std::vector<TransitionRow>& rows, const std::optional<CGImage>& outgoing,
                    const std::optional<CGImage>& incoming, std::int64_t width, double fps, double hold,
                    const std::function<void(const CGImage&)>& frame);
// A copy of the picture with the label as a caption in a dark box at its top left.
CGImage labelled(const CGImage& picture, std::string_view label);

} // namespace BrandSheet

} // namespace GraphicsKit
