#include "DodedaZid/Model/QualityContract.h"

#include "DodedaZid/JSON/JSONReading.h"
#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

std::optional<std::size_t> QualityContract::index(std::string_view name) {
    for (std::size_t i = 0; i < qualityKeys.size(); ++i)
        if (qualityKeys[i] == name)
            return i;
    return std::nullopt;
}

QualityContract QualityContract::fromJSON(const JSONValue& json, const std::string& path) {
    JSONReader reader(json, path);
    QualityContract contract;
    contract.reduceUncovered = reader.boolean("reduceUncovered");
    for (std::size_t i = 0; i < qualityKeys.size(); ++i) {
        const std::string key(qualityKeys[i]);
        const JSONValue* value = reader.object().get(key);
        if (!value || value->isNull())
            continue;
        auto number = value->numberValue();
        if (!number)
            throw StudioError(path + "." + key + ": must be a number or null.");
        contract.setLimit(i, *number);
    }
    contract.requireListening = reader.boolean("requireListening");
    contract.requireAlignmentEvidence = reader.boolean("requireAlignmentEvidence");
    contract.allowDeadAirScenes = reader.strings("allowDeadAirScenes");
    contract.speedRampSeconds = reader.optionalNumber("speedRampSeconds");
    return contract;
}

JSONValue QualityContract::json() const {
    JSONObject object;
    object.set("reduceUncovered", reduceUncovered);
    for (std::size_t i = 0; i < qualityKeys.size(); ++i)
        if (ownBits_ & (1u << i))
            object.set(std::string(qualityKeys[i]), limits_[i]);
    object.set("requireListening", requireListening);
    object.set("requireAlignmentEvidence", requireAlignmentEvidence);
    object.set("allowDeadAirScenes", allowDeadAirScenes);
    object.setIfPresent("speedRampSeconds", speedRampSeconds);
    return object;
}

std::set<std::string> QualityContract::given() const {
    std::set<std::string> keys;
    for (std::size_t i = 0; i < qualityKeys.size(); ++i)
        if (ownBits_ & (1u << i))
            keys.emplace(qualityKeys[i]);
    return keys;
}

std::optional<double> QualityContract::value(std::string_view name) const {
    if (auto i = index(name))
        return limits_[*i];
    return std::nullopt;
}

std::optional<double> QualityContract::ownValue(std::string_view name) const {
    if (auto i = index(name); i && (ownBits_ & (1u << *i)))
        return limits_[*i];
    return std::nullopt;
}

void QualityContract::follow(const Pace& pace) {
    const std::uint8_t own = ownBits_;
    for (std::size_t i = 0; i < qualityKeys.size(); ++i)
        if (!(own & (1u << i)))
            if (auto limit = pace.value(qualityKeys[i]))
                setLimit(i, *limit);
    ownBits_ = own;
}

} // namespace DodedaZid
