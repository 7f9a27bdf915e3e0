#include "DodedaZid/Documents/CollectionLevel.h"

#include "DodedaZid/Capture/PythonCompat.h"
#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/FolderLock.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/PlainTextOrder.h"

#include <algorithm>
#include <map>
#include <system_error>

namespace DodedaZid {

namespace {

constexpr std::string_view file = "wendlorin-collection.json";

const std::string* stringMember(const JSONObject& object, std::string_view key) {
    const JSONValue* member = object.get(key);
    return member ? member->stringValue() : nullptr;
}

std::optional<std::string> optionalString(const JSONObject& object, std::string_view key) {
    const std::string* text = stringMember(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool isBlank(const std::string* text) { return !text || jsTrimmed(*text).empty(); }

[[noreturn]] void fail(const std::string& words) { throw StudioError(std::string(file) + words); }

CollectionLesson readLesson(const JSONValue& json, std::size_t i, const std::vector<WendlorinCollection::Section>& sections,
                            const std::set<std::string>& earlierIDs) {
    const std::string prefix = std::string(file) + ": lessons[" + std::to_string(i) + "]";
    const JSONObject* object = json.objectValue();
    const std::string* id = object ? stringMember(*object, "id") : nullptr;
    if (!id || !PythonCompat::isIdentifier(*id))
        throw StudioError(prefix + ".id: letters, digits, _ and -, starting with a letter, at most 80.");
    if (earlierIDs.contains(*id))
        throw StudioError(prefix + ".id: " + *id + " is listed twice.");
    const std::string P = prefix + " (" + *id + ")";

    CollectionLesson lesson;
    lesson.id = *id;
    const std::string* title = stringMember(*object, "title");
    if (isBlank(title))
        throw StudioError(P + ": a title.");
    lesson.title = *title;

    lesson.section = optionalString(*object, "section");
    if (lesson.section && std::none_of(sections.begin(), sections.end(), [&](const auto& s) { return s.id == *lesson.section; }))
        throw StudioError(P + ".section: " + *lesson.section + " is not one of sections.");

    if (const std::string* word = stringMember(*object, "disposition")) {
        const auto disposition = parseCollectionLessonDisposition(*word);
        if (!disposition)
            throw StudioError(P + ".disposition: active, deferred or retired.");
        lesson.disposition = *disposition;
    }
    lesson.reason = optionalString(*object, "reason");
    if (lesson.disposition != CollectionLesson::Disposition::active && isBlank(stringMember(*object, "reason")))
        throw StudioError(P + ": a " + std::string(toString(lesson.disposition)) + " lesson says why in reason.");

    if (const JSONValue* tutorials = object->get("tutorials"); tutorials && tutorials->isArray()) {
        std::set<std::string> slots;
        const JSONValue::Array& entries = *tutorials->arrayValue();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string entryPath = P + ".tutorials[" + std::to_string(k) + "]";
            const JSONObject* entryObject = entries[k].objectValue();
            const std::string* tutorial = entryObject ? stringMember(*entryObject, "tutorial") : nullptr;
            if (!tutorial || tutorial->empty())
                throw StudioError(entryPath + ": {tutorial, edition?, language?}.");
            CollectionLesson::Entry entry{*tutorial, std::nullopt, optionalString(*entryObject, "language")};
            if (entry.language && !Levels::isLanguageTag(*entry.language))
                throw StudioError(entryPath + ".language: a language tag such as en.");
            entry.edition = optionalString(*entryObject, "edition");
            const std::string slot = entry.edition.value_or("") + "|" + PlatformKit::lowercased(entry.language.value_or(""));
            if (!slots.insert(slot).second)
                throw StudioError(P + ": two tutorials for " + Levels::slotName(entry.edition, entry.language) +
                                  "; one tutorial fills each edition and language.");
            lesson.tutorials.push_back(std::move(entry));
        }
    }

    lesson.kind = optionalString(*object, "kind");
    lesson.covers = optionalString(*object, "covers");
    lesson.dependsOn = Levels::strings(object->get("dependsOn"), P + ".dependsOn");
    lesson.checked = Levels::strings(object->get("checked"), P + ".checked");
    lesson.source = *object;
    return lesson;
}

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// The id of the tutorial whose folder this is: a readable tutorial.json with a string "id".
std::optional<std::string> tutorialID(const std::filesystem::path& folder) {
    try {
        const JSONValue document = JSONParser::parse(ProjectDisk::read((folder / "tutorial.json").string()));
        if (const JSONValue* id = document["id"]; id && id->isString())
            return *id->stringValue();
    } catch (const std::exception&) {
        // Not a tutorial folder, or not one that can be read: the walk goes on.
    }
    return std::nullopt;
}

void walk(const std::filesystem::path& folder, int depth, WendlorinCollection::Tutorials& into) {
    if (const std::optional<std::string> id = tutorialID(folder)) {
        into.found.try_emplace(*id, folder);
        return;
    }
    std::error_code error;
    if (depth >= 1 && std::filesystem::exists(folder / file, error)) {
        into.nested.push_back(folder);
        return;
    }
    if (depth > 7)
        return;

    std::vector<std::string> names;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(".") || name == "node_modules" || name.starts_with("take-"))
            continue;
        // A symbolic link is not walked, so the walk stays inside the collection and
        // cannot go round in a loop.
        if (it->symlink_status(error).type() == std::filesystem::file_type::directory)
            names.push_back(name);
        error.clear();
    }
    std::sort(names.begin(), names.end(), PlatformKit::plainTextLess);
    for (const std::string& name : names)
        walk(folder / name, depth + 1, into);
}

bool isASCIIAlphanumeric(std::string_view cluster) {
    if (cluster.size() != 1)
        return false;
    const char c = cluster.front();
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string trimmedHyphens(std::string text) {
    const std::size_t first = text.find_first_not_of('-');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('-') - first + 1);
}

} // namespace

