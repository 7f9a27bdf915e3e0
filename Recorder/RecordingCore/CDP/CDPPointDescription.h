#pragma once
// What lies at one point of the bound browser page (CSS pixels), checked: enough for the
// agent to write a DOM target for it, with the app page and the declared surface the point
// belongs to.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace RecordingCore {

struct CDPPointDescription {
    static constexpr std::size_t maximumClasses = 16;

    struct Page {
        std::optional<std::int64_t> pageView;
        std::optional<std::string> pageSelector;
        std::optional<std::string> tag;
        std::optional<std::string> text;

        static Page fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Page&) const = default;
    };
    struct Surface {
        std::string id;
        std::optional<std::int64_t> index;
        std::optional<std::string> selector;
        std::optional<std::string> tag;
        std::optional<std::string> text;

        static Surface fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Surface&) const = default;
    };

    std::string source = "app";
    std::optional<std::string> tag;
    std::optional<std::string> id;
    std::vector<std::string> classes;
    std::optional<std::string> text;
    std::optional<std::string> uiId;
    std::optional<CoordinateRect> uiIdRect;
    std::optional<std::string> suggestedUiId;
    std::optional<std::string> selector;
    std::optional<Page> page;
    std::optional<Surface> surface;

    // The describe script's answer; throws RecordingError invalid.
    static CDPPointDescription parse(const CDPJSON& answer);

    static CDPPointDescription fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPPointDescription&) const = default;
};

} // namespace RecordingCore
