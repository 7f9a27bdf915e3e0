#include "DodedaZid/Model/Tutorial.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/UUIDSource.h"

namespace DodedaZid {
namespace {

// A required nested object: a missing key fails with the object's own message before
// any of its fields is looked at; a present value goes to the record's reader.
template <class Record>
Record requiredObject(const JSONReader& reader, const std::string& path, const std::string& key) {
    const JSONValue* value = reader.object().get(key);
    if (!value)
        throw StudioError(path + "." + key + ": must be an object.");
    return Record::fromJSON(*value, path + "." + key);
}

// An optional nested object: null and absence both leave it unset.
template <class Record>
std::optional<Record> optionalObject(const JSONReader& reader, const std::string& path, const std::string& key) {
    const JSONValue* value = reader.object().get(key);
    if (!value || value->isNull())
        return std::nullopt;
    return Record::fromJSON(*value, path + "." + key);
}

} // namespace

Tutorial Tutorial::newTutorial(std::string title, UUIDSource& ids) {
    Tutorial tutorial(Domain::uuid("tutorial", ids), std::move(title));
    tutorial.quality = QualityContract();
    return tutorial;
}

Tutorial Tutorial::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    Tutorial tutorial;
    tutorial.format = reader.string("format");
    tutorial.version = reader.integer("version");
    tutorial.id = reader.string("id");
    tutorial.title = reader.string("title");
    tutorial.description = reader.string("description");
    tutorial.goal = reader.string("goal");
    tutorial.fixture = requiredObject<Fixture>(reader, path, "fixture");
    tutorial.sceneOrder = reader.strings("sceneOrder");
    tutorial.voice = requiredObject<VoiceSettings>(reader, path, "voice");
    tutorial.output = requiredObject<OutputSettings>(reader, path, "output");
    tutorial.publish = requiredObject<Publish>(reader, path, "publish");
    tutorial.quality = optionalObject<QualityContract>(reader, path, "quality");
    tutorial.projectPurpose = reader.optionalString("projectPurpose");
    // A present key is read whatever it holds, so a null list is refused, not dropped.
    if (reader.object().has("featureIds"))
        tutorial.featureIds = reader.strings("featureIds");
    tutorial.music = optionalObject<Music>(reader, path, "music");
    tutorial.audio = optionalObject<TutorialAudio>(reader, path, "audio");
    tutorial.brand = reader.optionalString("brand");
    tutorial.language = reader.optionalString("language");
    return tutorial;
}

JSONValue Tutorial::json() const {
    JSONObject object;
    object.set("format", format);
    object.set("version", JSONValue::integer(version));
    object.set("id", id);
    object.set("title", title);
    object.set("description", description);
    object.set("goal", goal);
    object.set("fixture", fixture);
    object.set("sceneOrder", sceneOrder);
    object.set("voice", voice);
    object.set("output", output);
    object.set("publish", publish);
    object.setIfPresent("quality", quality);
    object.setIfPresent("projectPurpose", projectPurpose);
    object.setIfPresent("featureIds", featureIds);
    object.setIfPresent("music", music);
    object.setIfPresent("audio", audio);
    object.setIfPresent("brand", brand);
    object.setIfPresent("language", language);
    return object;
}

} // namespace DodedaZid