// ---- Lessons ----

std::string_view toString(CollectionLesson::Disposition disposition) {
    switch (disposition) {
    case CollectionLesson::Disposition::active:
        return "active";
    case CollectionLesson::Disposition::deferred:
        return "deferred";
    case CollectionLesson::Disposition::retired:
        return "retired";
    }
    return "active";
}

std::optional<CollectionLesson::Disposition> parseCollectionLessonDisposition(std::string_view word) {
    using Disposition = CollectionLesson::Disposition;
    for (const auto disposition : {Disposition::active, Disposition::deferred, Disposition::retired})
        if (toString(disposition) == word)
            return disposition;
    return std::nullopt;
}

JSONValue CollectionLesson::Entry::json() const {
    JSONObject object;
    object.set("tutorial", tutorial);
    object.setIfPresent("edition", edition);
    object.setIfPresent("language", language);
    return object;
}

CollectionLesson::CollectionLesson(std::string id, std::string title, std::vector<Entry> tutorials)
    : id(std::move(id)), title(std::move(title)), tutorials(std::move(tutorials)) {
    source.set("id", this->id);
    source.set("title", this->title);
}

JSONValue CollectionLesson::json() const {
    JSONObject object = source;
    object.set("id", id);
    object.set("title", title);
    JSONValue::Array entries;
    for (const Entry& entry : tutorials)
        entries.push_back(entry.json());
    object.set("tutorials", JSONValue(std::move(entries)));
    if (!checked.empty())
        object.set("checked", JSONValue(JSONValue::Array(checked.begin(), checked.end())));
    return object;
}

// ---- The collection file ----

WendlorinCollection WendlorinCollection::fromJSON(const JSONValue& json) {
    const JSONObject* object = json.objectValue();
    if (!object)
        fail(" must be an object.");
    const JSONValue* version = object->get("version");
    if (!version || !version->isNumber() || *version->numberValue() != 1)
        fail(" needs version 1.");
    const std::string* title = stringMember(*object, "title");
    if (isBlank(title))
        fail(" needs a title.");

    WendlorinCollection collection;
    collection.title = *title;
    collection.purpose = optionalString(*object, "purpose");

    if (const JSONValue* sections = object->get("sections"); sections && sections->isArray()) {
        const JSONValue::Array& elements = *sections->arrayValue();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const JSONObject* section = elements[i].objectValue();
            const std::string* id = section ? stringMember(*section, "id") : nullptr;
            const std::string* sectionTitle = section ? stringMember(*section, "title") : nullptr;
            if (!id || !PythonCompat::isIdentifier(*id) || !sectionTitle)
                fail(": sections[" + std::to_string(i) + "] is {id, title}.");
            collection.sections.push_back({*id, *sectionTitle});
        }
    }

    try {
        collection.settings = LevelSettings::fromLevelFile(*object);
    } catch (const StudioError& error) {
        fail(": " + error.message());
    }

    collection.editions = Levels::strings(object->get("editions"), std::string(file) + ": editions");

    const JSONValue* lessons = object->get("lessons");
    if (!lessons || !lessons->isArray())
        fail(" needs lessons, a list.");
    std::set<std::string> ids;
    const JSONValue::Array& elements = *lessons->arrayValue();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        collection.lessons.push_back(readLesson(elements[i], i, collection.sections, ids));
        ids.insert(collection.lessons.back().id);
    }

    // A tutorial teaches one lesson; the lesson may list it in more than one slot.
    std::map<std::string, std::string> lessonOfTutorial;
    for (const CollectionLesson& lesson : collection.lessons)
        for (const CollectionLesson::Entry& entry : lesson.tutorials) {
            const auto [at, inserted] = lessonOfTutorial.try_emplace(entry.tutorial, lesson.id);
            if (!inserted && at->second != lesson.id)
                fail(": lessons " + at->second + " and " + lesson.id + " both name tutorial " + entry.tutorial +
                     ". A tutorial is one lesson; copy it with studio_copy_tutorial to use it in another, which gives "
                     "the copy an id of its own.");
        }

    for (const CollectionLesson& lesson : collection.lessons)
        for (const std::string& dependency : lesson.dependsOn)
            if (!ids.contains(dependency))
                fail(": lesson " + lesson.id + " depends on " + dependency + ", which is not a lesson.");

    if (const JSONValue* online = object->get("online"); online && online->isObject())
        collection.online = *online->objectValue();
    collection.source = *object;
    return collection;
}

