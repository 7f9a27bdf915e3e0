#include "VudodUro/Listening/TimedTranscription.h"

#include "VudodUro/Cancellation.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/NarrationLanguage.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <unicode/uloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace VudodUro {

namespace {

// The root mean square of the samples, summed in single precision.
float level(std::span<const float> samples) {
    if (samples.empty())
        return 0;
    float sum = 0;
    for (const float sample : samples)
        sum += sample * sample;
    return std::sqrt(sum / static_cast<float>(samples.size()));
}

std::string trimmedSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return "";
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

std::string lowerASCII(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

TimedTranscript TimedTranscript::shifted(double seconds) const {
    TimedTranscript out = *this;
    for (auto& segment : out.segments) {
        segment.start += seconds;
        segment.end += seconds;
        for (auto& word : segment.words) {
            word.start += seconds;
            word.end += seconds;
        }
    }
    return out;
}

std::vector<TimedTranscript::Segment> TimedTranscript::segmentsFromWords(const std::vector<Word>& words, double pause,
                                                                double longest) {
    std::vector<Segment> out;
    std::vector<Word> group;
    const auto close = [&] {
        if (group.empty())
            return;
        std::string text;
        for (const auto& word : group)
            text += (text.empty() ? "" : " ") + word.text;
        for (auto at = text.find(" ,"); at != std::string::npos; at = text.find(" ,", at))
            text.erase(at, 1);
        out.push_back({group.front().start, group.back().end, JSText::trim(text), group});
        group.clear();
    };
    for (const auto& word : words) {
        const std::string text = JSText::trim(word.text);
        if (text.empty())
            continue;
        if (!group.empty() && (word.start - group.back().end >= pause || word.end - group.front().start > longest))
            close();
        group.push_back({text, word.start, word.end});
        const std::string ending = trimmedSpacesAndTabs(word.text);
        if (ending.ends_with(".") || ending.ends_with("?") || ending.ends_with("!") || ending.ends_with("\u2026"))
            close();
    }
    close();
    return out;
}

namespace TimedTranscription {

std::string systemLanguage() {
    const auto preferred = NarrationLanguage::systemPreferredLanguages();
    if (preferred.empty())
        return "en";
    const std::string base = NarrationMarkup::baseLanguage(preferred.front());
    return base.empty() ? "en" : base;
}

std::string languageCode(std::string_view nameOrCode) {
    const std::string s = lowerASCII(trimmedSpacesAndTabs(nameOrCode));
    if (s.empty())
        return "";
    if (s.size() == 2)
        return s;
    for (const char* const* code = uloc_getISOLanguages(); *code; ++code) {
        if (std::strlen(*code) != 2)
            continue;
        if (s.size() == 3 && s == uloc_getISO3Language(*code))
            return *code;
    }
    for (const char* const* code = uloc_getISOLanguages(); *code; ++code) {
        if (std::strlen(*code) != 2)
            continue;
        UChar name[128];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = uloc_getDisplayLanguage(*code, "en", name, 128, &status);
        if (U_FAILURE(status) || length <= 0 || length >= 128)
            continue;
        std::string english;
        bool ascii = true;
        for (int32_t i = 0; i < length; ++i) {
            if (name[i] >= 0x80)
                ascii = false;
            english += static_cast<char>(name[i]);
        }
        if (ascii && lowerASCII(english) == s)
            return *code;
    }
    return "";
}

std::vector<std::pair<std::size_t, std::size_t>> chunkBounds(std::span<const float> pcm16k, double maxSeconds) {
    const std::size_t n = pcm16k.size();
    const double wanted = maxSeconds * 16000.0;
    const std::size_t c = wanted >= 16000.0 && std::isfinite(wanted) ? static_cast<std::size_t>(wanted) : 16000;
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (c >= n) {
        if (n > 0)
            out.emplace_back(0, n);
        return out;
    }
    std::size_t start = 0;
    for (;;) {
        float best = std::numeric_limits<float>::max();
        std::size_t winner = start + 4 * c / 5;
        for (std::size_t w = start + 4 * c / 5; w + 1600 <= start + c; w += 800) {
            const float rms = level(pcm16k.subspan(w, 1600));
            if (rms < best) {
                best = rms;
                winner = w;
            }
        }
        const std::size_t cut = winner + 800;
        out.emplace_back(start, cut);
        if (n - cut > c) {
            start = cut;
        } else {
            out.emplace_back(cut, n);
            return out;
        }
    }
}

TimedTranscript refined(const TimedTranscript& transcript, std::span<const float> pcm16k) {
    if (pcm16k.size() < 3200)
        return transcript;
    const std::size_t frames = pcm16k.size() / 320;
    std::vector<float> levels(frames);
    for (std::size_t f = 0; f < frames; ++f)
        levels[f] = level(pcm16k.subspan(f * 320, 320));
    std::vector<float> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const float noise = sorted[frames / 10] * 2.5f;
    const float loud = sorted[frames * 95 / 100] * 0.08f;
    const float threshold = std::max({noise, loud, 0.006f});
    TimedTranscript out = transcript;
    for (auto& segment : out.segments) {
        if (!segment.words.empty())
            continue;
        const auto f0 = static_cast<std::int64_t>(segment.start / 0.02);
        const auto f1 = static_cast<std::int64_t>(segment.end / 0.02);
        const std::int64_t lo = std::max<std::int64_t>(f0, 0);
        const std::int64_t hi = std::min<std::int64_t>(static_cast<std::int64_t>(frames) - 1, f1);
        if (lo >= hi)
            continue;
        std::int64_t first = -1, last = -1;
        for (std::int64_t f = lo; f <= hi; ++f)
            if (levels[static_cast<std::size_t>(f)] >= threshold) {
                first = f;
                break;
            }
        if (first < 0)
            continue;
        for (std::int64_t f = hi; f >= lo; --f)
            if (levels[static_cast<std::size_t>(f)] >= threshold) {
                last = f;
                break;
            }
        const double start = std::max(segment.start, static_cast<double>(first) * 0.02 - 0.05);
        const double end = std::min(static_cast<double>(last + 1) * 0.02 + 0.1, segment.end);
        if (end - start >= 0.2) {
            segment.start = start;
            segment.end = end;
        }
    }
    return out;
}

TimedTranscript run(TimedSpeechTranscriber& transcriber, std::span<const float> pcm16k,
                    const std::optional<std::string>& language, const std::string& glossary,
                    const std::function<void(double)>& progress, std::stop_token stop) {
    const auto bounds = chunkBounds(pcm16k, transcriber.chunkSeconds());
    std::string lang = language.value_or("");
    TimedTranscript out;
    for (std::size_t k = 0; k < bounds.size(); ++k) {
        if (stop.stop_requested())
            throw CancellationError();
        const auto [first, end] = bounds[k];
        const std::vector<float> chunk(pcm16k.begin() + static_cast<std::ptrdiff_t>(first),
                                       pcm16k.begin() + static_cast<std::ptrdiff_t>(end));
        if (level(chunk) >= 0.002f) {
            const TimedTranscript heard = transcriber.transcribeTimed(
                chunk, lang.empty() ? std::nullopt : std::optional<std::string>(lang), glossary, stop);
            if (lang.empty())
                lang = heard.language;
            const TimedTranscript placed = refined(heard, chunk).shifted(static_cast<double>(first) / 16000.0);
            for (const auto& segment : placed.segments) {
                if (JSText::trim(segment.text).empty())
                    continue;
                if (segment.end - segment.start > 20.0 && !segment.words.empty()) {
                    for (auto& piece : TimedTranscript::segmentsFromWords(segment.words, 0.7, 20))
                        out.segments.push_back(std::move(piece));
                } else {
                    out.segments.push_back(segment);
                }
            }
        }
        if (progress)
            progress(static_cast<double>(k + 1) / static_cast<double>(bounds.size()));
    }
    out.language = lang;
    return out;
}

} // namespace TimedTranscription

} // namespace VudodUro
