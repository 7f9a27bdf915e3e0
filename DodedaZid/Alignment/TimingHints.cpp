#include "DodedaZid/Alignment/TimingHints.h"

#include "DodedaZid/Compiler/SceneCompiler.h"
#include "PlatformKit/Text/Graphemes.h"

#include <algorithm>
#include <string>
#include <vector>

namespace DodedaZid {

namespace {

struct Word {
    std::string text;
    double start = 0;
    double end = 0;
};

std::size_t letters(const std::string& text) {
    return PlatformKit::graphemeCount(SceneCompiler::norm(text));
}

} // namespace

std::optional<double> TimingHints::speechEnd(const JSONValue& words) {
    std::vector<Word> spoken;
    if (const JSONValue::Array* elements = words.arrayValue())
        for (const auto& element : *elements) {
            const JSONValue* text = element.isObject() ? element["text"] : nullptr;
            const JSONValue* start = element.isObject() ? element["start"] : nullptr;
            const JSONValue* end = element.isObject() ? element["end"] : nullptr;
            if (text && text->stringValue() && start && start->numberValue() && end && end->numberValue())
                spoken.push_back(Word{*text->stringValue(), *start->numberValue(), *end->numberValue()});
        }
    if (spoken.empty())
        return std::nullopt;
    const Word& last = spoken.back();
    std::vector<double> perLetter;
    for (std::size_t i = 0; i + 1 < spoken.size(); ++i) {
        const std::size_t n = letters(spoken[i].text);
        if (n >= 1 && spoken[i].start < spoken[i].end)
            perLetter.push_back((spoken[i].end - spoken[i].start) / static_cast<double>(n));
    }
    if (perLetter.empty())
        return last.end;
    std::sort(perLetter.begin(), perLetter.end());
    const double median = perLetter[perLetter.size() / 2];
    const double estimate =
        last.start + median * static_cast<double>(std::max<std::size_t>(1, letters(last.text))) * 1.5 + 0.1;
    return estimate < last.end ? estimate : last.end;
}

} // namespace DodedaZid
