#pragma once
// The settings that a project or collection level file gives the tutorials below it (the
// brand, the narration voice, languages, audience, what is out of scope, output settings,
// vocabulary terms and rules in plain words), and the editions of a project. Each record
// reads itself from the level file's JSON with a message for every way it can be wrong;
// the messages carry the JSON path but not the file's name, which the level-file readers
// put in front.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/VoiceSettings.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

// One language of a level: its tag as written, the narration voice for it, whether its
// footage is kept or recorded again, and whether it is required (unset counts as required).
struct LevelLanguage {
    enum class UI { reuse, record };

    std::string tag;
    std::optional<TutorialVoice> voice;
    std::optional<UI> ui;
    std::optional<bool> required;

    // A bare tag, or {tag, voice?, ui?, required?}; at is the value's JSON path.
    static LevelLanguage fromJSON(const JSONValue& json, const std::string& at);
    // {"tag", "voice"?, "ui"?, "required"?}; a language read from a bare tag too.
    JSONValue json() const;

    bool operator==(const LevelLanguage&) const = default;
};

// "reuse" (keep the footage) or "record" (record the app again).
std::string_view toString(LevelLanguage::UI ui);
std::optional<LevelLanguage::UI> parseLevelLanguageUI(std::string_view word);

// One word of a level's vocabulary, how it is said, and its word in other languages.
struct LevelTerm {
    std::string term;
    std::optional<std::string> say;
    std::map<std::string, std::string> translations;

    static LevelTerm fromJSON(const JSONValue& json, const std::string& at);
    // {"term", "say"?, "translations"?}, the translations in plain text order of their tags.
    JSONValue json() const;

    bool operator==(const LevelTerm&) const = default;
};

// One rule in plain words, limited to stages, languages and editions when it lists them.
// A rule that is off takes away the rule of the same id that a farther level gives.
struct LevelRule {
    std::string id;
    std::string text;
    std::vector<std::string> stages;
    std::vector<std::string> languages;
    std::vector<std::string> editions;
    bool off = false;
    std::optional<std::string> reason;

    // The stage words a rule may name, in the order of the work.
    static constexpr std::array<std::string_view, 6> allStages = {"plan", "narrate", "record", "frame", "review", "deliver"};

    static LevelRule fromJSON(const JSONValue& json, const std::string& at);
    // {"id", "off", "reason"?} for a rule that is off; otherwise {"id", "text", "stages"?,
    // "languages"?, "editions"?}, empty lists left out.
    JSONValue json() const;

    // Whether the rule holds for the stage, language and edition asked about. No stage or
    // language asked means any; a rule limited to editions holds only for an edition it
    // lists. Whether the rule is off is not consulted.
    bool applies(const std::optional<std::string>& stage, const std::optional<std::string>& language,
                 const std::optional<std::string>& edition) const;

    bool operator==(const LevelRule&) const = default;
};

// One edition of a project: its key, title, release status and the edition it is made from.
struct LevelEdition {
    enum class Status { draft, released, retired };

    std::string key;
    std::string title;
    Status status = Status::released;
    std::optional<std::string> from;

    static LevelEdition fromJSON(const JSONValue& json, const std::string& at);
    // {"key", "title", "status", "from"?}.
    JSONValue json() const;

    bool operator==(const LevelEdition&) const = default;
};

std::string_view toString(LevelEdition::Status status);
std::optional<LevelEdition::Status> parseLevelEditionStatus(std::string_view word);

// The settings keys of a level file, which stand at the file's top level beside the
// level's own keys. A level file keeps its whole source object and is written back from
// it, so there is no writer here.
struct LevelSettings {
    std::optional<std::string> brand;
    std::optional<TutorialVoice> voice;
    std::vector<LevelLanguage> languages;
    std::optional<std::string> audience;
    std::optional<std::string> priorKnowledge;
    // Set, possibly empty, whenever the key is present.
    std::optional<std::vector<std::string>> outOfScope;
    // Output settings by key, kept as given; the tutorial's own values win over them.
    JSONObject output;
    std::vector<LevelTerm> terms;
    std::vector<LevelRule> rules;

    // The output keys a level may set. Never the frame rate: that is the person's own.
    static constexpr std::array<std::string_view, 7> outputKeys = {"size",     "framing",    "annotations", "keyPresses",
                                                                   "blackOut", "transition", "ending"};

    // Reads the settings keys of a level file's whole top-level object.
    static LevelSettings fromLevelFile(const JSONObject& object);

    // The level's entry for a language: the same tag ignoring case, else the first entry
    // that names the same language; none when there is neither.
    const LevelLanguage* language(std::string_view tag) const;

    bool operator==(const LevelSettings&) const = default;
};

} // namespace DodedaZid
