#include "VudodUro/Synthesis/SystemVoiceCatalogue.h"

#include "VudodUro/Synthesis/ESpeak.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <algorithm>

namespace VudodUro::SystemVoiceCatalogue {

namespace {

// Lower case, "_" as "-".
std::string comparableTag(std::string_view tag) {
    std::string text(tag);
    for (char& c : text)
        c = c == '_' ? '-' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return text;
}

} // namespace

std::vector<SystemVoiceInfo> voices(const std::optional<std::string>& languagePrefix) {
    std::vector<SystemVoiceInfo> listed;
    for (auto& voice : ESpeak::voices())
        if (!languagePrefix || voice.language.starts_with(*languagePrefix))
            listed.push_back({std::move(voice.identifier), std::move(voice.name), std::move(voice.language), 1});
    std::stable_sort(listed.begin(), listed.end(), [](const SystemVoiceInfo& a, const SystemVoiceInfo& b) {
        if (a.quality != b.quality)
            return a.quality > b.quality;
        return a.name < b.name;
    });
    return listed;
}

std::optional<SystemVoiceInfo> voice(std::string_view identifier) {
    for (auto& listed : voices())
        if (listed.identifier == identifier)
            return std::move(listed);
    return std::nullopt;
}

std::optional<SystemVoiceInfo> defaultVoice(std::string_view language) {
    const auto matching = voices(std::string(language));
    if (!matching.empty() && matching.front().quality != 1)
        return matching.front();
    const auto all = voices();
    const std::string wanted = comparableTag(language);
    for (const auto& listed : all)
        if (comparableTag(listed.language) == wanted)
            return listed;
    const std::string base = NarrationMarkup::baseLanguage(language);
    for (const auto& listed : all)
        if (comparableTag(listed.language) == base)
            return listed;
    for (const auto& listed : all)
        if (NarrationMarkup::baseLanguage(listed.language) == base)
            return listed;
    if (!matching.empty())
        return matching.front();
    return std::nullopt;
}

std::string shownName(std::string_view identifier) {
    if (const auto installed = voice(identifier))
        return installed->name;
    std::string_view last;
    std::size_t start = 0;
    while (start <= identifier.size()) {
        std::size_t end = identifier.find('.', start);
        if (end == std::string_view::npos)
            end = identifier.size();
        if (end > start)
            last = identifier.substr(start, end - start);
        start = end + 1;
    }
    return std::string(last.empty() ? identifier : last);
}

} // namespace VudodUro::SystemVoiceCatalogue
