#pragma once
// The actionable targets the bound page offers (the app's own list, or what the locate
// script finds): each control id with its tag, label, visibility and box in CSS pixels.
#include "Recorder/RecordingCore/CDP/CDPJSON.h"
#include "Recorder/RecordingCore/CursorGeometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore {

struct CDPTargetList {
    static constexpr std::size_t maximumEntries = 500;
    static constexpr std::size_t maximumPrefixLength = 512;

    struct Entry {
        std::string uiId;
        std::optional<std::string> tag;
        std::optional<std::string> label;
        std::optional<bool> visible;
        std::optional<CoordinateRect> rect;

        static Entry fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Entry&) const = default;
    };

    std::string source = "app";
    std::vector<Entry> targets;
    bool truncated = false;

    // The id prefix unchanged: at most 512 characters, no NUL. Throws RecordingError invalid.
    static std::string checkedPrefix(std::string_view prefix);
    // The script's answer {targets: [...]}: the first 500 elements looked at, malformed
    // entries skipped. Throws RecordingError invalid.
    static CDPTargetList parse(const CDPJSON& answer);

    static CDPTargetList fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const CDPTargetList&) const = default;
};

} // namespace RecordingCore
