#pragma once
// What a compile of a loaded project reports per scene, as far as the voice work of the
// project folder store reads it: the take the scene's compile used, its compiled schedule,
// and one voice entry per narration item with the status and key the compile measured.
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct SceneReport {
    // One narration item's voice as the compile found it.
    struct Voice {
        std::string id;
        // "ready", "stale", "missing", "import-needed" or "invalid-import".
        std::string status;
        std::string key;
        // The stored voice entry of the scene state document.
        std::optional<JSONObject> clip;
        std::optional<std::string> error;
        bool operator==(const Voice&) const = default;
    };

    std::string sceneId;
    std::optional<std::string> takeId;
    std::optional<ScenePlan> plan;
    // In narration order.
    std::vector<Voice> voices;
};

struct ProjectCompilation {
    std::vector<SceneReport> scenes;
};

} // namespace DodedaZid
