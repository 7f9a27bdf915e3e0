#pragma once
// The system voices installed on this computer (eSpeak NG's voices): the list a person
// picks from, the name a voice id is shown under, and the voice that speaks a language
// when none is named. The id "system-settings" stands for the system's own choice for
// the narration language, which is the default voice of that language.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

struct SystemVoiceInfo {
    std::string identifier;
    std::string name;
    std::string language;
    // 1 standard, 2 enhanced, 3 premium; the system's voices are all standard.
    int quality = 1;
    bool operator==(const SystemVoiceInfo&) const = default;
};

namespace SystemVoiceCatalogue {

inline constexpr std::string_view systemSettingsVoiceID = "system-settings";

// The installed voices whose language starts with the prefix (every voice without one),
// higher quality first, then by name.
std::vector<SystemVoiceInfo> voices(const std::optional<std::string>& languagePrefix = std::nullopt);
// The installed voice with exactly this identifier.
std::optional<SystemVoiceInfo> voice(std::string_view identifier);
// The voice that speaks the language when none is named: the best voice whose language
// starts with the tag when it is better than standard; else the voice of exactly that
// language (case and "_" aside), else of its base language, else the first voice of the
// list; none when no voice speaks it.
std::optional<SystemVoiceInfo> defaultVoice(std::string_view language);
// The installed voice's name, else the last non-empty piece of the identifier split at ".".
std::string shownName(std::string_view identifier);

} // namespace SystemVoiceCatalogue

} // namespace VudodUro
