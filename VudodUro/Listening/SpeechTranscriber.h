#pragma once
// The one interface through which a listener turns a narration take into text, what it is
// told of the words to expect, and which glossary names a text contains.
#include "VudodUro/Listening/ListeningComparison.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct TranscriptionHints {
    // Comma-separated names and terms the narration uses; may be empty.
    std::string glossary;
    // The language codes to expect; the first is the narration's.
    std::vector<std::string> languages;
    // The text of each passage marked as another language, in order.
    std::vector<std::string> otherLanguageTerms;

    // From a glossary, a parsed narration and its language: the narration's language, then
    // each marked passage's language once; the passages' texts in order.
    static TranscriptionHints make(std::string glossary, const NarrationMarkup::Parsed& narration,
                                   const std::string& language);

    // The vocabulary a listener hands its engine: the glossary's terms, then the
    // other-language terms, trimmed, without empties or repeats.
    std::vector<std::string> terms() const;
    // The first language, or "en".
    std::string language() const { return languages.empty() ? "en" : languages.front(); }
    TranscriptionHints withoutGlossary() const { return {"", languages, otherLanguageTerms}; }

    bool operator==(const TranscriptionHints&) const = default;
};

// A listener. Samples are mono 32-bit floats at 16 kHz; the expected text is the spoken
// narration without its marks. Calls block until the listener answers; a stop request ends
// them with CancellationError. The answers below steer the listening check.
class SpeechTranscriber {
public:
    virtual ~SpeechTranscriber() = default;

    // The listener and its model, as the listening record stores it.
    virtual std::string model() const = 0;
    virtual std::string transcribe(std::span<const float> samples, const std::string& expectedText,
                                   const std::string& glossary, std::stop_token stop = {}) = 0;
    // By default the glossary of the hints alone is passed on.
    virtual std::string transcribe(std::span<const float> samples, const std::string& expectedText,
                                   const TranscriptionHints& hints, std::stop_token stop = {}) {
        return transcribe(samples, expectedText, hints.glossary, stop);
    }
    // A spelling-only difference counts as a match.
    virtual bool spellsItsOwnWay() const { return false; }
    // Passages in other languages are heard as such (else they are excused).
    virtual bool hearsOtherLanguages() const { return false; }
    virtual bool takesGlossary() const { return true; }
    // A second opinion with the hints' terms; none by default, without listening.
    virtual std::optional<std::string> secondListen(std::span<const float>, const TranscriptionHints&,
                                                    std::stop_token = {}) {
        return std::nullopt;
    }
    virtual bool firstListenTakesGlossary() const { return takesGlossary(); }
    virtual bool paysPerListen() const { return false; }
};

namespace ListeningGlossaryNames {

// Whether the text holds the name, its words written together, allowing a plural "s" and
// one more word than the name has ("Data Grid" is in "datagrid" and "data grids").
bool contains(std::string_view text, std::string_view name, const ListeningNormalization& normalization);
// The glossary's terms the text holds, in glossary order, each once.
std::vector<std::string> names(std::string_view text, std::string_view glossary,
                               const ListeningNormalization& normalization);

} // namespace ListeningGlossaryNames

} // namespace VudodUro
