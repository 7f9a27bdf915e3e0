#include "DodedaZid/Model/MusicPreferences.h"

#include <algorithm>
#include <cmath>

#include "DodedaZid/JSON/JSONReading.h"

namespace DodedaZid {

const MusicPreferences MusicPreferences::standard{};

namespace {

// A number key: a finite number, else missing.
std::optional<double> storedNumber(const JSONObject& stored, std::string_view key) {
    if (const JSONValue* value = stored.get(key))
        if (auto number = value->numberValue(); number && std::isfinite(*number))
            return number;
    return std::nullopt;
}

// A boolean key: a Boolean, or a number (true when not zero); anything else is missing.
std::optional<bool> storedBool(const JSONObject& stored, std::string_view key) {
    if (const JSONValue* value = stored.get(key)) {
        if (auto flag = value->boolValue())
            return flag;
        if (auto number = value->numberValue())
            return *number != 0;
    }
    return std::nullopt;
}

double roundedWithin(double value, double low, double high) { return std::clamp(std::round(value), low, high); }

} // namespace

MusicLevel MusicLevel::from(const MusicPreferences& preferences) {
    return MusicLevel{preferences.belowVoiceDb, preferences.dynamic ? preferences.raiseDb : 0};
}

MusicLevel MusicLevel::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    MusicLevel level;
    level.belowVoiceDb = reader.number("belowVoiceDb");
    level.raiseDb = reader.number("raiseDb");
    return level;
}

JSONValue MusicLevel::json() const {
    JSONObject object;
    object.set("belowVoiceDb", belowVoiceDb);
    object.set("raiseDb", raiseDb);
    return object;
}

PlatformKit::Defaults MusicPreferences::appDefaults(std::optional<std::string_view>) {
    return PlatformKit::Defaults::application();
}

MusicPreferences MusicPreferences::app() { return fromDefaults(appDefaults(appIdentifier)); }

MusicPreferences MusicPreferences::fromDefaults(const PlatformKit::Defaults& defaults) {
    const JSONObject stored = defaults.values();
    MusicPreferences preferences;
    std::optional<double> below = storedNumber(stored, belowVoiceKey);
    if (!below)
        // The earlier setting held the music's base level rather than its distance below
        // the voice.
        if (auto base = storedNumber(stored, baseKey))
            below = -2 - *base;
    if (below)
        preferences.belowVoiceDb = roundedWithin(*below, belowVoiceRangeLow, belowVoiceRangeHigh);
    preferences.dynamic = storedBool(stored, dynamicKey).value_or(true);
    preferences.loop = storedBool(stored, loopKey).value_or(false);
    if (auto raise = storedNumber(stored, raiseKey))
        preferences.raiseDb = roundedWithin(*raise, raiseRangeLow, raiseRangeHigh);
    return preferences;
}

void MusicPreferences::write(PlatformKit::Defaults& defaults) const {
    defaults.update([&](JSONObject& stored) {
        stored.set(std::string(belowVoiceKey), belowVoiceDb);
        stored.set(std::string(dynamicKey), dynamic);
        stored.set(std::string(loopKey), loop);
        stored.set(std::string(raiseKey), raiseDb);
        stored.remove(baseKey);
    });
}

JSONObject MusicPreferences::musicFields() const {
    JSONObject fields;
    fields.set("belowVoiceDb", belowVoiceDb);
    fields.set("duckDb", duckDb());
    if (loop)
        fields.set("loop", true);
    return fields;
}

MusicPreferences MusicPreferences::applying(const std::optional<MusicLevel>& level) const {
    if (!level)
        return *this;
    MusicPreferences applied = *this;
    applied.belowVoiceDb = level->belowVoiceDb;
    applied.dynamic = level->raiseDb > 0;
    if (level->raiseDb > 0)
        applied.raiseDb = level->raiseDb;
    return applied;
}

} // namespace DodedaZid
