#include "VudodUro/Listening/ListeningComparison.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/JSON/JSText.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace VudodUro {

namespace {

std::u32string scalars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        out.push_back(PlatformKit::decodeUTF8(text, at));
    return out;
}

std::string utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t scalar : text)
        PlatformKit::appendUTF8(out, scalar);
    return out;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string withoutApostrophes(std::string word) {
    word.erase(std::remove(word.begin(), word.end(), '\''), word.end());
    return word;
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words)
        out += word;
    return out;
}

// The errors per word as the three-digit decimal text reads back.
double rate(std::size_t errors, std::size_t words) {
    const std::string text =
        JSMath::toFixed(static_cast<double>(errors) / static_cast<double>(std::max<std::size_t>(words, 1)), 3);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

const std::map<std::string, std::int64_t>& smallNumbers() {
    static const std::map<std::string, std::int64_t> table = {
        {"zero", 0},      {"one", 1},        {"two", 2},       {"three", 3},     {"four", 4},       {"five", 5},
        {"six", 6},       {"seven", 7},      {"eight", 8},     {"nine", 9},      {"ten", 10},       {"eleven", 11},
        {"twelve", 12},   {"thirteen", 13},  {"fourteen", 14}, {"fifteen", 15},  {"sixteen", 16},   {"seventeen", 17},
        {"eighteen", 18}, {"nineteen", 19},  {"twenty", 20},   {"thirty", 30},   {"forty", 40},     {"fifty", 50},
        {"sixty", 60},    {"seventy", 70},   {"eighty", 80},   {"ninety", 90}};
    return table;
}

const std::map<std::string, std::int64_t>& ordinalWords() {
    static const std::map<std::string, std::int64_t> table = {
        {"first", 1},        {"second", 2},      {"third", 3},       {"fourth", 4},       {"fifth", 5},
        {"sixth", 6},        {"seventh", 7},     {"eighth", 8},      {"ninth", 9},        {"tenth", 10},
        {"eleventh", 11},    {"twelfth", 12},    {"thirteenth", 13}, {"fourteenth", 14},  {"fifteenth", 15},
        {"sixteenth", 16},   {"seventeenth", 17}, {"eighteenth", 18}, {"nineteenth", 19}, {"twentieth", 20},
        {"thirtieth", 30},   {"fortieth", 40},   {"fiftieth", 50},   {"sixtieth", 60},    {"seventieth", 70},
        {"eightieth", 80},   {"ninetieth", 90}};
    return table;
}

std::optional<std::int64_t> small(const std::string& word) {
    if (const auto found = smallNumbers().find(word); found != smallNumbers().end())
        return found->second;
    if (!word.empty() && word.size() <= 2 && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoll(word);
    return std::nullopt;
}

// Whether a number word may follow what the phrase has so far ("twenty" then "one").
bool mayFollow(bool seen, std::int64_t current, std::int64_t value) {
    return !seen || current % 100 == 0 || (current % 100 >= 20 && current % 10 == 0 && value <= 9);
}

std::string ordinalSuffix(std::int64_t value) {
    const std::int64_t lastTwo = value % 100;
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13)
        return "th";
    switch (value % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

// Saturating arithmetic: a phrase that would leave 64 bits stays at the largest value.
std::int64_t add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    return __builtin_add_overflow(a, b, &out) ? INT64_MAX : out;
}
std::int64_t multiply(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    return __builtin_mul_overflow(a, b, &out) ? INT64_MAX : out;
}

} // namespace

const std::map<std::string, std::string>& ListeningNormalization::studioNumbers() {
    static const std::map<std::string, std::string> table = {
        {"zero", "0"}, {"one", "1"}, {"two", "2"},   {"three", "3"}, {"four", "4"}, {"five", "5"},
        {"six", "6"},  {"seven", "7"}, {"eight", "8"}, {"nine", "9"}, {"ten", "10"}, {"fourteen", "14"}};
    return table;
}

const std::map<std::string, std::string>& ListeningNormalization::moreNumbers() {
    static const std::map<std::string, std::string> table = {
        {"eleven", "11"},   {"twelve", "12"},  {"thirteen", "13"}, {"fifteen", "15"},  {"sixteen", "16"},
        {"seventeen", "17"}, {"eighteen", "18"}, {"nineteen", "19"}, {"twenty", "20"},  {"thirty", "30"},
        {"forty", "40"},    {"fifty", "50"},   {"sixty", "60"},    {"seventy", "70"},  {"eighty", "80"},
        {"ninety", "90"},   {"hundred", "100"}, {"thousand", "1000"}};
    return table;
}

const std::map<std::string, std::string>& ListeningNormalization::usSpelling() {
    static const std::map<std::string, std::string> table = {
        {"cancelled", "canceled"},   {"cancelling", "canceling"}, {"labelled", "labeled"},
        {"labelling", "labeling"},   {"travelled", "traveled"},   {"travelling", "traveling"},
        {"modelled", "modeled"},     {"modelling", "modeling"},   {"levelled", "leveled"},
        {"signalled", "signaled"},   {"colour", "color"},         {"colours", "colors"},
        {"coloured", "colored"},     {"favourite", "favorite"},   {"favourites", "favorites"},
        {"behaviour", "behavior"},   {"centre", "center"},        {"centred", "centered"},
        {"licence", "license"},      {"catalogue", "catalog"},    {"dialogue", "dialog"},
        {"grey", "gray"},            {"organise", "organize"},    {"organised", "organized"},
        {"customise", "customize"},  {"customised", "customized"}, {"optimise", "optimize"},
        {"recognise", "recognize"},  {"realise", "realize"},      {"summarise", "summarize"},
        {"prioritise", "prioritize"}, {"synchronise", "synchronize"}, {"personalise", "personalize"},
        {"visualise", "visualize"},  {"analyse", "analyze"},      {"enrol", "enroll"},
        {"programme", "program"},    {"ok", "okay"}};
    return table;
}

const ListeningNormalization& ListeningNormalization::studio() {
    static const ListeningNormalization normalization{
        {{"tarn", "wisp"}},
        studioNumbers(),
        false,
        true,
        {"fernhale", "tarnwisp", "tailwind", "bootstrap", "html", "css", "javascript", "wordpress"}};
    return normalization;
}

ListeningNormalization ListeningNormalization::javaScriptStudio() {
    return {{{"tarn", "wisp"}}, studioNumbers(), false, false, {}};
}

const ListeningNormalization& ListeningNormalization::generic() {
    static const ListeningNormalization normalization{{}, studioNumbers(), false, true, {}};
    return normalization;
}

std::set<std::string> ListeningNormalization::strictWordsFromGlossary(std::string_view glossary) const {
    std::set<std::string> out;
    std::size_t start = 0;
    while (start <= glossary.size()) {
        const std::size_t comma = std::min(glossary.find(',', start), glossary.size());
        const std::string piece = joined(ListeningComparison::words(glossary.substr(start, comma - start), *this));
        if (!piece.empty())
            out.insert(piece);
        start = comma + 1;
    }
    return out;
}

const ListeningProfile& ListeningProfile::fernhale() {
    static const ListeningProfile profile{"Fernhale, Tarn Wisp, Tailwind, Bootstrap, HTML, CSS, JavaScript, WordPress",
                                          ListeningNormalization::studio()};
    return profile;
}

std::string_view ListeningDifference::rawValue(Operation op) {
    switch (op) {
    case Operation::substitute: return "substitute";
    case Operation::missing: return "missing";
    case Operation::extra: return "extra";
    }
    return "substitute";
}

std::optional<ListeningDifference::Operation> ListeningDifference::operation(std::string_view rawValue) {
    for (const Operation op : {Operation::substitute, Operation::missing, Operation::extra})
        if (ListeningDifference::rawValue(op) == rawValue)
            return op;
    return std::nullopt;
}

std::optional<ListeningDifference> ListeningDifference::fromJSON(const JSValue& json) {
    if (!json.isObject())
        return std::nullopt;
    const JSValue* op = json["op"];
    const JSValue* at = json["at"];
    if (!op || !op->isString() || !at)
        return std::nullopt;
    const auto operation = ListeningDifference::operation(*op->stringValue());
    const auto position = intValue(*at);
    if (!operation || !position)
        return std::nullopt;
    ListeningDifference difference{*operation, std::nullopt, std::nullopt, *position};
    if (const JSValue* expected = json["expected"]; expected && expected->isString())
        difference.expected = *expected->stringValue();
    if (const JSValue* heard = json["heard"]; heard && heard->isString())
        difference.heard = *heard->stringValue();
    return difference;
}

JSValue ListeningDifference::jsonValue() const {
    DodedaZid::JSONObject object;
    object.set("op", JSValue(rawValue(op)));
    if (expected)
        object.set("expected", JSValue(*expected));
    if (heard)
        object.set("heard", JSValue(*heard));
    object.set("at", JSValue(at));
    return JSValue(std::move(object));
}

namespace ListeningComparison {

std::string applyJoin(const std::vector<std::string>& join, std::string_view text) {
    if (join.empty() || join.front().empty())
        return std::string(text);
    std::vector<std::u32string> parts;
    for (const auto& part : join)
        parts.push_back(scalars(part));
    const std::u32string input = scalars(text);
    std::u32string out;
    std::size_t p = 0;
    while (p < input.size()) {
        std::size_t at = p;
        bool matched = true;
        for (std::size_t i = 0; i < parts.size() && matched; ++i) {
            if (i > 0)
                while (at < input.size() && JSText::isWhitespace(input[at]))
                    ++at;
            if (input.compare(at, parts[i].size(), parts[i]) == 0 && at + parts[i].size() <= input.size())
                at += parts[i].size();
            else
                matched = false;
        }
        if (matched && at > p) {
            for (const auto& part : parts)
                out += part;
            p = at;
        } else {
            out.push_back(input[p]);
            ++p;
        }
    }
    return utf8(out);
}

std::vector<std::string> words(std::string_view text, const ListeningNormalization& normalization) {
    std::string lowered = PlatformKit::lowercased(text);
    lowered = replaceAll(std::move(lowered), "\u2019", "'");
    lowered = replaceAll(std::move(lowered), "\u00DF", "ss");
    std::string folded = PlatformKit::foldingCaseAndDiacritics(lowered);
    for (const auto& join : normalization.joins)
        folded = applyJoin(join, folded);
    std::u32string mapped = scalars(folded);
    for (char32_t& scalar : mapped) {
        const bool keep = (scalar >= U'a' && scalar <= U'z') || (scalar >= U'0' && scalar <= U'9') || scalar == U'\'' ||
                          JSText::isWhitespace(scalar);
        if (!keep)
            scalar = U' ';
    }
    std::vector<std::string> out = JSText::splitOnWhitespace(utf8(mapped));
    for (auto& word : out)
        if (const auto found = normalization.numbers.find(word); found != normalization.numbers.end())
            word = found->second;
    return out;
}

std::vector<std::string> numberPhrases(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < words.size()) {
        std::int64_t current = 0, total = 0;
        bool seen = false, ordinal = false;
        std::size_t j = i;
        while (j < words.size()) {
            const std::string& w = words[j];
            if (const auto v = small(w)) {
                if (!mayFollow(seen, current, *v))
                    break;
                current = add(current, *v);
                seen = true;
                ++j;
                continue;
            }
            if (w == "hundred" || w == "thousand" || w == "million") {
                const std::int64_t s = w == "hundred" ? 100 : w == "thousand" ? 1000 : 1000000;
                const std::int64_t m = current > 1 ? current : 1;
                if (s == 100) {
                    current = multiply(m, 100);
                } else {
                    total = add(total, multiply(m, s));
                    current = 0;
                }
                seen = true;
                ++j;
                continue;
            }
            if (w == "and" && seen) {
                if (current % 100 == 0 && j + 1 < words.size()) {
                    const auto next = small(words[j + 1]);
                    if (next && *next <= 99) {
                        ++j;
                        continue;
                    }
                }
                break;
            }
            if (const auto found = ordinalWords().find(w); found != ordinalWords().end()) {
                if (mayFollow(seen, current, found->second)) {
                    current = add(current, found->second);
                    ++j;
                    ordinal = true;
                }
                break;
            }
            break;
        }
        if (j == i) {
            // Not a number: the word as it stands.
            out.push_back(words[i]);
            ++i;
            continue;
        }
        const std::int64_t value = add(total, current);
        out.push_back(std::to_string(value) + (ordinal ? ordinalSuffix(value) : ""));
        i = j;
    }
    return out;
}

std::vector<std::string> compared(std::string_view text, const ListeningNormalization& normalization) {
    std::string input(text);
    if (normalization.soundsAlike)
        input = replaceAll(std::move(input), "%", " percent ");
    std::vector<std::string> out = words(input, normalization);
    if (normalization.soundsAlike) {
        for (auto& word : out)
            word = withoutApostrophes(std::move(word));
        out = numberPhrases(out);
    }
    if (normalization.spellingOnlyIsMatch)
        for (auto& word : out) {
            if (const auto more = ListeningNormalization::moreNumbers().find(word);
                more != ListeningNormalization::moreNumbers().end())
                word = more->second;
            else if (const auto us = ListeningNormalization::usSpelling().find(word);
                     us != ListeningNormalization::usSpelling().end())
                word = us->second;
        }
    return out;
}

std::pair<std::int64_t, std::vector<ListeningDifference>> diff(const std::vector<std::string>& expected,
                                                               const std::vector<std::string>& heard) {
    const std::size_t n = expected.size(), m = heard.size();
    std::vector<std::int64_t> table((n + 1) * (m + 1));
    const auto d = [&](std::size_t i, std::size_t j) -> std::int64_t& { return table[i * (m + 1) + j]; };
    for (std::size_t i = 0; i <= n; ++i)
        d(i, 0) = static_cast<std::int64_t>(i);
    for (std::size_t j = 0; j <= m; ++j)
        d(0, j) = static_cast<std::int64_t>(j);
    for (std::size_t i = 1; i <= n; ++i)
        for (std::size_t j = 1; j <= m; ++j) {
            const std::int64_t c = expected[i - 1] == heard[j - 1] ? 0 : 1;
            d(i, j) = std::min({d(i - 1, j - 1) + c, d(i, j - 1) + 1, d(i - 1, j) + 1});
        }
    std::vector<ListeningDifference> differences;
    std::size_t i = n, j = m;
    while (i > 0 || j > 0) {
        const std::int64_t c = i > 0 && j > 0 && expected[i - 1] == heard[j - 1] ? 0 : 1;
        if (i > 0 && j > 0 && d(i, j) == d(i - 1, j - 1) + c) {
            if (c != 0)
                differences.push_back({ListeningDifference::Operation::substitute, expected[i - 1], heard[j - 1],
                                       static_cast<std::int64_t>(i - 1)});
            --i;
            --j;
        } else if (i > 0 && d(i, j) == d(i - 1, j) + 1) {
            differences.push_back(
                {ListeningDifference::Operation::missing, expected[i - 1], std::nullopt, static_cast<std::int64_t>(i - 1)});
            --i;
        } else {
            differences.push_back(
                {ListeningDifference::Operation::extra, std::nullopt, heard[j - 1], static_cast<std::int64_t>(i)});
            --j;
        }
    }
    std::reverse(differences.begin(), differences.end());
    return {d(n, m), std::move(differences)};
}

std::vector<ListeningDifference> withoutSpacingOnly(const std::vector<ListeningDifference>& differences,
                                                    const std::set<std::string>& except) {
    std::vector<ListeningDifference> out, run;
    const auto flush = [&] {
        std::string x, y;
        for (const auto& difference : run) {
            x += difference.expected.value_or("");
            y += difference.heard.value_or("");
        }
        if (run.empty() || x.empty() || x != y || except.contains(x))
            out.insert(out.end(), run.begin(), run.end());
        run.clear();
    };
    for (const auto& difference : differences) {
        if (!run.empty() && difference.at > run.back().at + 1)
            flush();
        run.push_back(difference);
    }
    flush();
    return out;
}

ListeningComparisonResult compare(std::string_view expected, std::string_view heard,
                                  const ListeningNormalization& normalization) {
    const auto e = compared(expected, normalization);
    const auto h = compared(heard, normalization);
    auto [distance, differences] = diff(e, h);
    std::size_t errors = 0;
    if (normalization.spellingOnlyIsMatch) {
        differences = withoutSpacingOnly(differences, {});
        errors = differences.size();
    } else if (normalization.soundsAlike) {
        std::set<std::string> except;
        for (const auto& word : normalization.strictWords)
            except.insert(withoutApostrophes(word));
        differences = withoutSpacingOnly(differences, except);
        errors = differences.size();
    } else {
        errors = static_cast<std::size_t>(distance);
    }
    ListeningComparisonResult result;
    result.wordErrorRate = rate(errors, e.size());
    result.differences = std::move(differences);
    result.status = errors > 0 ? ListeningComparisonResult::Status::mismatch : ListeningComparisonResult::Status::match;
    result.differsOnlyInSpacing = errors > 0 && joined(e) == joined(h);
    return result;
}

ListeningComparisonResult excusingMarkedWords(const ListeningComparisonResult& result,
                                              const NarrationMarkup::Parsed& narration,
                                              const ListeningNormalization& normalization) {
    std::set<std::int64_t> marked;
    std::int64_t total = 0;
    for (const auto& run : narration.runs) {
        const auto count = static_cast<std::int64_t>(compared(run.text, normalization).size());
        if (run.language)
            for (std::int64_t k = 0; k < count; ++k)
                marked.insert(total + k);
        total += count;
    }
    if (static_cast<std::int64_t>(compared(narration.plain, normalization).size()) != total || marked.empty())
        return result;
    ListeningComparisonResult out;
    for (const auto& difference : result.differences) {
        const bool excused = difference.op == ListeningDifference::Operation::extra
                                 ? marked.contains(difference.at) || marked.contains(difference.at - 1)
                                 : marked.contains(difference.at);
        if (!excused)
            out.differences.push_back(difference);
    }
    out.wordErrorRate = rate(out.differences.size(), static_cast<std::size_t>(total));
    out.status = out.differences.empty() ? ListeningComparisonResult::Status::match
                                         : ListeningComparisonResult::Status::mismatch;
    out.differsOnlyInSpacing = result.differsOnlyInSpacing && !out.differences.empty();
    return out;
}

} // namespace ListeningComparison

