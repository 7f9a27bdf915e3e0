#pragma once
// A private area of a scene tied to the source that shows its take, so that drawing can
// cover it with a black box over that source's picture.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/PrivateArea.h"

#include <map>
#include <string>
#include <vector>

namespace DodedaZid {

class Scene;

struct ResolvedPrivateArea {
    std::string sceneId;
    // The source id of the recording that shows the area's take (its movie's path).
    std::string sourceId;
    PrivateArea area;

    // The scene's areas in document order whose take is shown (take id to source id);
    // areas of takes not shown are dropped. Never fails.
    static std::vector<ResolvedPrivateArea> resolve(const Scene& scene, const std::map<std::string, std::string>& shown);

    // One flat object: the two ids, then the area's own keys in its order.
    static ResolvedPrivateArea fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ResolvedPrivateArea&) const = default;
};

} // namespace DodedaZid
