#include "DodedaZid/Model/RecordingPicturePreference.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UserFolders.h"

namespace DodedaZid {
namespace {

// A number with its fraction cut off toward zero. A value no recorder writes, too large
// to be doubled into pixels within 64 bits, keeps the default.
std::int64_t pointsOr(const JSONValue& preferences, const char* key, std::int64_t fallback) {
    if (const JSONValue* value = preferences[key])
        if (auto number = value->numberValue()) {
            auto points = checkedInt64(std::trunc(*number));
            constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max() / 2;
            if (points && *points <= largest && *points >= -largest)
                return *points;
            return fallback;
        }
    return fallback;
}

} // namespace

std::optional<std::filesystem::path> RecordingPicturePreference::defaultURL() {
    return PlatformKit::applicationSupportFolder() / "preferences.json";
}

RecordingPicturePreference RecordingPicturePreference::read(const std::optional<std::filesystem::path>& file) {
    RecordingPicturePreference preference;
    if (!file)
        return preference;
    JSONValue preferences;
    try {
        preferences = JSONParser::parse(PlatformKit::readFile(*file));
    } catch (const std::exception&) {
        return preference;
    }
    if (const JSONValue* area = preferences["captureArea"]; area && area->stringValue() &&
                                                            *area->stringValue() == "content")
        preference.area = "content";
    preference.width = pointsOr(preferences, "captureWidth", preference.width);
    preference.height = pointsOr(preferences, "captureHeight", preference.height);
    return preference;
}

std::string RecordingPicturePreference::pixels() const {
    return std::to_string(width * 2) + " × " + std::to_string(height * 2) + " pixels";
}

} // namespace DodedaZid
