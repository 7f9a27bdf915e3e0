#pragma once
// The collection level file "wendlorin-collection.json" at the top of a collection folder:
// a course of lessons, each taught by one tutorial per edition and language, with its
// sections, the settings every tutorial below it inherits, its editions and its online
// record. The record keeps the whole source object and writes itself back from it, so a
// rewrite loses nothing it does not model. Changes that other processes may race go
// through update(), which holds an advisory lock on the collection folder.
#include "DodedaZid/Documents/LessonOrder.h"
#include "DodedaZid/Documents/LevelSettings.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

// One lesson of a collection and the tutorials that teach it.
struct CollectionLesson {
    enum class Disposition { active, deferred, retired };

    // One tutorial of a lesson; it fills the slot of its edition and language.
    struct Entry {
        std::string tutorial;
        std::optional<std::string> edition;
        std::optional<std::string> language;

        // {"tutorial", "edition"?, "language"?}.
        JSONValue json() const;
        bool operator==(const Entry&) const = default;
    };

    std::string id;
    std::string title;
    std::optional<std::string> section;
    std::optional<std::string> kind;
    std::optional<std::string> covers;
    std::vector<std::string> dependsOn;
    Disposition disposition = Disposition::active;
    std::optional<std::string> reason;
    std::vector<Entry> tutorials;
    std::vector<std::string> checked;
    // The lesson's object as read; what the record does not model is written back from it.
    JSONObject source;

    CollectionLesson() = default;
    // A new active lesson whose source is {"id", "title"}.
    CollectionLesson(std::string id, std::string title, std::vector<Entry> tutorials);

    // The source with "id", "title", "tutorials" and (when not empty) "checked" set.
    JSONValue json() const;

    bool operator==(const CollectionLesson&) const = default;
};

std::string_view toString(CollectionLesson::Disposition disposition);
std::optional<CollectionLesson::Disposition> parseCollectionLessonDisposition(std::string_view word);

struct WendlorinCollection {
    static constexpr std::string_view fileName = "wendlorin-collection.json";
    // The collection's Markdown notes beside the level file; the library reads it.
    static constexpr std::string_view markdownName = "collection.md";

    struct Section {
        std::string id;
        std::string title;
        bool operator==(const Section&) const = default;
    };

    std::string title;
    std::optional<std::string> purpose;
    std::vector<Section> sections;
    std::vector<CollectionLesson> lessons;
    LevelSettings settings;
    std::vector<std::string> editions;
    JSONObject online;
    JSONObject source;

    // Reads a parsed collection document; throws StudioError "wendlorin-collection.json ...".
    static WendlorinCollection fromJSON(const JSONValue& json);

    // The source with "lessons" replaced by every lesson's json(), in the order of lessons.
    JSONValue json() const;
    // The pretty text of json() and a line feed, replacing the file atomically. No lock.
    void write(const std::filesystem::path& file) const;

    struct Read;
    // Reads the collection file at path, or in the folder path names. Throws "There is no
    // wendlorin-collection.json at <file>." when the file cannot be read, the parser's
    // error, or the reader's.
    static Read read(const std::filesystem::path& path);

    // Reads the file, applies change and writes the result, holding an exclusive advisory
    // lock on the collection folder throughout (without a lock when the folder cannot be
    // opened). Nothing is written when reading or the change fails. The change must not
    // wait for another update of the same collection.
    static WendlorinCollection update(const std::filesystem::path& file,
                                      const std::function<void(WendlorinCollection&)>& change);

    struct Tutorials {
        // Tutorial id to its folder; of two folders with one id, the one met first.
        std::map<std::string, std::filesystem::path> found;
        // Folders below that hold collections of their own; not searched.
        std::vector<std::filesystem::path> nested;
    };
    // The tutorial folders inside a collection folder, walked in name order to a depth of
    // eight, skipping hidden folders, "node_modules", "take-" folders, the inside of a
    // tutorial and nested collections.
    static Tutorials tutorials(const std::filesystem::path& folder);

    struct LessonEntry {
        CollectionLesson lesson;
        CollectionLesson::Entry entry;
    };
    // The first lesson, in file order, with an entry for the tutorial id, and that entry.
    std::optional<LessonEntry> lesson(std::string_view tutorial) const;

    // A new lesson id for a title (its letters and digits, folded and joined by "-"), not
    // in taken.
    static std::string lessonID(std::string_view title, const std::set<std::string>& taken);

    // ---- The outline of the lessons (LessonOrder.cpp). ----

    // Unsectioned lessons first, then each section with its lessons, in file order.
    LessonOrder order() const;
    // The lessons in teaching order.
    std::vector<CollectionLesson> orderedLessons() const;
    // Makes the collection follow the outline: lesson order, sections and each lesson's
    // section, in the records and in the source. Throws StudioError and changes nothing
    // when the outline does not name every lesson once or has a blank or repeated title.
    void arrange(const LessonOrder& outline, bool keepingEmpty);
    // Adds the lesson at the end of the outline (in the last section, when there is one).
    void appendLesson(CollectionLesson lesson);
    // Moves a lesson into a section (none: among the unsectioned lessons), in front of
    // another lesson or else last. Sections it leaves empty are kept.
    void move(const std::string& lesson, const std::optional<std::string>& section,
              const std::optional<std::string>& before);
    // A new section id for a title, not in taken.
    static std::string sectionID(std::string_view title, const std::set<std::string>& taken);

    // Equal when the sources hold the same members and the lessons are equal.
    bool operator==(const WendlorinCollection& other) const;
};

struct WendlorinCollection::Read {
    WendlorinCollection collection;
    std::filesystem::path file;
};

} // namespace DodedaZid
