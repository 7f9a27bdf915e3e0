#pragma once
// Facts about a scene's media that the compiler loads beside the documents.
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>

namespace DodedaZid {

// The voice of one narration item: its status ("ready" when a measured recording is
// present; "missing", "stale" and other words otherwise) and the facts of its clip
// ("path", "samples", "sampleRate", "sha", "key", "words").
struct VoiceEntry {
    std::string status;
    std::optional<JSONObject> clip;

    bool operator==(const VoiceEntry&) const = default;
};

} // namespace DodedaZid
