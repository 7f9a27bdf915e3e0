#pragma once
// Graphics over the picture and transitions between scenes, placed on the output frame
// clock of a compiled schedule: from the scene's first frame in a scene schedule, from the
// tutorial's first frame in the tutorial schedule.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

// One graphic overlay of a scene, cut to the frames on which it is seen: output frames
// startFrame to startFrame + frames − 1, at its own time (f − startFrame + offsetFrames) / fps.
struct ResolvedOverlay {
    std::string id;
    std::string sceneId;
    std::int64_t startFrame = 0;
    std::int64_t frames = 0;
    // The overlay's own full length; longer than the shown frames when a scene edge cuts it.
    double durationSeconds = 0;
    // Frames of its animation already passed on its first shown frame.
    std::int64_t offsetFrames = 0;
    // The graphic's content fields, carried as they are.
    JSONObject graphic;

    // A "graphic" that is missing or not an object reads as an empty object.
    static ResolvedOverlay fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ResolvedOverlay&) const = default;
};

// The transition that leads into a scene (a cut has no record): under way on output frames
// start to start + frames − 1, start being startFrame or 0.
struct ResolvedTransition {
    // The direction words, by index.
    static constexpr std::array<std::string_view, 10> directions = {
        "left", "right", "up", "down", "up-right", "up-left", "down-right", "down-left", "horizontal", "vertical"};

    std::string type;
    std::int64_t frames = 0;
    std::optional<std::string> color;
    // Set in the tutorial schedule only.
    std::optional<std::string> sceneId;
    std::optional<std::int64_t> startFrame;
    std::optional<std::uint8_t> directionIndex;
    // Where a targeted transition opens, as fractions of the picture: a point [x, y] and an
    // area [x, y, width, height].
    std::optional<std::array<double, 2>> origin;
    std::optional<std::array<double, 4>> area;

    ResolvedTransition() = default;
    ResolvedTransition(std::string type, std::int64_t frames, std::optional<std::string> color,
                       std::optional<std::string_view> direction);

    // The word of directionIndex.
    std::optional<std::string_view> direction() const;
    // One of the ten words exactly sets the index; anything else (or none) clears it.
    void setDirection(std::optional<std::string_view> word);

    // A direction word outside the table, and an "origin" or "area" without exactly 2 or
    // 4 numbers, read as absent without an error.
    static ResolvedTransition fromJSON(const JSONValue& json, const std::string& path);
    // "origin" and "area" rounded to four decimals (halves away from zero).
    JSONValue json() const;

    bool operator==(const ResolvedTransition&) const = default;
};

} // namespace DodedaZid
