#include "GraphicsKit/BuiltIn/BuiltInCatalog.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Model/Transition.h"

#include <map>

namespace GraphicsKit::BuiltInCatalog {

namespace {

Graphic sample(std::string_view json) { return Graphic::fromJSON(DodedaZid::JSONParser::parse(json)); }

} // namespace

const std::vector<BuiltInTemplateInfo>& templates() {
    static const std::vector<BuiltInTemplateInfo> list = {
        {"panel", "Chapter panel", true, true, 3.6, {"heading", "lines", "pace", "size", "exit"},
         sample(R"({"template":"panel","heading":"01 \u00b7 Create","lines":["Start a new site"]})"),
         "A chapter heading and title in the selected brand\u2019s composition and motion. Use to introduce a new "
         "section."},
        {"title", "Full-screen title", true, true, 4.5, {"heading", "lines", "note", "size", "logo", "exit"},
         sample(R"({"template":"title","heading":"TUTORIAL","lines":["Build something","worth sharing"],
                    "note":"A step-by-step guide"})"),
         "Opening title with the brand\u2019s logo, typography, background and entrance. Add a short outcome and "
         "optional note."},
        {"end", "End card", true, true, 5.0, {"heading", "lines", "url", "note", "size"},
         sample(R"({"template":"end","heading":"YOUR BRAND","lines":["You\u2019re ready","to create"],
                    "url":"example.com","note":"Put what you learned into practice"})"),
         "Closing card with the brand\u2019s logo, result or next step, optional URL and note. Holds until its scene "
         "ends."},
        {"lower-third", "Lower third", false, true, 3.5, {"kicker", "lines", "position"},
         sample(R"({"template":"lower-third","kicker":"STEP 01","lines":["Create your first page"]})"),
         "A short label near the bottom left or right of footage (position left or right), or near the top "
         "(top-left, top-right) when the controls are at the bottom, using the selected brand\u2019s colours, type "
         "and motion. Keep important controls visible."},
        {"list", "Feature list", true, true, 6.0, {"heading", "items", "exit"},
         sample(R"({"template":"list","heading":"Also new",
                    "items":[{"text":"Page health"},{"text":"Spell check"},{"text":"SVG controls"}]})"),
         "Heading and check-marked items that appear one by one (item.at seconds, or evenly staggered)."},
        {"logos", "Logos", true, true, 8.0, {"heading", "rows", "title", "chips"},
         sample(R"({"template":"logos","rows":[{"items":[{"name":"HTML",
                    "path":"M1.5 0h21l-1.91 21.563L11.977 24l-8.564-2.438L1.5 0z","color":"#E34F26"}]}],
                    "title":"Just HTML & CSS"})"),
         "Rows of 24 \u00d7 24 SVG path logos (simple-icons) with names that appear/fade at set times, then a title "
         "box and chips."},
        {"thumbnail", "Thumbnail intro", true, false, 4.0, {},
         sample(R"({"template":"thumbnail","heading":"TUTORIAL","lines":["Your tutorial's title"]})"),
         "Opens the video with the tutorial's thumbnail coming in and resting on it (decision 0115): its picture, "
         "title, heading and layout, in the brand. Make the thumbnail first; changing the thumbnail changes the "
         "intro. Usually the first scene, 3\u20135 s, silent or with a short spoken line."},
    };
    return list;
}

const std::vector<BuiltInTransitionInfo>& transitions() {
    static const std::vector<BuiltInTransitionInfo> list = [] {
        std::vector<BuiltInTransitionInfo> out;
        for (const char* id : {"cut", "fade", "dip", "panel"})
            out.push_back(*transition(id));
        return out;
    }();
    return list;
}

const std::vector<std::string>& backgrounds() {
    static const std::vector<std::string> list = {"brand", "color", "image"};
    return list;
}

const std::set<std::string>& nativeOnly() {
    static const std::set<std::string> ids = {"thumbnail"};
    return ids;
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
