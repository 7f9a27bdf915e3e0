#pragma once
// A key press shown on screen as a caption, on a scene's output frame clock.
#include "DodedaZid/JSON/JSONValue.h"

#include <set>
#include <string_view>
#include <utility>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct FrameRate;
struct OutputSettings;
struct Shot;
namespace FramingCompiler {
struct ShownTake;
}

struct ResolvedKeyPress {
    // The event id of the recorded action; later captions of one action add "." and their
    // ordinal from 1 (".2", ".3").
    std::string id;
    std::string sceneId;
    // The key caps in display order.
    std::vector<std::string> caps;
    // Set only when 2 or more presses were folded into the caption.
    std::optional<std::int64_t> count;
    // First frame shown, and the first frame no longer shown.
    std::int64_t start = 0;
    std::int64_t end = 0;

    static ResolvedKeyPress fromJSON(const JSONValue& json, const std::string& path);
    // "count" only when set.
    JSONValue json() const;

    // The caps joined, then " ×" and the count when set: "⌘⇧Z ×3".
    std::string label() const;
    // The caps' spoken names joined with blanks, then ", 3 times" when counted.
    std::string spokenName() const;

    bool operator==(const ResolvedKeyPress&) const = default;
};

// How a chord string such as "cmd+shift+z" is shown as key caps.
namespace KeyCaps {

// The display order of modifiers.
inline constexpr std::array<std::string_view, 5> modifierOrder = {"ctrl", "option", "shift", "cmd", "fn"};
// The cap of a modifier, of a named key, and the spoken name of a cap; none when the table
// has no entry.
std::optional<std::string_view> modifierSymbol(std::string_view modifier);
std::optional<std::string_view> keyName(std::string_view key);
std::optional<std::string_view> spokenName(std::string_view cap);

// The caps to show, or none when the chord is plain typing (a single character alone or
// with shift) or malformed (nothing after the last "+").
std::optional<std::vector<std::string>> caps(std::string_view chord);

} // namespace KeyCaps

// Turns the key input recorded in a scene's takes into the scene's key captions.
namespace KeyPressCompiler {

// How long a caption stays after its last press.
inline constexpr double holdSeconds = 1.5;
// The longest gap between presses of one chord that still folds them into one caption.
inline constexpr double repeatSeconds = 0.8;
// The spacing of presses whose key-down times do not match the keys.
inline constexpr double pressSpacing = 0.15;
// The most repetitions of one action's keys that are turned into presses.
inline constexpr std::int64_t mostRepetitions = 10000;

// A caption while presses are collected.
struct Pressed {
    std::string id;
    std::vector<std::string> caps;
    // The first press, on the take's clock.
    double seconds = 0;
    std::string sourceId;
    std::int64_t count = 1;
    double lastSeconds = 0;
    bool operator==(const Pressed&) const = default;
};

// Whether the brand shows key captions by default: its "keyPresses"."show" when a Boolean.
bool brandShows(const std::optional<JSONObject>& canvas);

// The presses of the shown takes in take, action and press order, folded.
std::vector<Pressed> pressed(const std::vector<FramingCompiler::ShownTake>& shown);

// The captions shown, and the captions switched off by the output settings or the brand.
// Never throws.
std::pair<std::vector<ResolvedKeyPress>, std::vector<ResolvedKeyPress>>
resolve(const std::string& sceneId, const std::vector<Shot>& shots, const FrameRate& rate, std::int64_t totalFrames,
        const std::vector<FramingCompiler::ShownTake>& shown, const OutputSettings& output, bool brandShows);

} // namespace KeyPressCompiler

// The key presses with which the recorder enters or replaces a value in a text field
// (select all, clear, move the caret, paste): how they are recognised, and whether
// narration speaks of them while the video never shows them.
namespace EntryMechanics {

// One recorded action as these rules see it.
struct Item {
    std::string tool;
    std::optional<std::string> keys;
    // The action types or pastes text into a field.
    bool entersText = false;
    bool operator==(const Item&) const = default;
};

struct Mentions {
    std::optional<std::string> selectAll;
    std::optional<std::string> clipboard;
    bool isEmpty() const { return !selectAll && !clipboard; }
    bool operator==(const Mentions&) const = default;
};

struct Shown {
    bool selectAll = false;
    bool clipboard = false;
    bool operator==(const Shown&) const = default;
};

inline const std::set<std::string, std::less<>> passiveTools = {"move", "wait", "see"};
inline const std::set<std::string, std::less<>> clearingSet = {"cmd+a", "backspace", "delete"};
inline const std::set<std::string, std::less<>> positioningSet = {"cmd+down", "cmd+up", "cmd+left",
                                                                  "cmd+right", "end",    "home"};
inline const std::set<std::string, std::less<>> clipboardChords = {"cmd+c", "cmd+x", "cmd+v", "cmd+shift+v",
                                                                   "cmd+option+shift+v"};

// The chords of a keys string in normal form: lower case, "cmd" for "command" and "⌘",
// arrow names shortened ("cmd+arrowdown" becomes "cmd+down").
std::vector<std::string> normalisedChords(std::string_view keys);
// The normalised chords when there is one and every one selects or clears text.
std::optional<std::vector<std::string>> clearingChords(std::string_view keys);
// The keys clear a field: clearing chords, one of them select-all.
bool clearsField(std::string_view keys);
// The indices of the presses that belong to a text entry.
std::set<std::size_t> partOfEntry(const std::vector<Item>& items);
// The first passages of a narration text that mention select-all and the clipboard.
Mentions mentions(std::string_view text);
// Whether the shown key captions (keys strings as written) include select-all or clipboard keys.
Shown shows(const std::vector<std::string>& shownKeys);
// The question for the agent when narration speaks of mechanics the video never shows.
std::optional<std::string> question(std::string_view text, const std::vector<std::string>& shownKeys);

} // namespace EntryMechanics

} // namespace DodedaZid
