#include "VudodUro/Listening/ListenerSetting.h"

#include "VudodUro/Listening/SpeechRecognition.h"

namespace VudodUro {

std::string_view ListenerSetting::rawValue(Choice choice) {
    switch (choice) {
    case Choice::mac: return "mac";
    case Choice::whisper: return "whisper";
    case Choice::elevenlabs: return "elevenlabs";
    case Choice::openai: return "openai";
    case Choice::soniox: return "soniox";
    }
    return "mac";
}

std::optional<ListenerSetting::Choice> ListenerSetting::choiceNamed(std::string_view rawValue) {
    for (const Choice choice : allCases)
        if (ListenerSetting::rawValue(choice) == rawValue)
            return choice;
    return std::nullopt;
}

std::string_view ListenerSetting::displayName(Choice choice) {
    switch (choice) {
    case Choice::mac: return SpeechRecognition::displayName;
    case Choice::whisper: return "Whisper";
    case Choice::elevenlabs: return "ElevenLabs";
    case Choice::openai: return "OpenAI";
    case Choice::soniox: return "Soniox";
    }
    return SpeechRecognition::displayName;
}

std::optional<KeyProvider> ListenerSetting::keyProvider(Choice choice) {
    switch (choice) {
    case Choice::elevenlabs: return KeyProvider::elevenLabs;
    case Choice::openai: return KeyProvider::openAI;
    case Choice::soniox: return KeyProvider::soniox;
    default: return std::nullopt;
    }
}

ListenerSetting::Choice ListenerSetting::choice() const {
    const auto stored = defaults_.value(key);
    if (!stored || !stored->isString())
        return Choice::mac;
    return choiceNamed(*stored->stringValue()).value_or(Choice::mac);
}

void ListenerSetting::write(Choice choice) const {
    PlatformKit::Defaults(defaults_).set(std::string(key), DodedaZid::JSONValue(rawValue(choice)));
}

} // namespace VudodUro
