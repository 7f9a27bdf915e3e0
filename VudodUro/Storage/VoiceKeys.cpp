#include "VudodUro/Storage/VoiceKeys.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "VudodUro/JSON/Fingerprint.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <vector>

namespace VudodUro::VoiceKeys {

namespace {

// The narration array of a scene, or none.
const JSValue::Array* narrationOf(const JSValue* scene) {
    if (!scene || !scene->isObject())
        return nullptr;
    const JSValue* narration = (*scene)["narration"];
    return narration && narration->isArray() ? narration->arrayValue() : nullptr;
}

// The nearest text from index `from` going in `direction`, skipping removed elements; a
// non-object element stops the search with no text.
std::string nearestText(const JSValue::Array& narration, std::ptrdiff_t from, std::ptrdiff_t direction) {
    for (std::ptrdiff_t i = from; i >= 0 && i < static_cast<std::ptrdiff_t>(narration.size()); i += direction) {
        const JSValue& element = narration[static_cast<std::size_t>(i)];
        if (!element.isObject())
            return "";
        if (const JSValue* removed = element["removed"]; removed && removed->isTruthy())
            continue;
        const JSValue* text = element["text"];
        return text && text->isTruthy() ? DodedaZid::jsString(*text) : "";
    }
    return "";
}

} // namespace

std::string voiceKey(const std::string& text, const JSValue& tutorialVoice, const std::optional<JSValue>& audioPath) {
    JSObject settings = tutorialVoice.isObject() ? *tutorialVoice.objectValue() : JSObject{};
    settings.remove("voiceId");
    JSObject key;
    key.set("text", JSValue(text));
    key.set("settings", JSValue(std::move(settings)));
    if (audioPath)
        key.set("audioPath", *audioPath);
    return Fingerprint::fingerprint(JSValue(std::move(key)));
}

std::string deliveryKey(const JSValue& value) { return Fingerprint::fingerprint(value); }

std::pair<std::string, std::string> continuity(const JSValue& tutorial, const std::map<std::string, JSValue>& scenes,
                                               const std::string& sceneId, const std::string& itemId) {
    const auto sceneEntry = scenes.find(sceneId);
    const JSValue::Array* narration = narrationOf(sceneEntry == scenes.end() ? nullptr : &sceneEntry->second);
    std::optional<std::size_t> item;
    if (narration) {
        for (std::size_t i = 0; i < narration->size() && !item; ++i) {
            const JSValue* id = (*narration)[i]["id"];
            if ((*narration)[i].isObject() && id && id->isString() && *id->stringValue() == itemId)
                item = i;
        }
    }
    if (!item)
        throw VudodUroError::invalidRequest("Narration item no longer exists.");

    std::optional<std::string> setting;
    if (const JSValue* voice = tutorial["voice"]; tutorial.isObject() && voice && voice->isObject())
        if (const JSValue* value = (*voice)["continuity"]; value && value->isString())
            setting = *value->stringValue();
    if (setting == "off")
        return {"", ""};
    const auto index = static_cast<std::ptrdiff_t>(*item);
    std::string previous = nearestText(*narration, index - 1, -1);
    std::string next = nearestText(*narration, index + 1, 1);
    if (setting != "tutorial")
        return {previous, next};

    std::vector<std::string> order;
    if (const JSValue* sceneOrder = tutorial["sceneOrder"]; tutorial.isObject() && sceneOrder && sceneOrder->isArray()) {
        for (const auto& element : *sceneOrder->arrayValue()) {
            if (!element.isString())
                continue;
            const auto scene = scenes.find(*element.stringValue());
            if (scene == scenes.end() || !scene->second.isObject())
                continue;
            if (const JSValue* enabled = scene->second["enabled"]; enabled && enabled->isTruthy())
                order.push_back(*element.stringValue());
        }
    }
    const auto position = std::find(order.begin(), order.end(), sceneId);
    if (position == order.end())
        return {previous, next};
    if (previous.empty() && position != order.begin()) {
        if (const auto* before = narrationOf(&scenes.at(*(position - 1))))
            previous = nearestText(*before, static_cast<std::ptrdiff_t>(before->size()) - 1, -1);
    }
    if (next.empty() && position + 1 != order.end()) {
        if (const auto* after = narrationOf(&scenes.at(*(position + 1))))
            next = nearestText(*after, 0, 1);
    }
    return {previous, next};
}

} // namespace VudodUro::VoiceKeys
