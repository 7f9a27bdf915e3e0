#include "VudodUro/Listening/ListeningGlossary.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace VudodUro::ListeningGlossary {

namespace {

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();)
        out.push_back(PlatformKit::decodeUTF8(text, at));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    for (const char32_t scalar : text)
        PlatformKit::appendUTF8(out, scalar);
    return out;
}

bool isSpaceOrPunctuation(char32_t c) {
    return u_isUWhiteSpace(static_cast<UChar32>(c)) || u_ispunct(static_cast<UChar32>(c));
}

// The characters a quoted or bracketed word may carry around it.
bool isWrapping(char32_t c) {
    return c == U'"' || c == U'\u201C' || c == U'\u201D' || c == U'\u2018' || c == U'\u2019' || c == U'\'' ||
           c == U'(' || c == U')' || c == U',';
}

template <class Predicate>
std::u32string trimmed(std::u32string text, Predicate drop) {
    while (!text.empty() && drop(text.back()))
        text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && drop(text[first]))
        ++first;
    return text.substr(first);
}

bool endsWithPossessive(const std::u32string& word) {
    return word.size() >= 2 && word.back() == U's' && (word[word.size() - 2] == U'\'' || word[word.size() - 2] == U'\u2019');
}

class Terms {
public:
    void add(std::u32string candidate) {
        candidate = trimmed(std::move(candidate), isSpaceOrPunctuation);
        if (candidate.size() >= 2 && candidate.ends_with(U"'s"))
            candidate.resize(candidate.size() - 2);
        if (candidate.size() >= 2 && candidate.ends_with(U"\u2019s"))
            candidate.resize(candidate.size() - 2);
        if (candidate.size() < 2)
            return;
        const std::string term = utf8(candidate);
        const std::string folded = PlatformKit::lowercased(term);
        if (std::any_of(terms.begin(), terms.end(), [&](const std::string& t) { return PlatformKit::lowercased(t) == folded; }))
            return;
        terms.push_back(term);
    }
    std::vector<std::string> terms;
};

} // namespace

std::string derive(std::string_view title, const std::vector<std::string>& texts) {
    Terms terms;
    std::string head(title);
    for (const std::string_view separator : {":", " \u2014 ", " \u2013 ", " - "})
        if (const auto at = head.find(separator); at != std::string::npos) {
            head = head.substr(0, at);
            break;
        }
    std::size_t words = 0;
    for (std::size_t at = 0; at < head.size();) {
        const std::size_t next = std::min(head.find(' ', at), head.size());
        words += next > at;
        at = next + 1;
    }
    if (words <= 5)
        terms.add(scalars(head));

    for (const auto& text : texts) {
        const std::u32string all = scalars(text);
        std::vector<std::u32string> sentences(1);
        for (const char32_t c : all) {
            if (c == U'.' || c == U'!' || c == U'?' || c == U':' || c == U';' || c == U'\n')
                sentences.emplace_back();
            else
                sentences.back().push_back(c);
        }
        for (const auto& sentence : sentences) {
            std::vector<std::u32string> run;
            const auto end = [&] {
                if (!run.empty() && run.size() <= 4) {
                    std::u32string joined;
                    for (const auto& word : run)
                        joined += (joined.empty() ? U"" : U" ") + word;
                    terms.add(joined);
                }
                run.clear();
            };
            std::size_t k = 0;
            for (std::size_t at = 0; at < sentence.size();) {
                while (at < sentence.size() && (sentence[at] == U' ' || sentence[at] == U'\t'))
                    ++at;
                if (at >= sentence.size())
                    break;
                std::size_t stop = at;
                while (stop < sentence.size() && sentence[stop] != U' ' && sentence[stop] != U'\t')
                    ++stop;
                const std::u32string raw = sentence.substr(at, stop - at);
                at = stop;
                std::u32string cleaned = trimmed(raw, isWrapping);
                const bool capitalised =
                    !cleaned.empty() && u_hasBinaryProperty(static_cast<UChar32>(cleaned.front()), UCHAR_UPPERCASE);
                if (k++ == 0) {
                    const char32_t open = raw.front();
                    if (capitalised && (open == U'"' || open == U'\u201C' || open == U'\u2018' || open == U'\'' || open == U'('))
                        run.push_back(cleaned);
                    else
                        end();
                    continue;
                }
                if (!capitalised) {
                    end();
                    continue;
                }
                const bool possessive = endsWithPossessive(cleaned);
                if (possessive)
                    cleaned.resize(cleaned.size() - 2);
                run.push_back(cleaned);
                const char32_t last = raw.back();
                if (possessive || last == U',' || last == U')' || last == U'"' || last == U'\u201D' || last == U'\u2019')
                    end();
            }
            end();
        }
        if (terms.terms.size() >= limit)
            break;
    }
    std::string out;
    for (std::size_t i = 0; i < std::min(limit, terms.terms.size()); ++i)
        out += (i ? ", " : "") + terms.terms[i];
    return out;
}

} // namespace VudodUro::ListeningGlossary