namespace Resample16k {

std::vector<float> convert(std::span<const float> samples, std::int64_t sampleRate) {
    if (sampleRate == 16000)
        return {samples.begin(), samples.end()};
    if (sampleRate <= 0)
        return {};
    if (sampleRate % 16000 == 0) {
        const auto k = static_cast<std::size_t>(sampleRate / 16000);
        std::vector<float> out(samples.size() / k);
        for (std::size_t i = 0; i < out.size(); ++i) {
            double sum = 0;
            for (std::size_t s = 0; s < k; ++s)
                sum += samples[i * k + s];
            out[i] = static_cast<float>(sum / static_cast<double>(k));
        }
        return out;
    }
    const double count = std::floor(static_cast<double>(samples.size()) * 16000.0 / static_cast<double>(sampleRate));
    if (!(count > 0))
        return {};
    std::vector<float> out(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double x = static_cast<double>(sampleRate) * static_cast<double>(i) / 16000.0;
        const auto index = static_cast<std::size_t>(std::floor(x));
        const double f = x - static_cast<double>(index);
        const double a = index < samples.size() ? samples[index] : 0.0;
        const double b = index + 1 < samples.size() ? samples[index + 1] : a;
        out[i] = static_cast<float>((1 - f) * a + f * b);
    }
    return out;
}

} // namespace Resample16k

} // namespace VudodUro
