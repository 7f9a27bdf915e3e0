#pragma once
// A brand graphic drawn over a recorded scene for a while, starting at a time of the
// scene's output clock or at a narration line (optionally at one of its spoken words).
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/GraphicFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace DodedaZid {

struct OverlayStart {
    enum class Kind { scene, narration };

    Kind kind = Kind::scene;
    double seconds = 0;                     // on the scene's output clock, for Kind::scene
    std::string narrationId;                // the narration line, for Kind::narration
    double offsetSeconds = 0;               // negative is earlier
    std::optional<std::string> word;        // a spoken word of the line
    std::optional<std::int64_t> occurrence; // which occurrence of the word

    static OverlayStart ofScene(double seconds);
    static OverlayStart ofNarration(std::string narrationId, double offsetSeconds,
                                    std::optional<std::string> word = std::nullopt,
                                    std::optional<std::int64_t> occurrence = std::nullopt);

    static OverlayStart fromJSON(const JSONValue& json, const std::string& path);
    // "type" and "seconds"; or "type", "narrationId", "offsetSeconds", then "word" and
    // "occurrence" when present.
    JSONValue json() const;

    // Same case with equal payloads.
    bool operator==(const OverlayStart& other) const;
};

struct Overlay {
    std::string id;  // unique among the scene's overlays
    GraphicFields fields;
    OverlayStart start;
    double durationSeconds = 0;

    Overlay() = default;
    Overlay(std::string id, std::string templateName, OverlayStart start, double durationSeconds)
        : id(std::move(id)), fields(std::move(templateName)), start(std::move(start)),
          durationSeconds(durationSeconds) {}

    static Overlay fromJSON(const JSONValue& json, const std::string& path);
    // "id", the template fields, "start", "durationSeconds".
    JSONValue json() const;

    bool operator==(const Overlay&) const = default;
};

} // namespace DodedaZid
