#pragma once
// Pronunciation settings of a narration request: the person's glossaries of alias rules
// (read from their JSON document) and the ElevenLabs pronunciation dictionaries made from
// them, referred to by locators.
#include "VudodUro/JSON/JSValue.h"

#include <cstddef>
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

// A term spoken from its IPA transcription by the voices that read IPA.
struct PhoneticOverride {
    std::string text;
    std::string ipa;
    bool caseSensitive = true;
    bool wordBoundaries = true;
    bool operator==(const PhoneticOverride&) const = default;
};

// The rules as delivery records: [{"text", "alias"}, …] in order.
JSValue aliasRecords(const std::vector<PronunciationRule>& rules);

struct PronunciationOptions {
    std::vector<PronunciationDictionaryLocator> dictionaries;
    std::vector<PronunciationRule> aliases;
    std::vector<PhoneticOverride> phonetic;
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

// A half-open range of UTF-16 code-unit offsets.
struct UTF16Range {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - start; }
    bool operator==(const UTF16Range&) const = default;
};

// The text a voice speaks after the aliases replaced their terms, with the map from each
// stretch of it back to the narration text.
struct RewrittenText {
    struct Segment {
        UTF16Range original;
        UTF16Range spoken;
        // A replaced term (spoken holds the alias) rather than copied text.
        bool replaced = false;
        bool operator==(const Segment&) const = default;
    };
    std::string original;
    std::string spoken;
    std::vector<Segment> segments;

    // The text as it stands, one copied segment over all of it.
    static RewrittenText unchanged(const std::string& text);
    // The offset in original of an offset in spoken; every offset inside an alias gives
    // the start of the term it replaced.
    std::ptrdiff_t originalOffset(std::ptrdiff_t spokenOffset) const;
    bool operator==(const RewrittenText&) const = default;
};

namespace PronunciationRewriter {

struct Term {
    std::string text;
    bool caseSensitive = true;
    bool wordBoundaries = true;
};

struct Match {
    // The index of the term that matched.
    std::size_t rule = 0;
    UTF16Range range;
    bool operator==(const Match&) const = default;
};

// The occurrences of the terms in the text, in text order and never overlapping: at each
// step the earliest occurrence wins, the term listed first when several start together.
// Matching is literal (case-folded for a term that is not case-sensitive), never splits
// a character as a reader sees it, and with word boundaries refuses a term touching a
// letter or number.
std::vector<Match> findMatches(const std::vector<Term>& terms, std::string_view text);
// The text with every match of the rules replaced by the rule's alias.
RewrittenText apply(const std::vector<PronunciationRule>& rules, const std::string& text);

} // namespace PronunciationRewriter

} // namespace VudodUro
