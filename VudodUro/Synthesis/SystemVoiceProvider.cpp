#include "VudodUro/Synthesis/SystemVoiceProvider.h"

#include "PlatformKit/Text/UTF16.h"
#include "VudodUro/Audio/AudioDecoder.h"
#include "VudodUro/JSON/JSMath.h"
#include "VudodUro/PostProcessing/SilenceTrim.h"
#include "VudodUro/JSON/JSText.h"
#include "VudodUro/Synthesis/ESpeak.h"
#include "VudodUro/Synthesis/NarrationLanguage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VudodUro {

namespace SystemSpeechRenderer {

namespace {

constexpr std::string_view settingsVoice = SystemVoiceCatalogue::systemSettingsVoiceID;

// IPA symbols (longest first where one begins another) and eSpeak's mnemonics for them.
constexpr std::array<std::pair<std::u32string_view, std::string_view>, 62> ipaTable = {{
    {U"eɪ", "eI"}, {U"aɪ", "aI"}, {U"aʊ", "aU"}, {U"ɔɪ", "OI"}, {U"oʊ", "oU"}, {U"əʊ", "oU"}, {U"ɪə", "i@"},
    {U"eə", "e@"}, {U"ɛə", "e@"}, {U"ʊə", "U@"}, {U"tʃ", "tS"}, {U"dʒ", "dZ"}, {U"ʧ", "tS"},  {U"ʤ", "dZ"},
    {U"iː", "i:"}, {U"uː", "u:"}, {U"ɑː", "A:"}, {U"ɔː", "O:"}, {U"ɜː", "3:"}, {U"ə", "@"},   {U"ɚ", "3"},
    {U"ɝ", "3:"},  {U"ɜ", "3:"},  {U"æ", "a"},   {U"ɑ", "A:"},  {U"ɒ", "0"},   {U"ɔ", "O:"},  {U"ʌ", "V"},
    {U"ɛ", "E"},   {U"e", "e"},   {U"i", "i"},   {U"ɪ", "I"},   {U"u", "u:"},  {U"ʊ", "U"},   {U"o", "o"},
    {U"a", "a"},   {U"p", "p"},   {U"b", "b"},   {U"t", "t"},   {U"d", "d"},   {U"k", "k"},   {U"ɡ", "g"},
    {U"g", "g"},   {U"f", "f"},   {U"v", "v"},   {U"θ", "T"},   {U"ð", "D"},   {U"s", "s"},   {U"z", "z"},
    {U"ʃ", "S"},   {U"ʒ", "Z"},   {U"h", "h"},   {U"m", "m"},   {U"n", "n"},   {U"ŋ", "N"},   {U"l", "l"},
    {U"ɹ", "r"},   {U"r", "r"},   {U"w", "w"},   {U"j", "j"},   {U"ˈ", "'"},   {U"ˌ", ","},
}};

std::u32string scalars(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();)
        out.push_back(PlatformKit::decodeUTF8(text, at));
    return out;
}

int units(char32_t scalar) { return scalar > 0xFFFF ? 2 : 1; }

ESpeak::Prosody prosody(const SystemVoiceSettings& settings) {
    ESpeak::Prosody p;
    if (settings.rate) {
        const double rate = std::clamp<double>(*settings.rate, 0.0, 1.0);
        p.rate = static_cast<int>(std::lround(rate <= 0.5 ? 80 + rate / 0.5 * 95 : 175 + (rate - 0.5) / 0.5 * 275));
    }
    const double pitch = std::isfinite(settings.pitchMultiplier) ? std::clamp<double>(settings.pitchMultiplier, 0.5, 2.0) : 1.0;
    p.pitch = static_cast<int>(std::lround(pitch <= 1 ? (pitch - 0.5) / 0.5 * 50 : 50 + (pitch - 1) * 50));
    const double volume = std::isfinite(settings.volume) ? std::clamp<double>(settings.volume, 0.0, 2.0) : 1.0;
    p.volume = static_cast<int>(std::lround(volume * 100));
    return p;
}

// The text eSpeak reads, with each scalar's stretch of the spoken text (UTF-16).
struct EngineText {
    std::string text;
    std::vector<UTF16Range> origin;
    bool phonemes = false;
};

EngineText engineText(const std::string& spoken, const std::vector<PhoneticOverride>& phonetic) {
    std::vector<PronunciationRewriter::Term> terms;
    std::vector<std::optional<std::string>> mnemonics;
    for (const auto& entry : phonetic) {
        terms.push_back({entry.text, entry.caseSensitive, entry.wordBoundaries});
        mnemonics.push_back(espeakPhonemes(entry.ipa));
    }
    std::vector<PronunciationRewriter::Match> matches;
    if (!terms.empty())
        for (auto& match : PronunciationRewriter::findMatches(terms, spoken))
            if (mnemonics[match.rule])
                matches.push_back(match);

    EngineText out;
    std::size_t offset = 0, next = 0;
    const std::u32string text = scalars(spoken);
    for (std::size_t i = 0; i < text.size();) {
        if (next < matches.size() && matches[next].range.start == offset) {
            const auto& match = matches[next++];
            const std::string block = "[[" + *mnemonics[match.rule] + "]]";
            out.text += block;
            out.origin.insert(out.origin.end(), scalars(block).size(), match.range);
            out.phonemes = true;
            while (i < text.size() && offset < match.range.end)
                offset += static_cast<std::size_t>(units(text[i++]));
            continue;
        }
        PlatformKit::appendUTF8(out.text, text[i]);
        out.origin.push_back({offset, offset + static_cast<std::size_t>(units(text[i]))});
        offset += static_cast<std::size_t>(units(text[i++]));
    }
    return out;
}

std::vector<SpeechMarker> markers(const ESpeak::Speech& speech, const EngineText& text) {
    std::vector<SpeechMarker> found;
    const auto count = static_cast<std::int64_t>(text.origin.size());
    for (const auto& word : speech.words) {
        if (word.position < 0 || word.position >= count)
            continue;
        const auto last = std::clamp<std::int64_t>(word.position + std::max<std::int64_t>(word.length, 1) - 1, word.position, count - 1);
        const auto& first = text.origin[static_cast<std::size_t>(word.position)];
        const std::int64_t frame = word.milliseconds * speech.sampleRate / 1000;
        found.push_back({std::min<std::int64_t>(frame, static_cast<std::int64_t>(speech.samples.size())),
                         static_cast<std::int64_t>(first.start),
                         static_cast<std::int64_t>(text.origin[static_cast<std::size_t>(last)].end - first.start)});
    }
    return found;
}


std::optional<SystemVoiceInfo> chooseVoice(const std::string& voiceId, const std::string& language) {
    if (!voiceId.empty() && voiceId != settingsVoice) {
        auto installed = SystemVoiceCatalogue::voice(voiceId);
        if (!installed)
            throw VudodUroError::invalidRequest("The system voice " + voiceId + " is not installed.");
        return installed;
    }
    auto fallback = SystemVoiceCatalogue::defaultVoice(language);
    if (!fallback)
        throw VudodUroError::invalidRequest("No system voice is installed for " + language + ".");
    return fallback;
}

} // namespace

