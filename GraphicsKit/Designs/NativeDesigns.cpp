#include "GraphicsKit/Designs/NativeDesigns.h"

namespace GraphicsKit::NativeDesigns {

const std::map<BrandDesign, std::vector<ThumbnailLayouts::Option>>& thumbnailLayouts() {
    using D = BrandDesign;
    static const std::map<BrandDesign, std::vector<ThumbnailLayouts::Option>> table = {
        {D::editorial, {{"spread", "Spread"}, {"front", "Front page"}, {"quote", "Pull quote"}}},
        {D::signal, {{"slab", "Slab"}, {"grid", "Grid"}, {"banner", "Banner"}}},
        {D::nocturne, {{"eclipse", "Eclipse"}, {"planet", "Planet"}, {"window", "Window"}}},
        {D::bloom, {{"blob", "Blob"}, {"bubble", "Bubble"}, {"stack", "Stack"}}},
        {D::aurora, {{"window", "Window"}, {"glow", "Glow"}, {"stage", "Stage"}}},
        {D::brutal, {{"sticker", "Sticker"}, {"split", "Split"}, {"comic", "Comic"}}},
        {D::swiss, {{"grid", "Grid"}, {"poster", "Poster"}, {"block", "Red block"}}},
        {D::terminal, {{"split", "Split"}, {"prompt", "Prompt"}, {"editor", "Editor"}}},
        {D::blueprint, {{"sheet", "Sheet"}, {"detail", "Detail"}, {"plate", "Title block"}}},
        {D::riso, {{"print", "Print"}, {"halftone", "Halftone"}, {"sun", "Sun"}}},
        {D::noir, {{"gallery", "Gallery"}, {"cinema", "Cinema"}, {"arch", "Arch"}}},
        {D::synthwave, {{"screen", "Screen"}, {"sunset", "Sunset"}, {"tape", "Tape"}}},
        {D::clarity, {{"screen", "Screen"}, {"card", "Card"}, {"zoom", "Zoom"}}},
        {D::chalk, {{"photo", "Photo"}, {"circled", "Circled"}, {"sign", "Sign"}}},
        {D::bramel, {{"panel", "Panel"}, {"garden", "Garden"}, {"band", "Band"}}},
        {D::fernhale, {{"panel", "Panel"}, {"frame", "Frame"}, {"picture", "Picture"}}},
    };
    return table;
}

} // namespace GraphicsKit::NativeDesigns
