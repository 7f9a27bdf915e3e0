#include "VudodUro/Synthesis/Pronunciation.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/Normalization.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>

namespace VudodUro {

JSValue aliasRecords(const std::vector<PronunciationRule>& rules) {
    JSValue::Array records;
    for (const auto& rule : rules)
        records.push_back(JSValue(JSObject{{"text", JSValue(rule.text)}, {"alias", JSValue(rule.alias)}}));
    return JSValue(std::move(records));
}


namespace {

std::optional<std::string> stringMember(const JSValue& json, const char* key) {
    const JSValue* value = json[key];
    return value && value->isString() ? std::optional(*value->stringValue()) : std::nullopt;
}

// Not empty once trimmed, and at most `limit` UTF-16 code units as written.
bool isUsableText(const JSValue* value, std::size_t limit) {
    return value && value->isString() && !JSText::trim(*value->stringValue()).empty() &&
           JSText::length(*value->stringValue()) <= limit;
}

} // namespace

std::optional<PronunciationDictionaryLocator> PronunciationDictionaryLocator::fromJSON(const JSValue& json) {
    const auto id = stringMember(json, "id");
    if (!json.isObject() || !id)
        return std::nullopt;
    return PronunciationDictionaryLocator{*id, stringMember(json, "versionId"), stringMember(json, "name")};
}

JSValue PronunciationDictionaryLocator::jsonValue() const {
    JSObject object;
    object.set("id", JSValue(id));
    if (versionId)
        object.set("versionId", JSValue(*versionId));
    if (name)
        object.set("name", JSValue(*name));
    return object;
}

PronunciationGlossary PronunciationGlossary::fromJSON(const JSValue& json) {
    const auto refuse = [](std::string message) { return VudodUroError::invalidRequest(std::move(message)); };
    if (!json.isObject())
        throw refuse("Glossary must be a JSON object.");
    for (const auto& key : json.objectValue()->keys())
        if (key != "name" && key != "description" && key != "rules")
            throw refuse("Unsupported glossary field: " + key);
    if (!isUsableText(json["name"], 300))
        throw refuse("Glossary needs a name (at most 300 characters).");
    PronunciationGlossary glossary;
    glossary.name = *json["name"]->stringValue();
    if (const JSValue* description = json["description"]) {
        if (!description->isString())
            throw refuse("Glossary description must be text.");
        glossary.description = *description->stringValue();
    }
    const JSValue* rules = json["rules"];
    if (!rules || !rules->isArray() || rules->arrayValue()->empty() || rules->arrayValue()->size() > 1000)
        throw refuse("Glossary needs 1\u20131000 rules.");
    for (const auto& element : *rules->arrayValue()) {
        if (!element.isObject())
            throw refuse("Each rule must be an object.");
        for (const auto& key : element.objectValue()->keys())
            if (key != "text" && key != "alias" && key != "caseSensitive" && key != "wordBoundaries")
                throw refuse("Unsupported rule field: " + key);
        if (!isUsableText(element["text"], 500) || !isUsableText(element["alias"], 500))
            throw refuse("Each rule needs text and alias.");
        PronunciationRule rule{*element["text"]->stringValue(), *element["alias"]->stringValue()};
        for (auto [key, flag] : {std::pair{"caseSensitive", &rule.caseSensitive}, std::pair{"wordBoundaries", &rule.wordBoundaries}}) {
            if (const JSValue* value = element[key]) {
                if (!value->isBool())
                    throw refuse(std::string("Rule ") + key + " must be true or false.");
                *flag = *value->boolValue();
            }
        }
        glossary.rules.push_back(std::move(rule));
    }
    return glossary;
}

JSValue PronunciationGlossary::addFromRulesBody() const {
    JSObject body;
    body.set("name", JSValue(name));
    if (description && !description->empty())
        body.set("description", JSValue(*description));
    JSValue::Array list;
    for (const auto& rule : rules)
        list.push_back(JSValue::object({{"type", "alias"},
                                        {"string_to_replace", rule.text},
                                        {"alias", rule.alias},
                                        {"case_sensitive", rule.caseSensitive},
                                        {"word_boundaries", rule.wordBoundaries}}));
    body.set("rules", JSValue(std::move(list)));
    return body;
}

std::vector<PronunciationDictionaryLocator> PronunciationGlossary::applyLocator(
    const std::vector<PronunciationDictionaryLocator>& current, const std::string& name, const std::string& id,
    const std::optional<std::string>& versionId) {
    const std::string wanted = PlatformKit::canonicallyComposed(name);
    std::vector<PronunciationDictionaryLocator> out;
    for (const auto& locator : current)
        if (!locator.name || PlatformKit::canonicallyComposed(*locator.name) != wanted)
            out.push_back(locator);
    out.push_back({id, versionId && !versionId->empty() ? versionId : std::nullopt, name});
    if (out.size() > 3)
        throw VudodUroError::invalidRequest(
            "A tutorial can use at most three pronunciation dictionaries. Remove one from tutorial.json first.");
    return out;
}

RewrittenText RewrittenText::unchanged(const std::string& text) {
    const std::size_t length = PlatformKit::utf16Length(text);
    return RewrittenText{text, text, {Segment{{0, length}, {0, length}, false}}};
}

std::ptrdiff_t RewrittenText::originalOffset(std::ptrdiff_t spokenOffset) const {
    const auto originalLength = static_cast<std::ptrdiff_t>(PlatformKit::utf16Length(original));
    if (segments.empty())
        return spokenOffset < 0 ? 0 : originalLength;
    for (const auto& segment : segments) {
        const auto start = static_cast<std::ptrdiff_t>(segment.spoken.start);
        const auto end = static_cast<std::ptrdiff_t>(segment.spoken.end);
        const bool inside = (spokenOffset >= start && spokenOffset < end) || (start == end && spokenOffset == start);
        if (!inside)
            continue;
        const auto originalStart = static_cast<std::ptrdiff_t>(segment.original.start);
        return segment.replaced ? originalStart : originalStart + (spokenOffset - start);
    }
    return spokenOffset >= static_cast<std::ptrdiff_t>(segments.back().spoken.end) ? originalLength : 0;
}

namespace PronunciationRewriter {

namespace {

// The scalar at units[at] and the index after it; a lone surrogate stands for itself.
char32_t scalarAt(std::u16string_view units, std::size_t& at) {
    const char16_t unit = units[at++];
    if (unit >= 0xD800 && unit <= 0xDBFF && at < units.size() && units[at] >= 0xDC00 && units[at] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[at++] - 0xDC00);
    return unit;
}

bool holdsLetterOrNumber(std::u16string_view units) {
    for (std::size_t at = 0; at < units.size();)
        if (JSText::isLetterOrNumber(scalarAt(units, at)))
            return true;
    return false;
}

class Searcher {
public:
    explicit Searcher(std::string_view text)
        : text_(PlatformKit::toUTF16(text)), boundaries_(PlatformKit::graphemeBoundaries(text_)),
          isBoundary_(text_.size() + 1, false) {
        for (const std::size_t at : boundaries_)
            isBoundary_[at] = true;
    }

