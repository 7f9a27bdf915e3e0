#pragma once
// The languages a tutorial can be narrated in, named by language tags ("en", "de",
// "pt-BR"): which tags are valid, which languages are offered, their names in English and
// in themselves, the language menu, the language-region tag speech engines need, and the
// application-wide narration language setting.
#include "PlatformKit/Defaults/Defaults.h"
#include "VudodUro/Synthesis/NarrationMarkup.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

namespace NarrationLanguage {

inline constexpr std::string_view english = "en";
inline constexpr std::array<std::string_view, 60> offered = {
    "af", "ar", "az", "be", "bg", "bn", "bs", "ca", "cs", "cy", "da", "de", "el", "en", "es",
    "et", "eu", "fa", "fi", "fr", "gl", "gu", "he", "hi", "hr", "hu", "id", "it", "ja", "kk",
    "kn", "ko", "lt", "lv", "mk", "ml", "mr", "ms", "nl", "no", "pa", "pl", "pt", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "sw", "ta", "te", "th", "tl", "tr", "uk", "ur", "vi", "zh"};

struct MenuEntry {
    std::string tag;
    std::string title;
    bool operator==(const MenuEntry&) const = default;
};

// At most 35 characters: two or three lower-case letters, then subtags of two to eight
// letters or digits, each after a hyphen.
bool isValid(std::string_view tag);
std::string base(std::string_view tag);
bool isEnglish(std::string_view tag);
// The English name, with the region in parentheses ("Portuguese (Brazil)"); the tag
// itself when the locale data cannot name it.
std::string name(std::string_view tag);
// The language's name in itself, first letter upper-cased; none when unknown or the same
// as the English name.
std::optional<std::string> nativeName(std::string_view tag);
// "German · Deutsch"
std::string menuTitle(std::string_view tag);
// The offered languages, and extra when valid and not offered, sorted by title.
std::vector<MenuEntry> menu(const std::optional<std::string>& extra = std::nullopt);
// The first offered language among the preferred ones, else "en".
std::string macDefault(const std::vector<std::string>& preferred);
// A language-region tag ("de-DE", "pt-BR") for the speech engines.
std::string macLocale(std::string_view tag, const std::vector<std::string>& preferred);
// The sentence asking a speech model to speak as a native speaker; none for English.
std::optional<std::string> directionSentence(std::string_view tag);

// A speech model's own direction with the narration's language sentences added: the
// direction sentence of the language and the pronunciation instruction of the marked
// words, after the trimmed direction when that is not empty, joined by single spaces.
// The direction unchanged when there is no such sentence.
std::optional<std::string> withLanguageSentences(const std::optional<std::string>& direction,
                                                 const NarrationMarkup::Parsed& parsed, std::string_view tag);

// The person's preferred languages, most preferred first, from LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG as the C library reads them ("de_DE.UTF-8" gives "de-DE").
std::vector<std::string> systemPreferredLanguages();

} // namespace NarrationLanguage

// The application-wide narration language in the settings store.
class NarrationLanguageSetting {
public:
    static constexpr std::string_view key = "narrationLanguage";

    NarrationLanguageSetting(PlatformKit::Defaults defaults, std::vector<std::string> preferred)
        : defaults_(std::move(defaults)), preferred_(std::move(preferred)) {}
    // The application's store and the system's preferred languages.
    static NarrationLanguageSetting app();

    // The stored tag when it is text and valid.
    std::optional<std::string> stored() const;
    // The stored tag, else the preferred languages' default.
    std::string read() const;
    // Stores a valid tag; an invalid one is ignored.
    void write(std::string_view tag);

private:
    PlatformKit::Defaults defaults_;
    std::vector<std::string> preferred_;
};

} // namespace VudodUro
