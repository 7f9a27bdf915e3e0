#include "DodedaZid/Documents/LessonOrder.h"

#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Text/Folding.h"

#include <algorithm>
#include <map>

namespace DodedaZid {

namespace {

JSONValue textList(const std::vector<std::string>& texts) { return JSONValue(JSONValue::Array(texts.begin(), texts.end())); }

// The string elements of an array member; anything else gives none.
std::vector<std::string> textsOf(const JSONValue* value) {
    std::vector<std::string> texts;
    if (const JSONValue::Array* elements = value ? value->arrayValue() : nullptr)
        for (const JSONValue& element : *elements)
            if (const std::string* text = element.stringValue())
                texts.push_back(*text);
    return texts;
}

std::string joined(const std::vector<std::string>& texts) {
    std::string text;
    for (const std::string& entry : texts) {
        if (!text.empty())
            text += ", ";
        text += entry;
    }
    return text;
}

void removeAll(std::vector<std::string>& list, const std::string& id) { std::erase(list, id); }

} // namespace

// ---- The outline ----

std::vector<std::string> LessonOrder::lessons() const {
    std::vector<std::string> ids = unsectioned;
    for (const Section& section : sections)
        ids.insert(ids.end(), section.lessons.begin(), section.lessons.end());
    return ids;
}

std::vector<LessonOrder::Placement> LessonOrder::placed() const {
    std::vector<Placement> places;
    for (const std::string& lesson : unsectioned)
        places.push_back({lesson, std::nullopt});
    for (const Section& section : sections)
        for (const std::string& lesson : section.lessons)
            places.push_back({lesson, section.title});
    return places;
}

LessonOrder LessonOrder::keeping(const std::set<std::string>& ids) const {
    LessonOrder kept = *this;
    const auto dropped = [&](const std::string& id) { return !ids.contains(id); };
    std::erase_if(kept.unsectioned, dropped);
    for (Section& section : kept.sections)
        std::erase_if(section.lessons, dropped);
    return kept;
}

bool LessonOrder::samePlaces(const LessonOrder& other) const {
    const auto texts = [](const LessonOrder& order) {
        std::vector<std::string> result;
        for (const Placement& place : order.placed())
            result.push_back(place.section.value_or("") + '\x01' + place.lesson);
        return result;
    };
    return texts(*this) == texts(other);
}

JSONValue LessonOrder::json() const {
    JSONValue::Array written;
    for (const Section& section : sections)
        written.push_back(JSONObject{{"title", section.title}, {"lessons", textList(section.lessons)}});
    return JSONObject{{"unsectioned", textList(unsectioned)}, {"sections", JSONValue(std::move(written))}};
}

std::optional<LessonOrder> LessonOrder::fromJSON(const JSONValue* json) {
    const JSONObject* object = json ? json->objectValue() : nullptr;
    if (!object)
        return std::nullopt;
    LessonOrder order;
    order.unsectioned = textsOf(object->get("unsectioned"));
    if (const JSONValue* sections = object->get("sections"); sections && sections->isArray())
        for (const JSONValue& element : *sections->arrayValue()) {
            const JSONValue* title = element["title"];
            if (!title || !title->isString())
                continue;
            order.sections.push_back({std::nullopt, *title->stringValue(), textsOf(element["lessons"])});
        }
    return order;
}

// ---- The outline of a collection ----

LessonOrder WendlorinCollection::order() const {
    LessonOrder outline;
    for (const CollectionLesson& lesson : lessons)
        if (!lesson.section)
            outline.unsectioned.push_back(lesson.id);
    for (const Section& section : sections) {
        LessonOrder::Section entry{section.id, section.title, {}};
        for (const CollectionLesson& lesson : lessons)
            if (lesson.section == section.id)
                entry.lessons.push_back(lesson.id);
        outline.sections.push_back(std::move(entry));
    }
    return outline;
}

std::vector<CollectionLesson> WendlorinCollection::orderedLessons() const {
    std::vector<CollectionLesson> ordered;
    for (const std::string& id : order().lessons()) {
        const auto found = std::find_if(lessons.begin(), lessons.end(), [&](const CollectionLesson& l) { return l.id == id; });
        if (found != lessons.end())
            ordered.push_back(*found);
    }
    return ordered;
}

void WendlorinCollection::arrange(const LessonOrder& outline, bool keepingEmpty) {
    // Every test runs before anything changes.
    std::vector<std::string> allIDs;
    for (const CollectionLesson& lesson : lessons)
        allIDs.push_back(lesson.id);
    std::set<std::string> named;
    for (const std::string& id : outline.lessons()) {
        if (std::find(allIDs.begin(), allIDs.end(), id) == allIDs.end())
            throw StudioError("There is no lesson " + id + " in " + title + ". Its lessons: " + joined(allIDs) + ".");
        if (!named.insert(id).second)
            throw StudioError("The lesson " + id + " is named twice; name each lesson once.");
    }
    std::vector<std::string> missing;
    for (const std::string& id : allIDs)
        if (!named.contains(id))
            missing.push_back(id);
    if (!missing.empty())
        throw StudioError("Name every lesson once; missing: " + joined(missing) + ".");

    std::map<std::string, JSONObject> existingObjects;
    if (const JSONValue* sourceSections = source.get("sections"); sourceSections && sourceSections->isArray())
        for (const JSONValue& element : *sourceSections->arrayValue())
            if (const JSONObject* object = element.objectValue())
                if (const JSONValue* id = object->get("id"); id && id->isString())
                    existingObjects.try_emplace(*id->stringValue(), *object);

    std::map<std::string, std::optional<std::string>> sectionOf;
    for (const std::string& id : outline.unsectioned)
        sectionOf[id] = std::nullopt;
    std::set<std::string> taken;
    for (const Section& section : sections)
        taken.insert(section.id);
    std::vector<Section> accepted;
    for (const LessonOrder::Section& section : outline.sections) {
        const std::string trimmed = jsTrimmed(section.title);
        if (trimmed.empty())
            throw StudioError("Give each section a title.");
        const std::string lower = PlatformKit::lowercased(trimmed);
        if (std::any_of(accepted.begin(), accepted.end(), [&](const Section& s) { return PlatformKit::lowercased(s.title) == lower; }))
            throw StudioError("The section " + trimmed + " is named twice.");
        if (section.lessons.empty() && !keepingEmpty)
            continue;
        std::string id;
        if (section.id && std::any_of(sections.begin(), sections.end(), [&](const Section& s) { return s.id == *section.id; })) {
            id = *section.id;
        } else if (const auto same = std::find_if(sections.begin(), sections.end(),
                                                  [&](const Section& s) { return PlatformKit::lowercased(s.title) == lower; });
                   same != sections.end()) {
            id = same->id;
        } else {
            id = sectionID(trimmed, taken);
        }
        taken.insert(id);
        accepted.push_back({id, trimmed});
        for (const std::string& lesson : section.lessons)
            sectionOf[lesson] = id;
    }

    std::vector<CollectionLesson> arranged;
    for (const std::string& id : outline.lessons()) {
        CollectionLesson lesson = *std::find_if(lessons.begin(), lessons.end(), [&](const CollectionLesson& l) { return l.id == id; });
        lesson.section = sectionOf[id];
        if (lesson.section)
            lesson.source.set("section", *lesson.section);
        else
            lesson.source.remove("section");
        arranged.push_back(std::move(lesson));
    }
    lessons = std::move(arranged);

    const bool hadSections = source.has("sections");
    sections = accepted;
    if (!accepted.empty() || hadSections) {
        JSONValue::Array objects;
        for (const Section& section : accepted) {
            const auto existing = existingObjects.find(section.id);
            JSONObject object = existing != existingObjects.end() ? existing->second : JSONObject();
            object.set("id", section.id);
            object.set("title", section.title);
            objects.push_back(std::move(object));
        }
        source.set("sections", JSONValue(std::move(objects)));
    }
}

void WendlorinCollection::appendLesson(CollectionLesson lesson) {
    if (!lesson.section && !sections.empty()) {
        lesson.section = sections.back().id;
        lesson.source.set("section", *lesson.section);
    }
    lessons.push_back(std::move(lesson));
}

void WendlorinCollection::move(const std::string& lesson, const std::optional<std::string>& section,
                               const std::optional<std::string>& before) {
    if (std::none_of(lessons.begin(), lessons.end(), [&](const CollectionLesson& l) { return l.id == lesson; }))
        throw StudioError("There is no lesson " + lesson + " in " + title + ".");
    if (section && std::none_of(sections.begin(), sections.end(), [&](const Section& s) { return s.id == *section; }))
        throw StudioError("There is no section " + *section + " in " + title + ".");

    LessonOrder outline = order();
    removeAll(outline.unsectioned, lesson);
    for (LessonOrder::Section& entry : outline.sections)
        removeAll(entry.lessons, lesson);

    std::vector<std::string>* target = &outline.unsectioned;
    if (section)
        for (LessonOrder::Section& entry : outline.sections)
            if (entry.id == section) {
                target = &entry.lessons;
                break;
            }
    const auto at = before ? std::find(target->begin(), target->end(), *before) : target->end();
    target->insert(at, lesson);
    arrange(outline, true);
}

std::string WendlorinCollection::sectionID(std::string_view sectionTitle, const std::set<std::string>& taken) {
    std::string id = lessonID(sectionTitle, taken);
    if (id.starts_with("lesson-"))
        id = "section-" + id.substr(7);
    if (!taken.contains(id))
        return id;
    for (int n = 2;; ++n) {
        const std::string numbered = id + "-" + std::to_string(n);
        if (!taken.contains(numbered))
            return numbered;
    }
}

} // namespace DodedaZid
