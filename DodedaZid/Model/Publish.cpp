#include "DodedaZid/Model/Publish.h"

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

PublishChapter PublishChapter::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    PublishChapter chapter;
    chapter.sceneId = reader.string("sceneId");
    chapter.title = reader.string("title");
    return chapter;
}

JSONValue PublishChapter::json() const {
    JSONObject object;
    object.set("sceneId", sceneId);
    object.set("title", title);
    return object;
}

Publish Publish::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    Publish publish;
    publish.title = reader.string("title");
    publish.description = reader.string("description");
    publish.tags = reader.strings("tags");
    // A present key is read whatever it holds, so a null plan is refused, not dropped.
    if (reader.object().has("chapters"))
        publish.chapters = reader.array("chapters", &PublishChapter::fromJSON);
    publish.summary = reader.optionalString("summary");
    return publish;
}

JSONValue Publish::json() const {
    JSONObject object;
    object.set("title", title);
    object.set("description", description);
    object.set("tags", tags);
    object.setIfPresent("chapters", chapters);
    object.setIfPresent("summary", summary);
    return object;
}

} // namespace DodedaZid
