#pragma once
// The picture of a title scene: a template with its fields drawn over a background, for
// at least a number of seconds. Kept as a scene's "graphic".
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/GraphicFields.h"

#include <optional>
#include <string>

namespace DodedaZid {

// What a title scene's template is drawn over.
struct Background {
    std::string type;  // brand, color or image
    std::optional<std::string> color;  // #rrggbb, for a color background
    std::optional<std::string> path;   // the project-relative picture, for an image background
    std::optional<double> dim;         // 0 to 1
    std::optional<double> blur;        // 0 to 60

    Background() = default;
    // A background of the type with every other field absent.
    explicit Background(std::string type) : type(std::move(type)) {}

    static Background fromJSON(const JSONValue& json, const std::string& path);
    // "type", then "color", "path", "dim" and "blur" when present.
    JSONValue json() const;

    bool operator==(const Background&) const = default;
};

struct Graphic {
    GraphicFields fields;
    double durationSeconds = 0;  // the least length; narration and the ending hold make it longer
    std::optional<Background> background;

    Graphic() = default;
    Graphic(std::string templateName, double durationSeconds, std::optional<Background> background = std::nullopt)
        : fields(std::move(templateName)), durationSeconds(durationSeconds), background(std::move(background)) {}

    static Graphic fromJSON(const JSONValue& json, const std::string& path);
    // The template fields, then "durationSeconds", then "background" when present.
    JSONValue json() const;

    bool operator==(const Graphic&) const = default;
};

} // namespace DodedaZid
