#include "VudodUro/Listening/ListenRecord.h"

#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/Text/Normalization.h"
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Storage/ProjectFiles.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <sys/stat.h>

namespace VudodUro {

namespace {

using Object = DodedaZid::JSONObject;

const std::string* stringAt(const Object& object, std::string_view key) {
    const JSValue* value = object[key];
    return value && value->isString() ? &*value->stringValue() : nullptr;
}

std::string stringOr(const Object& object, std::string_view key) {
    const std::string* value = stringAt(object, key);
    return value ? *value : std::string();
}

std::optional<std::string> optionalString(const Object& object, std::string_view key) {
    const std::string* value = stringAt(object, key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool isVersionOne(const Object& object) {
    const JSValue* version = object["version"];
    return version && version->isNumber() && *version->numberValue() == 1;
}

bool sameText(std::string_view a, std::string_view b) {
    return a == b || PlatformKit::canonicallyComposed(a) == PlatformKit::canonicallyComposed(b);
}

std::vector<std::string> strings(const Object& object, std::string_view key) {
    std::vector<std::string> out;
    if (const JSValue* array = object[key]; array && array->isArray())
        for (const auto& element : *array->arrayValue())
            if (element.isString())
                out.push_back(*element.stringValue());
    return out;
}

void checkIds(const std::string& sceneId, const std::string& itemId) {
    if (!ProjectFiles::isValidID(sceneId) || !ProjectFiles::isValidID(itemId))
        throw VudodUroError::listening("Invalid scene or narration ID.");
}

// The bytes of a record file no larger than a record may be; none when there is no file.
std::optional<Bytes> readRecordFile(const ProjectFiles& files, const std::string& path) {
    if (const auto size = files.size(path); size && *size > ListenRecords::maxRecordBytes)
        throw VudodUroError::file("Could not read " + path + ": the file is larger than a listening record can be.");
    return files.readIfPresent(path);
}

std::optional<Object> parseObject(const Bytes& bytes) {
    try {
        JSValue value = JSONParser::parse(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        if (value.isObject())
            return *value.objectValue();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void writeValue(const ProjectFiles& files, const JSValue& value, const std::string& path) {
    const auto bytes = projectFileData(value);
    files.write(bytes, path);
}

std::string millisecondsText(std::chrono::system_clock::time_point time) {
    return PlatformKit::iso8601MillisecondsText(time);
}

} // namespace

std::string_view ListenRecord::rawValue(Status status) {
    switch (status) {
    case Status::match: return "match";
    case Status::mismatch: return "mismatch";
    case Status::accepted: return "accepted";
    }
    return "match";
}

std::optional<ListenRecord::Status> ListenRecord::statusNamed(std::string_view rawValue) {
    for (const Status status : {Status::match, Status::mismatch, Status::accepted})
        if (ListenRecord::rawValue(status) == rawValue)
            return status;
    return std::nullopt;
}

std::string_view ListenStatus::rawValue(State state) {
    switch (state) {
    case State::missing: return "missing";
    case State::invalid: return "invalid";
    case State::match: return "match";
    case State::mismatch: return "mismatch";
    case State::accepted: return "accepted";
    }
    return "missing";
}

std::optional<ListenStatus::State> ListenStatus::stateNamed(std::string_view rawValue) {
    for (const State state : {State::missing, State::invalid, State::match, State::mismatch, State::accepted})
        if (ListenStatus::rawValue(state) == rawValue)
            return state;
    return std::nullopt;
}

ListenRecord ListenRecord::fromJSON(const JSValue& json) {
    const auto invalid = [] { return VudodUroError::listening("Invalid listening record."); };
    if (!json.isObject())
        throw invalid();
    const Object& object = *json.objectValue();
    if (!isVersionOne(object))
        throw invalid();
    const std::string* sceneId = stringAt(object, "sceneId");
    const std::string* itemId = stringAt(object, "itemId");
    const std::string* sha = stringAt(object, "sha");
    if (!sceneId || !itemId || !sha)
        throw invalid();
    const std::string* statusText = stringAt(object, "status");
    const auto status = statusText ? ListenRecord::statusNamed(*statusText) : std::nullopt;
    if (!status)
        throw invalid();
    ListenRecord record;
    record.sceneId = *sceneId;
    record.itemId = *itemId;
    record.sha = *sha;
    record.status = *status;
    record.text = stringOr(object, "text");
    record.heard = stringOr(object, "heard");
    record.model = stringOr(object, "model");
    record.glossary = stringOr(object, "glossary");
    record.createdAt = stringOr(object, "createdAt");
    if (const JSValue* rate = object["wordErrorRate"]; rate && rate->isNumber())
        record.wordErrorRate = *rate->numberValue();
    if (const JSValue* differences = object["differences"]; differences && differences->isArray())
        for (const auto& element : *differences->arrayValue())
            if (auto difference = ListeningDifference::fromJSON(element))
                record.differences.push_back(std::move(*difference));
    record.acceptedReason = optionalString(object, "acceptedReason");
    record.acceptedAt = optionalString(object, "acceptedAt");
    record.heardWithoutGlossary = optionalString(object, "heardWithoutGlossary");
    if (const JSValue* passages = object["notCompared"]; passages && passages->isArray())
        for (const auto& element : *passages->arrayValue())
            if (element.isObject()) {
                const std::string* text = stringAt(*element.objectValue(), "text");
                const std::string* language = stringAt(*element.objectValue(), "language");
                if (text && language)
                    record.notCompared.push_back({*text, *language});
            }
    record.heardOnlyWithGlossary = strings(object, "heardOnlyWithGlossary");
    record.source = object;
    return record;
}

JSValue ListenRecord::jsonValue() const {
    Object object = source;
    object.set("version", JSValue(1));
    object.set("sceneId", JSValue(sceneId));
    object.set("itemId", JSValue(itemId));
    object.set("sha", JSValue(sha));
    object.set("text", JSValue(text));
    object.set("heard", JSValue(heard));
    object.set("wordErrorRate", JSValue(wordErrorRate));
    // A stored list with entries the reader skipped is left as it stands.
    const JSValue* stored = source["differences"];
    if (!stored || (stored->isArray() && stored->arrayValue()->size() == differences.size())) {
        JSValue::Array list;
        for (const auto& difference : differences)
            list.push_back(difference.jsonValue());
        object.set("differences", JSValue(std::move(list)));
    }
    object.set("status", JSValue(rawValue(status)));
    object.set("acceptedReason", acceptedReason ? JSValue(*acceptedReason) : JSValue(nullptr));
    object.set("model", JSValue(model));
    object.set("glossary", JSValue(glossary));
    object.set("createdAt", JSValue(createdAt));
    if (acceptedAt)
        object.set("acceptedAt", JSValue(*acceptedAt));
    if (notCompared.empty()) {
        object.remove("notCompared");
    } else {
        JSValue::Array list;
        for (const auto& passage : notCompared) {
            Object entry;
            entry.set("text", JSValue(passage.text));
            entry.set("language", JSValue(passage.language));
            list.push_back(JSValue(std::move(entry)));
        }
        object.set("notCompared", JSValue(std::move(list)));
    }
    if (heardOnlyWithGlossary.empty()) {
        object.remove("heardOnlyWithGlossary");
        object.remove("heardWithoutGlossary");
    } else {
        JSValue::Array list;
        for (const auto& name : heardOnlyWithGlossary)
            list.push_back(JSValue(name));
        object.set("heardOnlyWithGlossary", JSValue(std::move(list)));
        if (heardWithoutGlossary)
            object.set("heardWithoutGlossary", JSValue(*heardWithoutGlossary));
        else
            object.remove("heardWithoutGlossary");
    }
    return JSValue(std::move(object));
}

namespace ListenRecords {

std::string path(const std::string& sceneId, const std::string& itemId) {
    checkIds(sceneId, itemId);
    return "analysis/listen/" + sceneId + "/" + itemId + ".json";
}

std::string secondOpinionPath(const std::string& sceneId, const std::string& itemId, const std::string& model,
                              bool withoutGlossary) {
    checkIds(sceneId, itemId);
    std::string name;
    for (std::size_t at = 0; at < model.size();) {
        const auto c = static_cast<unsigned char>(model[at]);
        // One character for each scalar: a lead byte and its continuation bytes.
        std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        length = std::min(length, model.size() - at);
        const bool keep = length == 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                          (c >= '0' && c <= '9') || c == '_' || c == '-');
        name += keep ? static_cast<char>(c) : '-';
        at += length;
    }
    if (name.empty())
        name = "recognizer";
    if (withoutGlossary)
        name += "-no-glossary";
    return "analysis/listen/" + sceneId + "/" + itemId + ".checks/" + name + ".json";
}

std::optional<ListenRecord> read(const std::filesystem::path& projectRoot, const std::string& sceneId,
                                 const std::string& itemId) {
    const std::string relative = path(sceneId, itemId);
    const ProjectFiles files(projectRoot);
    const auto bytes = readRecordFile(files, relative);
    if (!bytes)
        return std::nullopt;
    return ListenRecord::fromJSON(JSONParser::parse(std::span<const std::uint8_t>(bytes->data(), bytes->size())));
}

void write(const ListenRecord& record, const std::filesystem::path& projectRoot) {
    writeValue(ProjectFiles(projectRoot), record.jsonValue(), path(record.sceneId, record.itemId));
}

std::string writeSecondOpinion(const ListenRecord& record, const std::filesystem::path& projectRoot,
                               bool withoutGlossary) {
    const std::string relative = secondOpinionPath(record.sceneId, record.itemId, record.model, withoutGlossary);
    writeValue(ProjectFiles(projectRoot), record.jsonValue(), relative);
    return relative;
}

ListenRecord accept(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
                    const std::optional<std::string>& currentVoiceSha, const std::string& reason,
                    std::chrono::system_clock::time_point now) {
    const std::string trimmed = JSText::trim(reason);
    if (trimmed.empty() || JSText::length(reason) > 2000)
        throw VudodUroError::listening("Accepting needs a reason (at most 2000 characters).");
    const std::string relative = path(sceneId, itemId);
    const ProjectFiles files(projectRoot);
    std::optional<Object> object;
    try {
        if (const auto bytes = readRecordFile(files, relative))
            object = parseObject(*bytes);
    } catch (const std::exception&) {
    }
    if (!object)
        throw VudodUroError::listening("No listening record for " + sceneId + "/" + itemId + ". Run listen first.");
    const std::string* sha = stringAt(*object, "sha");
    if (!isVersionOne(*object) || !sha || sha->empty() || !currentVoiceSha || *currentVoiceSha != *sha)
        throw VudodUroError::listening("The listening record is not for the current voice take. Run listen again.");
    object->set("status", JSValue("accepted"));
    object->set("acceptedReason", JSValue(trimmed));
    object->set("acceptedAt", JSValue(millisecondsText(now)));
    const JSValue value(std::move(*object));
    writeValue(files, value, relative);
    return ListenRecord::fromJSON(value);
}

int rebind(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
           const std::string& from, const std::string& to) {
    const std::string relative = path(sceneId, itemId);
    const ProjectFiles files(projectRoot);
    std::vector<std::string> candidates{relative};
    const std::string checks = relative.substr(0, relative.size() - 5) + ".checks";
    try {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(files.url(checks))) {
            const std::string name = entry.path().filename().string();
            if (name.ends_with(".json"))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names)
            candidates.push_back(checks + "/" + name);
    } catch (const std::exception&) {
        // No second opinions.
    }
    int count = 0;
    for (const auto& candidate : candidates) {
        const auto bytes = readRecordFile(files, candidate);
        if (!bytes)
            continue;
        auto object = parseObject(*bytes);
        if (!object)
            continue;
        const std::string* sha = stringAt(*object, "sha");
        if (!sha || *sha != from)
            continue;
        object->set("sha", JSValue(to));
        writeValue(files, JSValue(std::move(*object)), candidate);
        ++count;
    }
    return count;
}

ListenStatus status(const std::filesystem::path& projectRoot, const std::string& sceneId, const std::string& itemId,
                    const std::optional<std::string>& voiceSha, const std::optional<std::string>& text) {
    return status(projectRoot, path(sceneId, itemId), sceneId, itemId, voiceSha, text);
}

ListenStatus status(const std::filesystem::path& projectRoot, const std::string& path, const std::string& sceneId,
                    const std::string& itemId, const std::optional<std::string>& voiceSha,
                    const std::optional<std::string>& text) {
    using State = ListenStatus::State;
    ListenStatus out{State::missing, path};
    if (!voiceSha || voiceSha->empty()) {
        out.note = "The current voice has no recorded sha; regenerate or re-import it before listening.";
        return out;
    }
    const ProjectFiles files(projectRoot);
    std::optional<std::int64_t> size;
    try {
        size = files.size(path);
    } catch (const std::exception&) {
        // A path the project refuses: no record there.
    }
    if (!size)
        return out;
    out.state = State::invalid;
    if (*size > maxRecordBytes)
        return out;
    std::optional<Object> object;
    try {
        if (const auto bytes = files.readIfPresent(path))
            object = parseObject(*bytes);
    } catch (const std::exception&) {
    }
    if (!object || !isVersionOne(*object))
        return out;
    const std::string* storedScene = stringAt(*object, "sceneId");
    const std::string* storedItem = stringAt(*object, "itemId");
    if (!storedScene || !storedItem || !sameText(*storedScene, sceneId) || !sameText(*storedItem, itemId))
        return out;
    const std::string* sha = stringAt(*object, "sha");
    if (!sha)
        return out;
    if (!sameText(*sha, *voiceSha)) {
        out.state = State::missing;
        out.stale = true;
        return out;
    }
    if (const std::string* stored = stringAt(*object, "text"); text && stored && !sameText(JSText::trim(*text), JSText::trim(*stored))) {
        out.state = State::missing;
        out.stale = true;
        return out;
    }
    const std::string* statusText = stringAt(*object, "status");
    const auto state = statusText ? ListenStatus::stateNamed(*statusText) : std::nullopt;
    if (!state || *state == State::missing || *state == State::invalid)
        return out;
    out.state = *state;
    if (const JSValue* rate = (*object)["wordErrorRate"]; rate && rate->isNumber())
        out.wordErrorRate = *rate->numberValue();
    if (const JSValue* differences = (*object)["differences"]; differences && differences->isArray())
        out.differenceCount = static_cast<std::int64_t>(differences->arrayValue()->size());
    out.heard = JSText::prefix(stringOr(*object, "heard"), 2000);
    out.acceptedReason = optionalString(*object, "acceptedReason");
    out.createdAt = optionalString(*object, "createdAt");
    out.model = optionalString(*object, "model");
    out.glossary = optionalString(*object, "glossary");
    out.heardOnlyWithGlossary = strings(*object, "heardOnlyWithGlossary");
    return out;
}

} // namespace ListenRecords

} // namespace VudodUro
