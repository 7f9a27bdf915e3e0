#include "VudodUro/Storage/VoiceEntry.h"

#include "VudodUro/VudodUroError.h"

namespace VudodUro {

namespace {

std::optional<std::string> stringMember(const JSValue& json, const char* key) {
    const JSValue* value = json[key];
    return value && value->isString() ? std::optional<std::string>(*value->stringValue()) : std::nullopt;
}

std::optional<std::int64_t> integerMember(const JSValue& json, const char* key) {
    const JSValue* value = json[key];
    return value ? intValue(*value) : std::nullopt;
}

std::optional<JSValue> member(const JSValue& json, const char* key) {
    const JSValue* value = json[key];
    return value ? std::optional<JSValue>(*value) : std::nullopt;
}

template <class T>
void setOrRemove(JSObject& object, const std::string& key, const std::optional<T>& value) {
    if (value)
        object.set(key, JSValue(*value));
    else
        object.remove(key);
}

bool sameJSON(const std::optional<JSValue>& a, const std::optional<JSValue>& b) {
    return a.has_value() == b.has_value() && (!a || jsEqual(*a, *b));
}

} // namespace

std::string toString(VoiceEntry::Readiness readiness) {
    switch (readiness) {
    case VoiceEntry::Readiness::ready: return "ready";
    case VoiceEntry::Readiness::stale: return "stale";
    case VoiceEntry::Readiness::missing: return "missing";
    }
    return "missing";
}

VoiceEntry VoiceEntry::fromJSON(const JSValue& json) {
    const auto path = stringMember(json, "path");
    const auto samples = integerMember(json, "samples");
    if (!json.isObject() || !path || !samples)
        throw VudodUroError::file("A voice entry needs a path and a sample count.");
    VoiceEntry entry;
    entry.path = *path;
    entry.samples = *samples;
    entry.metadataPath = stringMember(json, "metadataPath");
    entry.key = stringMember(json, "key");
    entry.text = stringMember(json, "text");
    entry.sha = stringMember(json, "sha");
    entry.origin = stringMember(json, "origin");
    entry.createdAt = stringMember(json, "createdAt");
    entry.deliveryKey = stringMember(json, "deliveryKey");
    entry.voiceId = stringMember(json, "voiceId");
    entry.settingsKey = stringMember(json, "settingsKey");
    entry.rawPath = stringMember(json, "rawPath");
    entry.inputPath = stringMember(json, "inputPath");
    entry.itemKeyVersion = integerMember(json, "itemKeyVersion");
    entry.tailCleanupVersion = integerMember(json, "tailCleanupVersion");
    entry.trimVersion = integerMember(json, "trimVersion");
    entry.sampleRate = integerMember(json, "sampleRate").value_or(48000);
    const JSValue* words = json["words"];
    entry.words = WordTiming::list(words);
    entry.wordsAreLossy = words && words->isArray() && words->arrayValue()->size() != entry.words.size();
    entry.inputIdentity = member(json, "inputIdentity");
    entry.source = *json.objectValue();
    return entry;
}

JSValue VoiceEntry::jsonValue() const {
    JSObject object = source;
    object.set("path", JSValue(path));
    setOrRemove(object, "metadataPath", metadataPath);
    setOrRemove(object, "key", key);
    setOrRemove(object, "itemKeyVersion", itemKeyVersion);
    setOrRemove(object, "text", text);
    object.set("samples", JSValue(samples));
    object.set("sampleRate", JSValue(sampleRate));
    setOrRemove(object, "sha", sha);
    if (!wordsAreLossy)
        object.set("words", wordsJSON(words));
    setOrRemove(object, "origin", origin);
    setOrRemove(object, "createdAt", createdAt);
    setOrRemove(object, "tailCleanupVersion", tailCleanupVersion);
    setOrRemove(object, "trimVersion", trimVersion);
    setOrRemove(object, "deliveryKey", deliveryKey);
    setOrRemove(object, "voiceId", voiceId);
    setOrRemove(object, "settingsKey", settingsKey);
    setOrRemove(object, "rawPath", rawPath);
    setOrRemove(object, "inputPath", inputPath);
    setOrRemove(object, "inputIdentity", inputIdentity);
    return object;
}

bool VoiceEntry::fileLooksComplete(const ProjectFiles& files) const {
    try {
        const auto size = files.size(path);
        return size && *size == samples * 2 + 44;
    } catch (const VudodUroError&) {
        return false;
    }
}

VoiceEntry::Readiness VoiceEntry::readiness(const std::string& expectedKey, const ProjectFiles& files) const {
    if (!fileLooksComplete(files))
        return Readiness::missing;
    return key == expectedKey ? Readiness::ready : Readiness::stale;
}

bool VoiceEntry::operator==(const VoiceEntry& o) const {
    return path == o.path && metadataPath == o.metadataPath && key == o.key && itemKeyVersion == o.itemKeyVersion &&
           text == o.text && samples == o.samples && sampleRate == o.sampleRate && sha == o.sha && words == o.words &&
           origin == o.origin && createdAt == o.createdAt && tailCleanupVersion == o.tailCleanupVersion &&
           trimVersion == o.trimVersion && deliveryKey == o.deliveryKey && voiceId == o.voiceId &&
           settingsKey == o.settingsKey && rawPath == o.rawPath && inputPath == o.inputPath &&
           sameJSON(inputIdentity, o.inputIdentity) && jsEqual(source, o.source) && wordsAreLossy == o.wordsAreLossy;
}

VoiceMetadata VoiceMetadata::fromJSON(const JSValue& json) {
    if (!json.isObject())
        throw VudodUroError::file("Voice metadata must be a JSON object.");
    VoiceMetadata metadata;
    metadata.text = stringMember(json, "text");
    metadata.origin = stringMember(json, "origin");
    metadata.sourcePath = stringMember(json, "sourcePath");
    metadata.requestId = stringMember(json, "requestId");
    metadata.samples = integerMember(json, "samples");
    metadata.originalSamples = integerMember(json, "originalSamples");
    metadata.sampleRate = integerMember(json, "sampleRate");
    metadata.characters = integerMember(json, "characters");
    metadata.words = WordTiming::list(json["words"]);
    metadata.alignment = member(json, "alignment");
    metadata.cleanup = member(json, "cleanup");
    metadata.source = *json.objectValue();
    return metadata;
}

std::optional<CharacterAlignment> VoiceMetadata::characterAlignment() const {
    return alignment ? CharacterAlignment::fromJSON(&*alignment) : std::nullopt;
}

JSValue VoiceMetadata::make(const std::string& text, const std::vector<WordTiming>& words, const std::optional<JSValue>& alignment,
                            std::int64_t samples, std::int64_t originalSamples, const std::string& origin, const JSValue& cleanup,
                            const std::optional<std::string>& requestId, std::optional<std::int64_t> characters) {
    JSObject object;
    object.set("text", JSValue(text));
    object.set("words", wordsJSON(words));
    if (alignment)
        object.set("alignment", *alignment);
    object.set("samples", JSValue(samples));
    object.set("originalSamples", JSValue(originalSamples));
    object.set("sampleRate", JSValue(48000));
    object.set("origin", JSValue(origin));
    object.set("cleanup", cleanup);
    if (requestId && !requestId->empty())
        object.set("requestId", JSValue(*requestId));
    if (characters)
        object.set("characters", JSValue(*characters));
    return object;
}

bool VoiceMetadata::operator==(const VoiceMetadata& o) const {
    return text == o.text && words == o.words && sameJSON(alignment, o.alignment) && samples == o.samples &&
           originalSamples == o.originalSamples && sampleRate == o.sampleRate && origin == o.origin &&
           sameJSON(cleanup, o.cleanup) && sourcePath == o.sourcePath && requestId == o.requestId &&
           characters == o.characters && jsEqual(source, o.source);
}

} // namespace VudodUro