    std::size_t size() const { return text_.size(); }

    // The first acceptable occurrence of the term at or after from.
    std::optional<UTF16Range> find(const Term& term, const std::u16string& needle, std::size_t from) const {
        for (std::size_t start = from; start < text_.size(); ++start) {
            if (!isBoundary_[start])
                continue;
            const auto end = matchAt(needle, start, term.caseSensitive);
            if (!end || !isBoundary_[*end])
                continue;
            if (term.wordBoundaries && touchesWord(start, *end))
                continue;
            return UTF16Range{start, *end};
        }
        return std::nullopt;
    }

private:
    // The end of the needle matched at start, scalar by scalar.
    std::optional<std::size_t> matchAt(const std::u16string& needle, std::size_t start, bool caseSensitive) const {
        std::size_t at = start;
        for (std::size_t in = 0; in < needle.size();) {
            if (at >= text_.size())
                return std::nullopt;
            const char32_t wanted = scalarAt(needle, in);
            const char32_t found = scalarAt(text_, at);
            if (wanted != found &&
                (caseSensitive || PlatformKit::simpleCaseFolded(wanted) != PlatformKit::simpleCaseFolded(found)))
                return std::nullopt;
        }
        return at;
    }

    // Whether the character just before start or just after end holds a letter or number.
    bool touchesWord(std::size_t start, std::size_t end) const {
        const auto next = std::upper_bound(boundaries_.begin(), boundaries_.end(), start);
        const auto before = next - 1; // *before == start, a boundary.
        if (before != boundaries_.begin() &&
            holdsLetterOrNumber(std::u16string_view(text_).substr(*(before - 1), start - *(before - 1))))
            return true;
        const auto after = std::upper_bound(boundaries_.begin(), boundaries_.end(), end);
        return after != boundaries_.end() && holdsLetterOrNumber(std::u16string_view(text_).substr(end, *after - end));
    }

