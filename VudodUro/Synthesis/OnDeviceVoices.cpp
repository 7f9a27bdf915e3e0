#include "VudodUro/Synthesis/OnDeviceVoices.h"

#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/VoiceSample.h"

#include "PlatformKit/Text/UTF16.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

namespace VudodUro {

namespace KokoroVoices {

const std::vector<std::string>& ids() {
    static const std::vector<std::string> list = {
        "af_heart", "af_bella",  "af_nicole",   "bf_emma",  "af_aoede", "af_kore",   "af_sarah",
        "am_fenrir", "am_michael", "am_puck",   "bm_george", "bm_fable", "bf_isabella", "af_nova",
        "af_alloy", "af_sky",    "bm_lewis",    "af_jessica", "af_river", "am_echo",  "am_eric",
        "am_liam",  "am_onyx",   "bf_alice",    "bf_lily",  "bm_daniel", "am_santa",  "am_adam"};
    return list;
}

std::optional<std::string> name(std::string_view id) {
    const auto& known = ids();
    if (std::find(known.begin(), known.end(), id) == known.end())
        return std::nullopt;
    std::string rest(id.substr(id.find('_') + 1));
    if (!rest.empty() && rest[0] >= 'a' && rest[0] <= 'z')
        rest[0] = static_cast<char>(rest[0] - 'a' + 'A');
    return rest;
}

bool isBritish(std::string_view id) { return id.starts_with("b"); }

const std::vector<ListedVoice>& voices() {
    static const std::vector<ListedVoice> list = [] {
        std::vector<ListedVoice> made;
        for (const auto& id : ids()) {
            const bool british = isBritish(id);
            const std::string detail = std::string(british ? "British English" : "American English") + " · " +
                                       (id.size() > 1 && id[1] == 'f' ? "female" : "male");
            made.emplace_back(id, *name(id), detail, british ? "en-GB" : "en-US");
        }
        return made;
    }();
    return list;
}

} // namespace KokoroVoices

namespace QwenVoices {

const std::vector<BuiltIn>& builtIn() {
    static const std::vector<BuiltIn> list = {
        {"clear-narrator", "Clear narrator", "American man, 30s, warm and steady",
         "A warm, clear male narrator in his mid-thirties with a natural American accent. He speaks at a steady, "
         "relaxed pace with crisp diction, like a friendly expert recording a software tutorial. Calm and confident, "
         "never salesy or theatrical."},
        {"warm-teacher", "Warm teacher", "American woman, 30s, friendly and unhurried",
         "A warm, friendly female narrator in her early thirties with a natural American accent. Clear mid-range "
         "voice with a slight smile, relaxed and unhurried, like a helpful teacher walking someone through software "
         "step by step."},
        {"british-presenter", "British presenter", "British woman, 40s, crisp and measured",
         "A confident British woman in her forties with a crisp, polished Southern English accent. Precise diction, "
         "measured pace and calm authority, like a documentary presenter explaining technology."},
        {"deep-baritone", "Deep baritone", "American man, 50s, slow and reassuring",
         "A deep, resonant male baritone in his fifties with a General American accent. Slow, calm and reassuring, "
         "rich low voice, warm but understated, like the narrator of a premium product film."},
        {"upbeat-creator", "Upbeat creator", "American man, 20s, bright and energetic",
         "An upbeat young man in his mid-twenties with a casual American accent. Bright, energetic and friendly, "
         "quick but clear delivery, like a popular tech video creator."},
        {"calm-australian", "Calm Australian", "Australian woman, 30s, gentle and grounded",
         "A calm woman in her late thirties with a soft Australian accent and a slightly low, gently husky voice. "
         "Even, grounded and easygoing pace, sounding thoughtful and kind."},
        {"soft-british", "Soft British", "British man, 30s, quiet and smooth",
         "A soft-spoken British man in his thirties with a gentle London accent. Thoughtful, quiet confidence, smooth "
         "and intimate delivery, speaking clearly at a relaxed pace."},
    };
    return list;
}

std::optional<BuiltIn> builtIn(std::string_view id) {
    for (const auto& voice : builtIn())
        if (voice.id == id)
            return voice;
    return std::nullopt;
}

std::string sampleText(std::string_view language) {
    if (NarrationMarkup::baseLanguage(language) == "en")
        return std::string(builtInSampleText);
    return VoiceSample::textFor(language);
}

} // namespace QwenVoices

namespace LocalVoiceTiming {

namespace {

// Letters as the platform's letter set has them: general categories L* and M*.
bool isLetter(char32_t scalar) {
    const auto category = u_charType(static_cast<UChar32>(scalar));
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & (U_GC_L_MASK | U_GC_M_MASK)) != 0 && category != U_UNASSIGNED;
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t at = 0; at < text.size();)
        out.push_back(PlatformKit::decodeUTF8(text, at));
    return out;
}

std::string utf8(const std::vector<char32_t>& text, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        PlatformKit::appendUTF8(out, text[i]);
    return out;
}

} // namespace

std::vector<WordTiming> words(std::string_view original, const RewrittenText& rewritten,
                              const std::vector<TokenStart>& starts, std::span<const float> samples, double sampleRate) {
    std::vector<SpeechMarker> markers;
    for (const auto& start : starts) {
        const double frame = std::round(sampleRate * start.seconds);
        markers.push_back({frame < 0 ? 0 : static_cast<std::int64_t>(frame), start.location, 0});
    }
    return SystemVoiceTiming::words(original, rewritten, markers, samples, sampleRate);
}

std::vector<SystemVoiceTiming::Token> tokens(std::string_view text) { return SystemVoiceTiming::tokenRanges(text); }

std::vector<PronunciationRule> hyphenRules(std::string_view text) {
    std::vector<PronunciationRule> rules;
    std::vector<std::string> seen;
    for (const auto& token : SystemVoiceTiming::tokenRanges(text)) {
        const auto word = scalars(token.text);
        std::size_t from = 0, to = word.size();
        while (from < to && !isLetter(word[from]))
            ++from;
        while (to > from && !isLetter(word[to - 1]))
            --to;
        if (std::find(word.begin() + static_cast<std::ptrdiff_t>(from), word.begin() + static_cast<std::ptrdiff_t>(to), U'-') ==
            word.begin() + static_cast<std::ptrdiff_t>(to))
            continue;
        const std::string trimmed = utf8(word, from, to);
        if (std::find(seen.begin(), seen.end(), trimmed) != seen.end())
            continue;
        bool usable = true;
        bool pieceEmpty = true;
        for (std::size_t i = from; i < to && usable; ++i) {
            if (word[i] == U'-') {
                usable = !pieceEmpty;
                pieceEmpty = true;
            } else {
                usable = isLetter(word[i]);
                pieceEmpty = false;
            }
        }
        if (!usable || pieceEmpty)
            continue;
        std::string alias = trimmed;
        std::replace(alias.begin(), alias.end(), '-', ' ');
        rules.push_back({trimmed, alias, true, true});
        seen.push_back(trimmed);
    }
    return rules;
}

} // namespace LocalVoiceTiming

} // namespace VudodUro
