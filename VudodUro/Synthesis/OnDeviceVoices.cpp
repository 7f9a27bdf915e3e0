#include "VudodUro/Synthesis/OnDeviceVoices.h"

#include "VudodUro/Synthesis/NarrationMarkup.h"
#include "VudodUro/Synthesis/VoiceSample.h"

#include <algorithm>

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

} // namespace VudodUro