JSONValue WendlorinCollection::json() const {
    JSONObject object = source;
    JSONValue::Array written;
    for (const CollectionLesson& lesson : lessons)
        written.push_back(lesson.json());
    object.set("lessons", JSONValue(std::move(written)));
    return object;
}

void WendlorinCollection::write(const std::filesystem::path& to) const {
    PlatformKit::writeFileAtomically(to, JSONWriter::pretty(json()) + "\n");
}

WendlorinCollection::Read WendlorinCollection::read(const std::filesystem::path& path) {
    std::filesystem::path filePath = path;
    if (isFolder(path))
        filePath /= file;
    std::string text;
    try {
        text = ProjectDisk::read(filePath.string());
    } catch (const StudioError&) {
        // A regular file that cannot be read (one too long) keeps its own message.
        if (ProjectDisk::isFile(filePath.string()))
            throw;
        throw StudioError("There is no " + std::string(file) + " at " + filePath.string() + ".");
    }
    return {fromJSON(JSONParser::parse(text)), filePath};
}

WendlorinCollection WendlorinCollection::update(const std::filesystem::path& filePath,
                                                const std::function<void(WendlorinCollection&)>& change) {
    std::filesystem::path folder = filePath.parent_path();
    if (folder.empty())
        folder = ".";
    // Held until the end of this call, on success and on every failure.
    const std::optional<PlatformKit::FileDescriptor> lock = PlatformKit::lockFolder(folder);
    WendlorinCollection collection = read(filePath).collection;
    change(collection);
    collection.write(filePath);
    return collection;
}

WendlorinCollection::Tutorials WendlorinCollection::tutorials(const std::filesystem::path& folder) {
    Tutorials result;
    walk(folder, 0, result);
    return result;
}

std::optional<WendlorinCollection::LessonEntry> WendlorinCollection::lesson(std::string_view tutorial) const {
    for (const CollectionLesson& lesson : lessons)
        for (const CollectionLesson::Entry& entry : lesson.tutorials)
            if (entry.tutorial == tutorial)
                return LessonEntry{lesson, entry};
    return std::nullopt;
}

std::string WendlorinCollection::lessonID(std::string_view title, const std::set<std::string>& taken) {
    const std::string folded = PlatformKit::foldingCaseAndDiacritics(title);
    std::string mapped;
    for (std::string_view rest = folded; !rest.empty();) {
        const std::string cluster = PlatformKit::graphemePrefix(rest, 1);
        mapped += isASCIIAlphanumeric(cluster) ? cluster : "-";
        rest.remove_prefix(std::max<std::size_t>(cluster.size(), 1));
    }
    std::string collapsed;
    for (const char c : mapped)
        if (c != '-' || collapsed.empty() || collapsed.back() != '-')
            collapsed += c;
    std::string base = trimmedHyphens(collapsed);
    if (base.empty() || !((base.front() >= 'a' && base.front() <= 'z') || (base.front() >= 'A' && base.front() <= 'Z')))
        base = "lesson-" + base;
    // Every character is ASCII by now, so 70 bytes are 70 characters.
    base = trimmedHyphens(base.substr(0, 70));
    if (!taken.contains(base))
        return base;
    for (int n = 2;; ++n) {
        const std::string id = base + "-" + std::to_string(n);
        if (!taken.contains(id))
            return id;
    }
}

bool WendlorinCollection::operator==(const WendlorinCollection& other) const {
    return source == other.source && lessons == other.lessons;
}

} // namespace DodedaZid
