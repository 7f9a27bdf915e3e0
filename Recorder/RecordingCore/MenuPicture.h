#pragma once
// A native menu command as the recorder describes it before performing it: the path of
// titles from the menu bar to the command, the items of every menu opened on the way,
// the bar's titles and whether the menu looked dark, with the timing of the animated
// menu that the pointer movie draws for it. All operations are pure.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct MenuPicture {
    struct Item {
        // Empty for a separator.
        std::string title;
        // The key equivalent as the menu shows it.
        std::optional<std::string> shortcut;
        bool enabled = true;
        bool submenu = false;

        static Item fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Item&) const = default;
    };

    struct Menu {
        std::vector<Item> items;
        // The index of the item chosen in this menu.
        std::int64_t chosen = 0;

        static Menu fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Menu&) const = default;
    };

    struct Bar {
        std::vector<std::string> titles;
        std::int64_t chosen = 0;
        bool operator==(const Bar&) const = default;
    };

    // The bar's menu title, then the item chosen in each opened menu; one entry more
    // than menus.
    std::vector<std::string> path;
    std::vector<Menu> menus;
    // Absent when unknown: the frame decides.
    std::optional<bool> dark;
    // Left to right; the logo menu's title is U+F8FF and the one at index 1 is the
    // application's menu.
    std::optional<std::vector<std::string>> barTitles;
    std::optional<std::int64_t> chosenBarIndex;

    // The logo menu's title as the platform writes it.
    static constexpr std::string_view logoTitle = "\xEF\xA3\xBF";

    // Animation timing, in seconds from the start of the showing.
    static constexpr double barFadeSeconds = 0.24;
    static constexpr double approachSeconds = 0.72;
    static constexpr double titleHoldSeconds = 0.45;
    static constexpr double titleHighlightTime = 0.62;
    static constexpr double pointerSpeedPointsPerSecond = 340;
    static constexpr double openAnimSeconds = 0.18;
    static constexpr double levelDwellSeconds = 0.38;
    static constexpr double confirmSeconds = 0.4;
    static constexpr double postPressHoldSeconds = 0.14;
    static constexpr double closeFadeSeconds = 0.18;

    // Row heights in points: an item with a title, and a separator.
    static constexpr double itemRowHeight = 22;
    static constexpr double separatorRowHeight = 9;

    // Whether the picture may be drawn: 2 to 6 path entries, one menu fewer, menus of 1
    // to 40 items with a chosen index among them, and texts within their lengths.
    bool valid() const;
    // The bar to draw: the recorded bar when it and its chosen index are usable, else the
    // logo menu and the path's first title with the latter chosen.
    Bar resolvedBar() const;

    // The pointer's travel in points to a level's chosen row.
    double levelTravelPoints(std::int64_t level) const;
    double levelGlideSeconds(std::int64_t level) const;
    double levelDuration(std::int64_t level) const;
    double levelOpenStart(std::int64_t level) const;
    double levelHighlightTime(std::int64_t level) const;
    double pressSeconds() const;
    double leadSeconds() const;
    double closeFadeStart() const;
    double totalSeconds() const;
    std::int64_t totalNanoseconds() const;

    // The time on the animation clock: a showing cut short runs the whole animation
    // faster, and the clock holds at the end.
    double animationTime(double elapsed, double actualDuration) const;

    static double smoothstep(double x);

    // A missing required key or a wrong type throws RecordingError invalid.
    static MenuPicture fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    // Compact, in field order, as the recorder stores it in a journal event.
    std::string encoded() const;

    bool operator==(const MenuPicture&) const = default;
};

} // namespace RecordingCore
