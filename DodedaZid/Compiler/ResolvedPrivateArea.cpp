#include "DodedaZid/Compiler/ResolvedPrivateArea.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/Model/Scene.h"

namespace DodedaZid {

std::vector<ResolvedPrivateArea> ResolvedPrivateArea::resolve(const Scene& scene,
                                                              const std::map<std::string, std::string>& shown) {
    std::vector<ResolvedPrivateArea> resolved;
    if (!scene.privateAreas)
        return resolved;
    for (const auto& area : *scene.privateAreas) {
        const auto source = shown.find(area.take);
        if (source != shown.end())
            resolved.push_back(ResolvedPrivateArea{scene.id, source->second, area});
    }
    return resolved;
}

ResolvedPrivateArea ResolvedPrivateArea::fromJSON(const JSONValue& json, const std::string& path) {
    const JSONReader reader(json, path);
    ResolvedPrivateArea resolved;
    resolved.sceneId = reader.string("sceneId");
    resolved.sourceId = reader.string("sourceId");
    resolved.area = PrivateArea::fromJSON(json, path);
    return resolved;
}

JSONValue ResolvedPrivateArea::json() const {
    JSONObject object;
    object.set("sceneId", sceneId);
    object.set("sourceId", sourceId);
    const JSONValue own = area.json();
    for (const auto& [key, value] : *own.objectValue())
        object.set(key, value);
    return object;
}

} // namespace DodedaZid
