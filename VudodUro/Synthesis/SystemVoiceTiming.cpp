#include "VudodUro/Synthesis/SystemVoiceTiming.h"

#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Listening/SpeechRecognition.h"
#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"
#include "VudodUro/JSON/JSText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace VudodUro::SystemVoiceTiming {

namespace {


// Where the sound of [start, bound) falls silent for good: the first sample of the last
// stretch of more than 15 silent windows that does not reach back to start; else bound.
std::int64_t soundEnd(std::span<const float> samples, std::int64_t start, std::int64_t bound, std::int64_t window) {
    start = std::clamp<std::int64_t>(start, 0, static_cast<std::int64_t>(samples.size()));
    bound = std::clamp<std::int64_t>(bound, start, static_cast<std::int64_t>(samples.size()));
    std::vector<bool> silent;
    for (std::int64_t at = start; at < bound; at += window)
        silent.push_back(VoicedRange::isQuiet(samples.subspan(static_cast<std::size_t>(at),
                                                  static_cast<std::size_t>(std::min(window, bound - at)))));
    std::ptrdiff_t index = static_cast<std::ptrdiff_t>(silent.size()) - 1;
    while (index >= 0) {
        if (!silent[static_cast<std::size_t>(index)]) {
            --index;
            continue;
        }
        std::ptrdiff_t first = index;
        while (first > 0 && silent[static_cast<std::size_t>(first - 1)])
            --first;
        if (first == 0)
            return bound;
        if (index - first + 1 > 15)
            return start + first * window;
        index = first - 1;
    }
    return bound;
}

} // namespace

std::vector<Token> tokenRanges(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t at = 0, offset = 0;
    std::optional<Token> current;
    while (at < text.size()) {
        const std::size_t from = at;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at);
        const std::size_t units = scalar > 0xFFFF ? 2 : 1;
        if (JSText::isWhitespace(scalar)) {
            if (current)
                tokens.push_back(std::move(*current));
            current.reset();
        } else {
            if (!current)
                current = Token{{}, {offset, offset}};
            current->text.append(text.substr(from, at - from));
            current->range.end = offset + units;
        }
        offset += units;
    }
    if (current)
        tokens.push_back(std::move(*current));
    return tokens;
}

std::vector<WordTiming> words(std::string_view original, const RewrittenText& rewritten,
                              const std::vector<SpeechMarker>& markers, std::span<const float> samples, double sampleRate) {
    if (markers.empty() || !(sampleRate > 0))
        return {};
    const auto tokens = tokenRanges(original);
    if (tokens.empty())
        return {};
    std::vector<std::optional<std::int64_t>> starts(tokens.size());
    for (const auto& marker : markers) {
        const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, rewritten.originalOffset(marker.location)));
        std::optional<std::size_t> owner;
        for (std::size_t i = 0; i < tokens.size() && !owner; ++i)
            if (tokens[i].range.start <= offset && offset < tokens[i].range.end)
                owner = i;
        for (std::size_t i = 0; i < tokens.size() && !owner; ++i)
            if (tokens[i].range.start >= offset)
                owner = i;
        if (!owner)
            continue;
        auto& start = starts[*owner];
        start = start ? std::min(*start, marker.frame) : marker.frame;
    }
    if (std::none_of(starts.begin(), starts.end(), [](const auto& start) { return start.has_value(); }))
        return {};
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(starts.size()) - 2; i >= 0; --i)
        if (!starts[static_cast<std::size_t>(i)])
            starts[static_cast<std::size_t>(i)] = starts[static_cast<std::size_t>(i) + 1];
    std::vector<std::int64_t> settled(tokens.size());
    std::int64_t running = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        running = std::max(running, starts[i].value_or(running));
        settled[i] = running;
    }

    const std::int64_t window = std::max<std::int64_t>(1, JSMath::roundInt(sampleRate * 0.005));
    const auto count = static_cast<std::int64_t>(samples.size());
    std::vector<WordTiming> timings;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::int64_t start = settled[i];
        const std::int64_t bound = i + 1 < tokens.size() ? std::max(start, settled[i + 1]) : count;
        const std::int64_t end = soundEnd(samples, start, bound, window);
        timings.push_back({tokens[i].text, static_cast<double>(start) / sampleRate,
                           static_cast<double>(std::max(start, end)) / sampleRate});
    }
    return timings;
}

namespace {

// The word lower-cased with everything but letters, marks and digits left out.
std::string matchKey(std::string_view word) {
    std::string key;
    for (std::size_t at = 0; at < word.size();) {
        const auto scalar = static_cast<UChar32>(PlatformKit::decodeUTF8(word, at));
        if ((U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0)
            PlatformKit::appendUTF8(key, static_cast<char32_t>(u_tolower(scalar)));
    }
    return key;
}

} // namespace

std::vector<std::optional<double>> matchedStarts(const std::vector<std::string>& words,
                                                 const std::vector<std::pair<std::string, double>>& heard, std::size_t lookahead) {
    std::vector<std::string> heardKeys;
    for (const auto& entry : heard)
        heardKeys.push_back(matchKey(entry.first));
    std::vector<std::optional<double>> starts;
    std::size_t cursor = 0;
    for (const auto& word : words) {
        const std::string key = matchKey(word);
        std::optional<double> start;
        if (!key.empty() && cursor < heard.size())
            for (std::size_t i = cursor; i < std::min(heard.size(), cursor + lookahead); ++i)
                if (heardKeys[i] == key) {
                    start = heard[i].second;
                    cursor = i + 1;
                    break;
                }
        starts.push_back(start);
    }
    return starts;
}

std::optional<std::vector<SpeechMarker>> heardMarkers(std::string_view spoken, std::span<const float> samples,
                                                      double sampleRate, std::string_view language) {
    const std::string locale = SpeechRecognition::locale(language);
    if (!SpeechRecognition::isAvailable(locale) || !(sampleRate > 0) || samples.empty())
        return std::nullopt;
    TimedTranscript transcript;
    try {
        const auto sixteen = Resample16k::convert(samples, JSMath::roundInt(sampleRate));
        transcript = PocketSphinxTranscriber(locale).transcribeTimed(sixteen);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, double>> heard;
    for (const auto& segment : transcript.segments)
        for (const auto& word : segment.words)
            heard.emplace_back(word.text, word.start);
    const auto tokens = tokenRanges(spoken);
    std::vector<std::string> texts;
    for (const auto& token : tokens)
        texts.push_back(token.text);
    const auto starts = matchedStarts(texts, heard, 4);
    std::vector<SpeechMarker> markers;
    const auto count = static_cast<std::int64_t>(samples.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (starts[i])
            markers.push_back({std::clamp<std::int64_t>(JSMath::roundInt(sampleRate * *starts[i]), 0, count),
                               static_cast<std::int64_t>(tokens[i].range.start),
                               static_cast<std::int64_t>(tokens[i].range.length())});
    if (markers.empty())
        return std::nullopt;
    return markers;
}

} // namespace VudodUro::SystemVoiceTiming