std::optional<std::string> espeakPhonemes(std::string_view ipa) {
    const std::u32string text = scalars(ipa);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == U' ' || text[i] == U'.' || text[i] == U'/') {
            out += text[i] == U' ' ? " " : "";
            ++i;
            continue;
        }
        if (text[i] == U'ː') {
            out += ":";
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& [symbol, mnemonic] : ipaTable)
            if (std::u32string_view(text).substr(i, symbol.size()) == symbol) {
                out += mnemonic;
                i += symbol.size();
                found = true;
                break;
            }
        if (!found)
            return std::nullopt;
    }
    if (out.find_first_not_of(" ',") == std::string::npos)
        return std::nullopt;
    return out;
}

std::int64_t soundStart(std::span<const float> samples, std::int64_t margin) {
    const auto count = static_cast<std::int64_t>(samples.size());
    for (std::int64_t at = 0; at < count; at += 240)
        if (!VoicedRange::isQuiet(samples.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(std::min<std::int64_t>(240, count - at)))))
            return std::max<std::int64_t>(0, at - margin);
    return 0;
}

std::int64_t soundEnd(std::span<const float> samples, std::int64_t margin) {
    const auto count = static_cast<std::int64_t>(samples.size());
    for (std::int64_t end = count; end > 0; end -= 240) {
        const std::int64_t start = std::max<std::int64_t>(0, end - 240);
        if (!VoicedRange::isQuiet(samples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))))
            return std::min(end + margin, count);
    }
    return count;
}

std::int64_t firstWordOffset(std::string_view text) {
    std::int64_t offset = 0;
    for (const char32_t scalar : scalars(text)) {
        if (JSText::isLetterOrNumber(scalar))
            return offset;
        offset += units(scalar);
    }
    return 0;
}

std::int64_t lastWordEnd(std::string_view text) {
    std::int64_t offset = 0, end = 0;
    for (const char32_t scalar : scalars(text)) {
        offset += units(scalar);
        if (JSText::isLetterOrNumber(scalar))
            end = offset;
    }
    return end;
}

double joinPause(std::string_view gap) {
    if (gap.find_first_of(".!?") != std::string_view::npos)
        return 0.45;
    for (const std::string_view mark : {",", ";", ":", "—", "–", "(", ")"})
        if (gap.find(mark) != std::string_view::npos)
            return 0.2;
    return 0.06;
}

