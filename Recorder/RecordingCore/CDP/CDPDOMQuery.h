#pragma once
// The agent's dom_target: one element of the bound browser page, named by its control id,
// by a CSS selector in the top document (or in a surface's document), or by a selector
// inside the app's page view; which of several matches, and where in its visible box the
// point goes. Every check that needs no page happens when the query is made.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingCore {

struct CDPDOMQuery {
    enum class Kind { uiID, selector, pageSelector };

    // Where in the element's visible box the point goes: a named spot, or two fractions of
    // the box (0,0 its top-left corner).
    struct Anchor {
        static constexpr std::array<std::string_view, 10> names = {
            "center", "empty", "top", "bottom", "left", "right", "top-left", "top-right", "bottom-left", "bottom-right"};

        std::optional<std::string> name;
        double x = 0;
        double y = 0;

        // Throws RecordingError invalid for a name outside names.
        static Anchor named(std::string name);
        // Throws RecordingError invalid unless both are finite and within 0–1.
        static Anchor relative(double x, double y);

        // A string for a named anchor, [x, y] for a relative one.
        CDPJSON json() const;

        bool operator==(const Anchor&) const = default;
    };

    static constexpr std::size_t maximumLength = 512;

    Kind kind = Kind::selector;
    std::string value;
    std::optional<std::int64_t> index;
    std::optional<std::int64_t> pageView;
    std::optional<std::string> surface;
    std::optional<std::int64_t> surfaceIndex;
    std::optional<Anchor> at;

    // Checks the query; throws RecordingError invalid with the first failing check.
    CDPDOMQuery(Kind kind, std::string value, std::optional<std::int64_t> index = std::nullopt,
                std::optional<std::int64_t> pageView = std::nullopt, std::optional<std::string> surface = std::nullopt,
                std::optional<std::int64_t> surfaceIndex = std::nullopt, std::optional<Anchor> at = std::nullopt);

    // A surface id of a page's bridge: 1 to 32 characters, a lower-case ASCII letter first,
    // then lower-case ASCII letters, digits, "_" and "-".
    static bool validSurface(std::string_view id);

    // The dom_target object: exactly one of "ui_id", "selector" and "page_selector", then
    // "index", "page_view", "surface", "surface_index" and "at"; other keys are ignored.
    static CDPDOMQuery fromJSON(const JSONValue& json, const std::string& path = "dom_target");
    // "index" always (null when absent); the other optional keys only when present.
    JSONValue json() const;
    // Writes the query's members into an object (the evidence of an action holds them).
    void write(JSONObject& object) const;
    // The query as the locate script's argument (absent fields left out).
    CDPJSON argument() const;

    bool operator==(const CDPDOMQuery&) const = default;
};

std::string_view toString(CDPDOMQuery::Kind);
std::optional<CDPDOMQuery::Kind> parseCDPDOMQueryKind(std::string_view);

} // namespace RecordingCore
