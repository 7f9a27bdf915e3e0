#pragma once
// A key press shown on screen as a caption, on a scene's output frame clock.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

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

    bool operator==(const ResolvedKeyPress&) const = default;
};

} // namespace DodedaZid
