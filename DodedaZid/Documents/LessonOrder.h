#pragma once
// The outline of a collection's lessons made explicit: the lessons in no section first,
// then the sections in order, each with its lessons. The collection file holds it only
// implicitly (the order of "lessons", each lesson's "section", the order of "sections");
// an outline is read from a collection, changed, compared, written as JSON and read back,
// and applied to the collection again (WendlorinCollection::arrange).
#include "DodedaZid/JSON/JSONValue.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DodedaZid {

struct LessonOrder {
    struct Section {
        // None for a section the collection does not have yet, and for every section read
        // from the JSON form, which carries no ids.
        std::optional<std::string> id;
        std::string title;
        std::vector<std::string> lessons;

        bool operator==(const Section&) const = default;
    };

    std::vector<std::string> unsectioned;
    std::vector<Section> sections;

    // Every lesson id in teaching order.
    std::vector<std::string> lessons() const;

    struct Placement {
        std::string lesson;
        // The section's title (not its id); none for an unsectioned lesson.
        std::optional<std::string> section;
        bool operator==(const Placement&) const = default;
    };
    std::vector<Placement> placed() const;

    // The outline without the lessons that are not in ids; sections stay, even empty.
    LessonOrder keeping(const std::set<std::string>& ids) const;
    // The same lessons in the same teaching order, each under the same section title.
    bool samePlaces(const LessonOrder& other) const;

    // {"unsectioned": [...], "sections": [{"title", "lessons"}]}; no section ids.
    JSONValue json() const;
    // The JSON form read leniently: anything but an object gives none; elements of the
    // wrong kind are skipped.
    static std::optional<LessonOrder> fromJSON(const JSONValue* json);

    bool operator==(const LessonOrder&) const = default;
};

} // namespace DodedaZid
