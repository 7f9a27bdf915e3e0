#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"

#include "DodedaZid/Model/Transition.h"

#include <map>

namespace GraphicsKit::BuiltInCatalog {

const std::vector<BuiltInTemplateInfo>& templates() {
    static const std::vector<BuiltInTemplateInfo> list = {
        {"panel", "Chapter panel", true, true, 3.6, {"heading", "lines", "pace", "size", "exit"}},
        {"title", "Full-screen title", true, true, 4.5, {"heading", "lines", "note", "size", "logo", "exit"}},
        {"end", "End card", true, true, 5.0, {"heading", "lines", "url", "note", "size"}},
        {"lower-third", "Lower third", false, true, 3.5, {"kicker", "lines", "position"}},
        {"list", "Feature list", true, true, 6.0, {"heading", "items", "exit"}},
        {"logos", "Logos", true, true, 8.0, {"heading", "rows", "title", "chips"}},
        {"thumbnail", "Thumbnail intro", true, false, 4.0, {}},
    };
    return list;
}

const std::vector<BuiltInTransitionInfo>& allTransitions() {
    static const std::vector<BuiltInTransitionInfo> list = [] {
        struct Words {
            const char* label;
            const char* help;
        };
        static const std::map<std::string, Words, std::less<>> words = {
            {"cut", {"Cut", "No transition."}},
            {"fade", {"Fade", "The pictures dissolve into each other."}},
            {"dip", {"Dip", "Through the brand's background colour (or `color`)."}},
            {"wipe", {"Soft wipe", "A feathered straight edge crosses the frame the way of `direction`."}},
            {"blur", {"Blur dissolve", "The old picture blurs out as the new one sharpens: calm between very different screens."}},
            {"circle", {"Circle", "A circle opens from the target (the pointer at the end by default)."}},
            {"window", {"Window", "A rounded window opens out of the target (the last control clicked by default) to the whole frame: we go where the click went, without moving the camera."}},
            {"stripes", {"Stripes", "Bands come in from alternate sides and meet, each led by an accent edge."}},
            {"split", {"Split", "The new picture opens from a line through the middle."}},
            {"blinds", {"Blinds", "Slats open one after another, each from its own middle."}},
            {"columns", {"Columns", "Six columns fall into place one after another, accent edges first."}},
            {"mosaic", {"Mosaic", "The picture breaks into squares and resolves into the new one."}},
            {"halftone", {"Halftone", "Print dots travel across the frame and grow into the new picture."}},
            {"blocks", {"Blocks", "A staircase of square cells travels across."}},
            {"tiles", {"Tiles", "Small squares turn over in a fixed random order."}},
            {"letterbox", {"Letterbox", "Bars in the brand's background close and open on the new picture."}},
            {"sheet", {"Sheet", "A sheet of the brand's surface slides across and on."}},
            {"rings", {"Rings", "Rings in the brand's colours open from the target, the new picture inside them."}},
            {"panel", {"Brand panel", "A slanted panel with the brand's logo sweeps across."}},
            {"push", {"Push", "Both pictures slide. Moves the picture: it clashes with zooms and pans next to it."}},
            {"zoom", {"Zoom through", "The camera flies into the target and the new picture grows out of it. Moves the picture: it clashes with zooms and pans next to it."}},
        };
        std::vector<BuiltInTransitionInfo> out;
        for (const auto& kind : DodedaZid::Transition::library()) {
            const auto found = words.find(kind.id);
            out.push_back({kind.id, found != words.end() ? found->second.label : kind.name, kind.seconds, kind.group,
                           kind.directions, kind.targeted, found != words.end() ? found->second.help : ""});
        }
        return out;
    }();
    return list;
}

const BuiltInTemplateInfo* template_(std::string_view id) {
    for (const auto& entry : templates())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const BuiltInTransitionInfo* transition(std::string_view id) {
    for (const auto& entry : allTransitions())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace GraphicsKit::BuiltInCatalog
