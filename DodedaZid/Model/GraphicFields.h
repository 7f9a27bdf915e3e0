#pragma once
// The template of a graphic (the picture of a title scene, or an overlay over a recorded
// scene) and the fields that all templates share, plus the open object of a template
// package's own fields. In JSON these keys stand directly in the object of the graphic or
// overlay that holds them. Every field is accepted with every template; which fields a
// template draws is the drawing side's concern, and the scene schema bounds the values.
#include "DodedaZid/JSON/JSONValue.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

class JSONReader;

// An item of a list, or a chip.
struct ListItem {
    std::string text;
    std::optional<double> at;  // when the item comes in, seconds

    static ListItem fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ListItem&) const = default;
};

// A logo: SVG path data on a 24 × 24 view box.
struct LogoItem {
    std::string name;
    std::string path;
    std::optional<std::string> color;  // #rrggbb
    std::optional<double> at;
    std::optional<double> outAt;

    static LogoItem fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const LogoItem&) const = default;
};

// A row of logos.
struct LogoRow {
    std::vector<LogoItem> items;
    std::optional<double> at;
    std::optional<double> outAt;
    std::optional<double> y;  // vertical position in design pixels of the 2880 × 1620 frame

    static LogoRow fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const LogoRow&) const = default;
};

struct GraphicFields {
    // The template's name, written under "template": a built-in template (panel, title,
    // end, lower-third, list, logos, thumbnail) or a template package id.
    std::string templateName;
    // A template package's own fields, by the names its template.json gives.
    std::optional<JSONObject> fields;
    std::optional<std::string> heading;
    std::optional<std::vector<std::string>> lines;  // one to three title-box lines
    std::optional<std::string> kicker;
    std::optional<std::string> note;
    std::optional<std::string> url;
    std::optional<std::vector<ListItem>> items;
    std::optional<std::vector<LogoRow>> rows;
    std::optional<std::string> title;
    std::optional<std::vector<ListItem>> chips;
    std::optional<double> pace;  // animation pace multiplier; higher is slower
    std::optional<double> size;  // title-box font size in design pixels
    std::optional<bool> exit;    // animate out at the end
    std::optional<std::string> logo;      // small or large
    std::optional<std::string> position;  // left, right, top-left or top-right
    std::optional<bool> scrim;
    std::optional<double> headingAt;
    std::optional<double> headingOutAt;
    std::optional<double> titleAt;

    GraphicFields() = default;
    // The template with every other field absent.
    explicit GraphicFields(std::string templateName) : templateName(std::move(templateName)) {}

    // Reads the fields out of the object that holds them; messages carry its path.
    static GraphicFields fromReader(const JSONReader& reader);
    // Sets "template", then each present field, on the object: a new key goes to the end,
    // a key it already holds keeps its place.
    void write(JSONObject& object) const;
    // The fields for drawing: empty texts, lists and objects left out, "pace" always (1
    // when absent).
    JSONObject content() const;

    bool operator==(const GraphicFields&) const = default;
};

// The default lengths of the built-in templates.
namespace GraphicTemplates {
// Seconds by template name: panel 3.6, title 4.5, end 5, lower-third 3.5, list 6, logos 8,
// thumbnail 4.
const std::map<std::string, double, std::less<>>& seconds();
} // namespace GraphicTemplates

} // namespace DodedaZid
