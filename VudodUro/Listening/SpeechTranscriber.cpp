#include "VudodUro/Listening/SpeechTranscriber.h"

#include "VudodUro/JSON/JSText.h"

#include <algorithm>

namespace VudodUro {

namespace {

// The non-empty pieces between commas, trimmed.
std::vector<std::string> glossaryTerms(std::string_view glossary) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= glossary.size()) {
        const std::size_t comma = std::min(glossary.find(',', start), glossary.size());
        if (comma > start)
            out.push_back(JSText::trim(glossary.substr(start, comma - start)));
        start = comma + 1;
    }
    return out;
}

std::vector<std::string> nameWords(std::string_view text, const ListeningNormalization& normalization) {
    std::vector<std::string> out;
    for (auto word : ListeningComparison::words(text, normalization)) {
        word.erase(std::remove(word.begin(), word.end(), '\''), word.end());
        if (!word.empty())
            out.push_back(std::move(word));
    }
    return out;
}

} // namespace

TranscriptionHints TranscriptionHints::make(std::string glossary, const NarrationMarkup::Parsed& narration,
                                            const std::string& language) {
    TranscriptionHints hints{std::move(glossary), {language}, {}};
    for (const auto& span : narration.spans) {
        if (std::find(hints.languages.begin(), hints.languages.end(), span.language) == hints.languages.end())
            hints.languages.push_back(span.language);
        hints.otherLanguageTerms.push_back(span.text);
    }
    return hints;
}

std::vector<std::string> TranscriptionHints::terms() const {
    std::vector<std::string> all = glossaryTerms(glossary);
    for (const auto& term : otherLanguageTerms)
        all.push_back(JSText::trim(term));
    std::vector<std::string> out;
    for (auto& term : all)
        if (!term.empty() && std::find(out.begin(), out.end(), term) == out.end())
            out.push_back(std::move(term));
    return out;
}

namespace ListeningGlossaryNames {

bool contains(std::string_view text, std::string_view name, const ListeningNormalization& normalization) {
    const auto nameParts = nameWords(name, normalization);
    std::string key;
    for (const auto& part : nameParts)
        key += part;
    if (key.empty())
        return false;
    const auto textWords = nameWords(text, normalization);
    const std::size_t n = nameParts.size();
    for (std::size_t i = 0; i < textWords.size(); ++i) {
        std::string built;
        for (std::size_t k = i; k < textWords.size() && k - i < n + 1; ++k) {
            built += textWords[k];
            if (built == key || built == key + "s")
                return true;
            if (JSText::scalarCount(built) > JSText::scalarCount(key) + 1)
                break;
        }
    }
    return false;
}

std::vector<std::string> names(std::string_view text, std::string_view glossary,
                               const ListeningNormalization& normalization) {
    std::vector<std::string> out;
    for (const auto& term : glossaryTerms(glossary))
        if (!term.empty() && std::find(out.begin(), out.end(), term) == out.end() && contains(text, term, normalization))
            out.push_back(term);
    return out;
}

} // namespace ListeningGlossaryNames

} // namespace VudodUro
