#pragma once
// The person's choice of listener for narration takes, kept in the application's settings
// store under "listener".
#include "PlatformKit/Defaults/Defaults.h"
#include "VudodUro/Keys/KeyProvider.h"

#include <array>
#include <optional>
#include <string_view>

namespace VudodUro {

class ListenerSetting {
public:
    enum class Choice { mac, whisper, elevenlabs, openai, soniox };
    static constexpr std::array<Choice, 5> allCases = {Choice::mac, Choice::whisper, Choice::elevenlabs, Choice::openai,
                                                       Choice::soniox};
    static constexpr std::string_view key = "listener";

    static std::string_view rawValue(Choice choice);
    static std::optional<Choice> choiceNamed(std::string_view rawValue);
    // "this computer's speech recognition", "Whisper", "ElevenLabs", "OpenAI", "Soniox".
    static std::string_view displayName(Choice choice);
    static bool isPaid(Choice choice) { return keyProvider(choice).has_value(); }
    // The service whose API key the listener needs.
    static std::optional<KeyProvider> keyProvider(Choice choice);

    explicit ListenerSetting(PlatformKit::Defaults defaults) : defaults_(std::move(defaults)) {}
    // Over the application's settings store (the suite WENDLORIN_SETTINGS_SUITE names, when set).
    static ListenerSetting app() { return ListenerSetting(PlatformKit::Defaults::application()); }
    const PlatformKit::Defaults& defaults() const { return defaults_; }

    // The stored choice; this computer's recognition when none or an unknown word is stored.
    Choice choice() const;
    void write(Choice choice) const;

private:
    PlatformKit::Defaults defaults_;
};

} // namespace VudodUro
