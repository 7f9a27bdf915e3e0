#pragma once
// One title graphic as the graphics code draws it: the template, its texts, when its
// parts come and go, its size and pace, its background and free fields for brand template
// pages; and one scene transition as drawn. Plain values read from and written to JSON,
// every field but the template (the type) optional. Equality compares text as text and
// numbers numerically, and the free fields as a mapping.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/Graphic.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace GraphicsKit {

struct Graphic {
    struct TimedText {
        std::optional<std::string> text;
        std::optional<double> at;
    };
    struct LogoItem {
        std::optional<std::string> name;
        std::optional<std::string> path;  // SVG path data in a 24 × 24 box
        std::optional<std::string> color;
        std::optional<double> at;
        std::optional<double> outAt;
    };
    struct LogoRow {
        std::optional<std::vector<LogoItem>> items;
        std::optional<double> at;
        std::optional<double> outAt;
        std::optional<double> y;
    };
    // The full-frame background is the documents' own record.
    using Background = DodedaZid::Background;
    // type "brand", every other field absent.
    static const Background& brandBackground();

    std::string template_;
    std::optional<std::string> heading;
    std::optional<std::vector<std::string>> lines;
    std::optional<std::string> kicker;
    std::optional<std::string> note;
    std::optional<std::string> url;
    std::optional<std::vector<TimedText>> items;
    std::optional<std::vector<LogoRow>> rows;
    std::optional<std::string> title;
    std::optional<std::vector<TimedText>> chips;
    std::optional<double> pace;
    std::optional<double> size;
    std::optional<bool> exit;
    std::optional<std::string> logo;
    std::optional<std::string> position;
    std::optional<bool> scrim;
    std::optional<double> headingAt;
    std::optional<double> headingOutAt;
    std::optional<double> titleAt;
    std::optional<double> durationSeconds;
    std::optional<Background> background;
    std::optional<std::map<std::string, DodedaZid::JSONValue>> fields;

    Graphic() = default;
    explicit Graphic(std::string templateName) : template_(std::move(templateName)) {}

    // Throws StudioError with the JSON path of the first field of the wrong type.
    static Graphic fromJSON(const DodedaZid::JSONValue& json, const std::string& path = "$");
    // A member for each present field, in field order.
    DodedaZid::JSONValue json() const;

    // The normal form that keys cached pictures: empty texts and lists absent, pace 1 when
    // absent, no duration, background or free fields.
    Graphic pictureContent() const;

    bool operator==(const Graphic& other) const;
    std::size_t hash() const;
};

struct TransitionSpec {
    std::string type;
    std::optional<double> durationSeconds;
    std::optional<std::string> color;
    std::optional<std::string> direction;
    std::optional<std::vector<double>> origin;  // x, y as fractions of the frame
    std::optional<std::vector<double>> area;    // x, y, width, height as fractions

    TransitionSpec() = default;
    explicit TransitionSpec(std::string type) : type(std::move(type)) {}

    static TransitionSpec fromJSON(const DodedaZid::JSONValue& json, const std::string& path = "$");
    DodedaZid::JSONValue json() const;

    bool operator==(const TransitionSpec& other) const;
    std::size_t hash() const;
};

} // namespace GraphicsKit