Rendered render(const std::string& spoken, const std::vector<PhoneticOverride>& phonetic, const std::string& voiceId,
                const SystemVoiceSettings& settings, double timeout, std::stop_token stop) {
    const ESpeak::GateTurn turn;
    const auto voice = chooseVoice(voiceId, settings.language);
    const EngineText text = engineText(spoken, phonetic);
    const std::size_t expectedWords = JSText::splitOnWhitespace(spoken).size();

    const auto speakOnce = [&] {
        ESpeak::Speech speech = ESpeak::speak(text.text, voice->identifier, prosody(settings), text.phonemes, timeout, stop);
        auto marks = markers(speech, text);
        return std::make_pair(std::move(speech), std::move(marks));
    };
    auto attempt = speakOnce();
    if (attempt.second.empty() && expectedWords > 0) {
        auto again = speakOnce();
        if (!again.second.empty())
            attempt = std::move(again);
    }
    if (attempt.first.samples.empty() || attempt.first.sampleRate <= 0)
        throw VudodUroError::audio("The system voice produced no audio.");
    return {std::move(attempt.first.samples), static_cast<double>(attempt.first.sampleRate), std::move(attempt.second),
            voiceId == settingsVoice ? std::string(settingsVoice) : voice->identifier};
}

RunsRendered renderRuns(const NarrationMarkup::Parsed& parsed, const SynthesisRequest& request,
                        const SystemVoiceSettings& settings, double timeout, std::stop_token stop) {
    const std::u16string plain = PlatformKit::toUTF16(parsed.plain);
    std::vector<const NarrationMarkup::Run*> runs;
    for (const auto& run : parsed.runs)
        if (JSText::containsLetterOrNumber(run.text))
            runs.push_back(&run);

    RunsRendered out;
    std::vector<float>& samples = out.rendered.samples;
    std::optional<std::string> runlessVoice;
    std::int64_t previousEnd = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& run = *runs[i];
        const RewrittenText rewritten = PronunciationRewriter::apply(request.pronunciation.aliases, run.text);
        Rendered rendered;
        if (run.language) {
            if (SystemVoiceCatalogue::defaultVoice(*run.language)) {
                SystemVoiceSettings own = settings;
                own.language = *run.language;
                const std::string voice = request.voiceId == settingsVoice ? std::string(settingsVoice) : std::string();
                try {
                    rendered = render(rewritten.spoken, request.pronunciation.phonetic, voice, own, timeout, stop);
                } catch (const VudodUroError&) {
                    rendered = render(rewritten.spoken, request.pronunciation.phonetic, request.voiceId, settings, timeout, stop);
                }
            } else {
                rendered = render(rewritten.spoken, request.pronunciation.phonetic, request.voiceId, settings, timeout, stop);
            }
            const bool listed = std::any_of(out.languageVoices.begin(), out.languageVoices.end(),
                                            [&](const auto& entry) { return entry.first == *run.language; });
            if (!listed)
                out.languageVoices.emplace_back(*run.language, rendered.voiceId);
        } else {
            rendered = render(rewritten.spoken, request.pronunciation.phonetic, request.voiceId, settings, timeout, stop);
            if (!runlessVoice)
                runlessVoice = rendered.voiceId;
        }

        const std::vector<float> resampled = AudioDecoder::resample(rendered.samples, rendered.sampleRate, 48000);
        const auto count = static_cast<std::int64_t>(resampled.size());
        const std::int64_t start = i > 0 ? soundStart(resampled, 480) : 0;
        const std::int64_t end = i + 1 < runs.size() ? soundEnd(resampled, 1440) : count;
        const std::int64_t sliceEnd = std::max(start, end);

        const auto runOffset = static_cast<std::int64_t>(run.offset);
        const std::int64_t firstWord = runOffset + firstWordOffset(run.text);
        if (i > 0) {
            const auto from = static_cast<std::size_t>(std::clamp<std::int64_t>(std::min(firstWord, previousEnd), 0,
                                                                                static_cast<std::int64_t>(plain.size())));
            const auto to = static_cast<std::size_t>(std::clamp<std::int64_t>(firstWord, 0, static_cast<std::int64_t>(plain.size())));
            const std::string gap = PlatformKit::fromUTF16(std::u16string_view(plain).substr(from, to > from ? to - from : 0));
            samples.insert(samples.end(), static_cast<std::size_t>(joinPause(gap) * 48000), 0.0f);
        }
        const auto base = static_cast<std::int64_t>(samples.size());
        for (const auto& marker : rendered.markers) {
            const std::int64_t frame = JSMath::roundInt(48000.0 / rendered.sampleRate * static_cast<double>(marker.frame));
            const std::int64_t within = frame - start;
            out.rendered.markers.push_back({within < 0 ? base : base + std::min(within, sliceEnd - start),
                                            runOffset + rewritten.originalOffset(marker.location), marker.length});
        }
        samples.insert(samples.end(), resampled.begin() + start, resampled.begin() + sliceEnd);
        previousEnd = runOffset + lastWordEnd(run.text);
    }
    if (samples.empty())
        throw VudodUroError::audio("The system voice produced no audio.");
    out.rendered.sampleRate = 48000;
    if (runlessVoice)
        out.rendered.voiceId = *runlessVoice;
    else if (!request.voiceId.empty())
        out.rendered.voiceId = request.voiceId;
    else if (const auto fallback = SystemVoiceCatalogue::defaultVoice(settings.language))
        out.rendered.voiceId = fallback->identifier;
    return out;
}

} // namespace SystemSpeechRenderer

