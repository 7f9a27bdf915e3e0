#include "GraphicsKit/Thumbnail/ThumbnailLayouts.h"

#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Designs/NativeDesigns.h"

namespace GraphicsKit::ThumbnailLayouts {

const std::vector<Option>& drawn() {
    static const std::vector<Option> list = {{"panel", "Panel"}, {"band", "Band"}, {"picture", "Picture"}};
    return list;
}

std::vector<Option> options(const BrandKit& kit) {
    std::vector<Option> out;
    if (kit.thumbnail && kit.thumbnail->template_)
        out.push_back({"own", kit.name + " design"});
    std::optional<BrandDesign> design = kit.design;
    if (!design && kit.thumbnail)
        design = kit.thumbnail->design;
    const auto& table = NativeDesigns::thumbnailLayouts();
    const auto found = design ? table.find(*design) : table.end();
    const auto& layouts = found != table.end() ? found->second : drawn();
    out.insert(out.end(), layouts.begin(), layouts.end());
    return out;
}

std::string defaultLayout(const BrandKit& kit) {
    const auto offered = options(kit);
    if (kit.thumbnail && kit.thumbnail->layout)
        for (const auto& option : offered)
            if (option.id == *kit.thumbnail->layout)
                return option.id;
    return offered.empty() ? "panel" : offered.front().id;
}

} // namespace GraphicsKit::ThumbnailLayouts
