#pragma once
// The levels above a tutorial folder: the nearest collection (a folder holding
// "wendlorin-collection.json") and, at or above it, the project (a folder holding
// "wendlorin-project.json"), found by walking up the folder tree, with the problems of the
// level files met on the way. What a tutorial inherits from them is read nearest level
// first: the collection, then the project, and a value the tutorial sets itself wins over
// both. A plain value: finding it reads files but keeps nothing open and caches nothing.
// The vocabulary tests of the level files (rule ids, language tags, lists of texts, lesson
// slots) are static members here too.
#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/Documents/Inherited.h"
#include "DodedaZid/Documents/LevelSettings.h"
#include "DodedaZid/Documents/ProjectLevel.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/VoiceSettings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct Levels {
    // A level file as read, with the folder that holds it.
    template <class Model>
    struct Level {
        Model model;
        std::filesystem::path folder;
        bool operator==(const Level&) const = default;
    };

    std::optional<Level<WendlorinProject>> project;
    std::optional<Level<WendlorinCollection>> collection;
    // "<level file path>: <message>" for each level file that exists but failed to read,
    // parse or validate, in the order met.
    std::vector<std::string> problems;

    // The level names that say where a setting came from.
    static constexpr std::string_view collectionLevel = "collection";
    static constexpr std::string_view projectLevel = "project";

    static constexpr std::string_view defaultProjectName = "Default Project";
    static constexpr std::string_view defaultCollectionName = "Tutorials";

    // ---- Vocabulary of the level files. ----

    // 1 to 60 of "a"-"z", "0"-"9" and "-", not starting with "-". Rule ids and edition keys.
    static bool isRuleID(std::string_view text);
    // 2 or 3 ASCII letters, then any number of "-" parts of 2 to 8 ASCII letters or digits.
    static bool isLanguageTag(std::string_view text);
    // Equal ignoring case, or the same first part with further parts on at most one side.
    static bool sameLanguage(std::string_view a, std::string_view b);
    // None (an absent key) or null: no texts; an array of texts that are not blank: those
    // texts; anything else throws "<path>: a list of strings."
    static std::vector<std::string> strings(const JSONValue* value, const std::string& path);
    // How messages name a lesson's slot: "edition <key>", "language <tag>", both joined by
    // " and ", or "the lesson".
    static std::string slotName(const std::optional<std::string>& edition, const std::optional<std::string>& language);

    // ---- Finding the levels. ----

    // The levels at and above the folder. The walk stops at the first project, at the home
    // folder, at the root and at the root of a mounted file system, each searched before
    // the walk stops there. Never fails: a level file that fails becomes a problem and the
    // walk goes on.
    static Levels find(const std::filesystem::path& folder);
    // The levels above a tutorial folder: find() of its parent folder.
    static Levels findForTutorial(const std::filesystem::path& tutorialFolder);

    bool isEmpty() const { return !project && !collection; }

    struct Link {
        const LevelSettings& settings;
        std::string_view from;
    };
    // The settings of the levels, nearest first: the collection's, then the project's.
    std::vector<Link> chain() const;

    // The lesson of the tutorial's collection that lists the tutorial's id, or none.
    static std::optional<WendlorinCollection::LessonEntry> lesson(const std::filesystem::path& tutorialFolder);

    // The default collection folder of a tutorial library, made ready on disk: inside
    // "Default Project", the collection folder named "Tutorials", else the first by name,
    // else a new "Tutorials"; missing level files are written. Throws the file system's
    // error when a folder or file cannot be made.
    static std::filesystem::path defaultCollection(const std::filesystem::path& library);

    // ".production/collection-review-<phase>.json" under the collection folder.
    static std::filesystem::path collectionReviewFile(const std::filesystem::path& collectionFolder,
                                                      std::string_view phase);
    // Whether the tutorial's collection has a planned collection review whose rows hold the
    // check "independent-outline". Never fails.
    static bool collectionHasOutline(const std::filesystem::path& tutorialFolder);

    // ---- Inherited settings (Inherited.cpp). Nearest level first; none when no level
    // has the value. ----

    std::optional<Inherited<std::string>> brand() const;
    // The tag of the nearest level's first language.
    std::optional<Inherited<std::string>> language() const;
    // Per level, the voice of its entry for the language, else its own voice.
    std::optional<Inherited<TutorialVoice>> voice(const std::optional<std::string>& language) const;
    // Only the voices of the levels' entries for the language.
    std::optional<Inherited<TutorialVoice>> languageVoice(std::string_view language) const;
    // An output setting by key; a level that holds the key with null has it.
    std::optional<Inherited<JSONValue>> output(std::string_view key) const;
    std::optional<Inherited<std::string>> audience() const;
    std::optional<Inherited<std::string>> priorKnowledge() const;
    // An empty list set on a level counts and ends the search.
    std::optional<Inherited<std::vector<std::string>>> outOfScope() const;
    // Whether the language's footage is kept or recorded again; reuse when no level says.
    LevelLanguage::UI ui(std::string_view language) const;

    struct RuleFrom {
        LevelRule rule;
        std::string from;
        bool operator==(const RuleFrom&) const = default;
    };
    // The project's rules in order, a collection rule replacing the project rule of its id
    // in place (or removing it when off), then the collection's new rules. Never an off rule.
    std::vector<RuleFrom> allRules() const;
    // The collection's rules that are off, in file order.
    std::vector<LevelRule> turnedOff() const;
    // The rules of allRules() that apply at the stage, language and edition.
    std::vector<RuleFrom> rules(const std::optional<std::string>& stage, const std::optional<std::string>& language,
                                const std::optional<std::string>& edition) const;
    // The project's terms, a nearer term of the same word (ignoring case) in its place.
    std::vector<LevelTerm> terms() const;
    // The project's editions, narrowed to the collection's edition keys when it lists any.
    std::vector<LevelEdition> editions() const;

    struct LanguageEntry {
        std::string tag;
        bool required = true;
        bool operator==(const LanguageEntry&) const = default;
    };
    // The collection's languages when it has any, else the project's.
    std::vector<LanguageEntry> languages() const;

    // The tutorial document with the brand, language, voice choice and output settings it
    // leaves unset taken from the levels. Never fails; values of the wrong kind stay.
    JSONValue filling(JSONValue tutorial) const;
    // A teaching brief with an empty audience, prior knowledge or out-of-scope list taken
    // from the levels.
    std::optional<JSONValue> fillingBrief(std::optional<JSONValue> brief) const;
    // A plan whose "teachingBrief" is filled as fillingBrief() fills it.
    JSONValue fillingPlanBrief(JSONValue plan) const;
    // What the tutorial document inherits: key to {"value", "from"}; output settings as
    // "output.<key>"; the brief's settings whenever a level sets them.
    JSONObject inheritedFields(const JSONValue& tutorial) const;

    bool operator==(const Levels&) const = default;
};

} // namespace DodedaZid