    std::u16string text_;
    std::vector<std::size_t> boundaries_;
    std::vector<bool> isBoundary_;
};

} // namespace

std::vector<Match> findMatches(const std::vector<Term>& terms, std::string_view text) {
    std::vector<Match> matches;
    if (text.empty())
        return matches;
    const Searcher searcher(text);
    std::vector<std::u16string> needles;
    for (const auto& term : terms)
        needles.push_back(PlatformKit::toUTF16(term.text));
    // Each term's first occurrence at or after the last position it was looked for from;
    // it stays the first at or after any later position it does not lie before.
    std::vector<std::optional<UTF16Range>> next(terms.size());
    std::vector<bool> searched(terms.size(), false);
    std::size_t position = 0;
    while (position < searcher.size()) {
        std::optional<std::size_t> winner;
        for (std::size_t index = 0; index < terms.size(); ++index) {
            if (needles[index].empty())
                continue;
            if (!searched[index] || (next[index] && next[index]->start < position)) {
                next[index] = searcher.find(terms[index], needles[index], position);
                searched[index] = true;
            }
            if (next[index] && (!winner || next[index]->start < next[*winner]->start))
                winner = index;
        }
        if (!winner)
            break;
        const UTF16Range range = *next[*winner];
        matches.push_back({*winner, range});
        position = range.end + (range.length() == 0 ? 1 : 0);
    }
    return matches;
}

RewrittenText apply(const std::vector<PronunciationRule>& rules, const std::string& text) {
    std::vector<Term> terms;
    for (const auto& rule : rules)
        terms.push_back({rule.text, rule.caseSensitive, rule.wordBoundaries});
    const std::u16string source = PlatformKit::toUTF16(text);
    RewrittenText result{text, {}, {}};
    std::u16string spoken;
    std::size_t copiedUpTo = 0;
    const auto copyTo = [&](std::size_t end) {
        if (copiedUpTo >= end)
            return;
        const std::size_t start = spoken.size();
        spoken.append(source, copiedUpTo, end - copiedUpTo);
        result.segments.push_back({{copiedUpTo, end}, {start, spoken.size()}, false});
        copiedUpTo = end;
    };
    for (const auto& match : findMatches(terms, text)) {
        copyTo(match.range.start);
        const std::size_t start = spoken.size();
        spoken += PlatformKit::toUTF16(rules[match.rule].alias);
        result.segments.push_back({match.range, {start, spoken.size()}, true});
        copiedUpTo = match.range.end;
    }
    copyTo(source.size());
    result.spoken = result.segments.empty() ? text : PlatformKit::fromUTF16(spoken);
    return result;
}

} // namespace PronunciationRewriter

} // namespace VudodUro
