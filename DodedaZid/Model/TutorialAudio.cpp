#include "DodedaZid/Model/TutorialAudio.h"

#include "DodedaZid/Model/NumberField.h"

namespace DodedaZid {

AppSound AppSound::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    AppSound sound;
    sound.play = reader.optionalBoolean("play");
    sound.gainDb = reader.optionalNumber("gainDb");
    sound.duckDb = reader.optionalNumber("duckDb");
    return sound;
}

JSONValue AppSound::json() const {
    JSONObject object;
    object.setIfPresent("play", play);
    object.setIfPresent("gainDb", gainDb);
    object.setIfPresent("duckDb", duckDb);
    return object;
}

TutorialAudio TutorialAudio::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    TutorialAudio audio;
    audio.targetLufs = reader.field("targetLufs", &finiteNumber);
    audio.music = reader.optionalString("music");
    if (const JSONValue* level = reader.object().get("musicLevel"); level && !level->isNull())
        audio.musicLevel = MusicLevel::fromJSON(*level, path + ".musicLevel");
    if (const JSONValue* sound = reader.object().get("appSound"); sound && !sound->isNull())
        audio.appSound = AppSound::fromJSON(*sound, path + ".appSound");
    return audio;
}

JSONValue TutorialAudio::json() const {
    JSONObject object;
    object.set("targetLufs", targetLufs);
    object.setIfPresent("music", music);
    object.setIfPresent("musicLevel", musicLevel);
    object.setIfPresent("appSound", appSound);
    return object;
}

std::optional<JSONValue> TutorialAudio::keyJSON() const {
    JSONObject object;
    object.set("targetLufs", targetLufs);
    object.setIfPresent("appSound", appSound);
    if (object.isEmpty())
        return std::nullopt;
    return JSONValue(std::move(object));
}

std::optional<double> TutorialAudio::target(const std::optional<TutorialAudio>& audio) {
    if (!audio || audio->targetLufs.isAbsent())
        return defaultTargetLufs;
    return audio->targetLufs.value();
}

} // namespace DodedaZid
