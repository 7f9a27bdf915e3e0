#include "Recorder/RecordingCore/TutorialVideoSettings.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace RecordingCore::TutorialVideoSettings {

namespace {

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> integer(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

PlatformKit::Defaults appDefaults(std::optional<std::string_view> bundleIdentifier) {
    // Every program here, the application itself included, keeps the application's
    // settings in the one store of its suite, so the caller's identifier does not change
    // which store that is.
    (void)bundleIdentifier;
    return PlatformKit::Defaults::application();
}

Size videoSize(const PlatformKit::Defaults& store) {
    if (const auto value = store.value(videoSizeKey))
        if (const std::string* text = value->stringValue())
            if (const auto size = parse(*text))
                return *size;
    return defaultSize;
}

bool zoomIntoWork(const PlatformKit::Defaults& store) {
    const auto value = store.value(zoomKey);
    if (!value)
        return true;
    // The store's Boolean reading: a Boolean as it is, a number when not zero, a text
    // that says yes, true or a non-zero integer; anything else is false.
    if (const auto flag = value->boolValue())
        return *flag;
    if (const auto number = value->numberValue())
        return *number != 0;
    if (const std::string* text = value->stringValue()) {
        std::string word(trimmedSpacesAndTabs(*text));
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "yes" || word == "true")
            return true;
        const auto number = integer(word);
        return number && *number != 0;
    }
    return false;
}

std::optional<Size> parse(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::int64_t> numbers;
    std::string_view rest = lowered;
    while (true) {
        const auto cut = rest.find('x');
        const std::string_view piece = trimmedSpacesAndTabs(rest.substr(0, cut));
        if (!piece.empty())
            if (const auto number = integer(piece))
                numbers.push_back(*number);
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (numbers.size() != 2 || !valid(numbers[0], numbers[1]))
        return std::nullopt;
    return Size{numbers[0], numbers[1]};
}

bool valid(std::int64_t width, std::int64_t height) {
    return width >= 320 && width <= 7680 && height >= 320 && height <= 4320 && width % 2 == 0 && height % 2 == 0;
}

} // namespace RecordingCore::TutorialVideoSettings
