#pragma once
// What a scene's recording is shown on: the brand's canvas, or custom settings that say
// what lies behind the recording, how much room it has, whether it casts a shadow and
// whether it fills the video instead.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

// What lies behind the recording.
struct CanvasBackground {
    enum class Kind { color, gradient, image, brand, blur };

    Kind kind = Kind::brand;
    std::string color;                // "#RRGGBB" as written, for Kind::color
    std::vector<std::string> colors;  // 2 to 6 colours, for Kind::gradient
    double angle = 135;               // degrees, for Kind::gradient
    std::string image;                // the picture's path, for Kind::image

    static CanvasBackground ofColor(std::string color);
    static CanvasBackground ofGradient(std::vector<std::string> colors, double angle = 135);
    static CanvasBackground ofImage(std::string path);
    static CanvasBackground brand();
    static CanvasBackground blur();

    static CanvasBackground fromJSON(const JSONValue& json, const std::string& path);
    // A colour as its text; {"gradient": [...], "angle": a} with the angle always; {"image":
    // path}; "brand"; "blur".
    JSONValue json() const;

    // Same case with equal payloads (a gradient's colours in order, and its angle).
    bool operator==(const CanvasBackground& other) const;
};

// Whether the text is a colour: "#" and six hexadecimal digits (their full-width forms
// count too).
bool isCanvasColor(std::string_view text);

// Custom canvas settings; a field left out is the brand's choice.
struct CanvasSettings {
    std::optional<CanvasBackground> background;
    std::optional<double> padding;  // room around the recording, a fraction of the video's height
    // The recording's corner radius in points. Set in memory only, by the person's framing
    // picture; never read from JSON nor written.
    std::optional<double> corners;
    std::optional<bool> shadow;
    // No background: the recording fills the video without padding, rounded corners or
    // shadow.
    std::optional<bool> fill;

    CanvasSettings(std::optional<CanvasBackground> background = std::nullopt,
                   std::optional<double> padding = std::nullopt, std::optional<double> corners = std::nullopt,
                   std::optional<bool> shadow = std::nullopt, std::optional<bool> fill = std::nullopt)
        : background(std::move(background)), padding(padding), corners(corners), shadow(shadow), fill(fill) {}

    static CanvasSettings fromJSON(const JSONValue& json, const std::string& path);
    // "background", "padding", "shadow", "fill", each when set.
    JSONValue json() const;

    bool operator==(const CanvasSettings&) const = default;
};

struct FramingCanvas {
    enum class Kind { custom, brand };

    Kind kind = Kind::brand;
    CanvasSettings settings;  // for Kind::custom

    static FramingCanvas ofCustom(CanvasSettings settings);
    static FramingCanvas brand();

    bool isBrand() const { return kind == Kind::brand; }

    static FramingCanvas fromJSON(const JSONValue& json, const std::string& path);
    // "brand", or the settings' object.
    JSONValue json() const;

    // Both the brand's, or both custom with equal settings.
    bool operator==(const FramingCanvas& other) const;
};

} // namespace DodedaZid
