#pragma once
// Pronunciation settings of a narration request: the person's glossaries of alias rules
// (read from their JSON document) and the ElevenLabs pronunciation dictionaries made from
// them, referred to by locators.
#include "VudodUro/JSON/JSValue.h"

#include <optional>
#include <string>
#include <vector>

namespace VudodUro {

struct PronunciationDictionaryLocator {
    std::string id;
    std::optional<std::string> versionId;
    // The glossary the dictionary was made from.
    std::optional<std::string> name;

    // None unless an object with a string "id"; "versionId" and "name" when strings.
    static std::optional<PronunciationDictionaryLocator> fromJSON(const JSValue& json);
    JSValue jsonValue() const;
    bool operator==(const PronunciationDictionaryLocator&) const = default;
};

struct PronunciationRule {
    std::string text;
    std::string alias;
    bool caseSensitive = true;
    bool wordBoundaries = true;
    bool operator==(const PronunciationRule&) const = default;
};

struct PronunciationOptions {
    std::vector<PronunciationDictionaryLocator> dictionaries;
    std::vector<PronunciationRule> aliases;
    bool operator==(const PronunciationOptions&) const = default;
};

struct PronunciationGlossary {
    std::string name;
    std::optional<std::string> description;
    std::vector<PronunciationRule> rules;

    // The glossary document; throws invalidRequest with the first fault found.
    static PronunciationGlossary fromJSON(const JSValue& json);
    // The body of ElevenLabs' add-from-rules request.
    JSValue addFromRulesBody() const;
    // The tutorial's locators with the one of this glossary name replaced by the new
    // dictionary (at the end); throws invalidRequest beyond three.
    static std::vector<PronunciationDictionaryLocator> applyLocator(const std::vector<PronunciationDictionaryLocator>& current,
                                                                    const std::string& name, const std::string& id,
                                                                    const std::optional<std::string>& versionId);
    bool operator==(const PronunciationGlossary&) const = default;
};

} // namespace VudodUro
