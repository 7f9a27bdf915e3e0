#include "DodedaZid/Model/FrameRatePreference.h"

#include <algorithm>
#include <cmath>

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/Model/MusicPreferences.h"
#include "PlatformKit/Defaults/Defaults.h"

namespace DodedaZid::FrameRatePreference {
namespace {

bool isChoice(std::string_view rate) { return std::find(choices.begin(), choices.end(), rate) != choices.end(); }

} // namespace

std::string read(const PlatformKit::Defaults& defaults) {
    if (auto stored = defaults.value(key))
        if (const std::string* text = stored->stringValue(); text && isChoice(*text))
            return *text;
    return std::string(standard);
}

std::string app() { return read(MusicPreferences::appDefaults(std::nullopt)); }

void write(std::string_view rate, PlatformKit::Defaults& defaults) {
    if (isChoice(rate))
        defaults.set(std::string(key), std::string(rate));
}

std::optional<std::string> rate(const JSONValue* fps) {
    if (!fps)
        return std::nullopt;
    if (const std::string* text = fps->stringValue())
        return *text;
    if (auto number = fps->numberValue()) {
        if (auto whole = checkedInt64(*number))
            return std::to_string(*whole);
        // Fractions, and whole numbers beyond 64 bits, take the shortest text that reads
        // back as the same number.
        return jsNumberString(*number);
    }
    return std::nullopt;
}

std::string agentsFollowSettings(const std::optional<std::string>& asked, std::string_view settings) {
    std::string message = "The frame rate is the person's choice in Settings > Recording > Frame rate, ";
    message += settings;
    message += " frames a second now (decision 0191). ";
    if (asked) {
        message += "Do not set ";
        message += *asked;
        message += "; ";
    }
    message += "leave output.fps as Settings gives it. ";
    message += "When the person wants another rate for this tutorial, they choose it in Settings first; then set "
               "output.fps to Settings' rate.";
    return message;
}

} // namespace DodedaZid::FrameRatePreference