SynthesizedSpeech SystemVoiceProvider::synthesize(const SynthesisRequest& request, std::stop_token stop) const {
    SystemVoiceSettings settings = this->settings<SystemVoiceSettings>(request);
    if (NarrationMarkup::baseLanguage(settings.language) != NarrationMarkup::baseLanguage(request.language))
        settings.language = NarrationLanguage::macLocale(request.language, NarrationLanguage::systemPreferredLanguages());

    const NarrationMarkup::Parsed parsed = NarrationMarkup::parse(request.text);
    if (JSText::trim(parsed.plain).empty())
        throw VudodUroError::invalidRequest("Choose an included narration item with text.");

    SystemSpeechRenderer::Rendered rendered;
    std::vector<WordTiming> words;
    std::vector<std::pair<std::string, std::string>> languageVoices;
    if (parsed.hasMarks()) {
        auto runs = SystemSpeechRenderer::renderRuns(parsed, request, settings, timeout_, stop);
        rendered = std::move(runs.rendered);
        languageVoices = std::move(runs.languageVoices);
        words = SystemVoiceTiming::words(parsed.plain, RewrittenText::unchanged(parsed.plain), rendered.markers,
                                         rendered.samples, rendered.sampleRate);
    } else {
        const RewrittenText rewritten = PronunciationRewriter::apply(request.pronunciation.aliases, request.text);
        rendered = SystemSpeechRenderer::render(rewritten.spoken, request.pronunciation.phonetic, request.voiceId, settings,
                                                timeout_, stop);
        words = SystemVoiceTiming::words(request.text, rewritten, rendered.markers, rendered.samples, rendered.sampleRate);
        if (words.empty())
            if (const auto heard = SystemVoiceTiming::heardMarkers(rewritten.spoken, rendered.samples, rendered.sampleRate,
                                                                   request.language))
                words = SystemVoiceTiming::words(request.text, rewritten, *heard, rendered.samples, rendered.sampleRate);
    }

    JSObject delivery;
    delivery.set("provider", JSValue("system"));
    delivery.set("voiceId", JSValue(rendered.voiceId));
    delivery.set("language", JSValue(settings.language));
    delivery.set("settings", JSValue(JSObject{{"rate", settings.rate ? JSValue(static_cast<double>(*settings.rate)) : JSValue()},
                                              {"pitchMultiplier", JSValue(static_cast<double>(settings.pitchMultiplier))},
                                              {"volume", JSValue(static_cast<double>(settings.volume))}}));
    std::vector<JSValue> phonetic;
    for (const auto& entry : request.pronunciation.phonetic)
        phonetic.push_back(JSValue(JSObject{{"text", JSValue(entry.text)}, {"ipa", JSValue(entry.ipa)}}));
    delivery.set("aliases", aliasRecords(request.pronunciation.aliases));
    delivery.set("phonetic", JSValue(std::move(phonetic)));
    if (request.voiceId == SystemVoiceCatalogue::systemSettingsVoiceID)
        delivery.set("systemVoice", JSValue()); // the system keeps no per-language choice of its own
    if (!languageVoices.empty()) {
        JSObject voices;
        for (const auto& [language, voice] : languageVoices)
            voices.set(language, JSValue(voice));
        delivery.set("languageVoices", JSValue(std::move(voices)));
    }

    SynthesisDiagnostics diagnostics;
    diagnostics.characters = static_cast<std::int64_t>(JSText::scalarCount(parsed.plain));
    diagnostics.model = rendered.voiceId;
    const auto rate = static_cast<std::int64_t>(rendered.sampleRate);
    return {VoiceProviderID::system, EncodedAudio::float32(std::move(rendered.samples), rate, 1), std::nullopt,
            std::move(words), JSValue(std::move(delivery)), diagnostics};
}

} // namespace VudodUro
