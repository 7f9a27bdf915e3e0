#pragma once
// The frame rate is the person's choice in the settings, for new recordings and
// tutorials alike; agents follow it rather than set their own.
#include "DodedaZid/JSON/JSONValue.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace PlatformKit {
class Defaults;
}

namespace DodedaZid::FrameRatePreference {

inline constexpr std::string_view key = "frameRate";
inline constexpr std::array<std::string_view, 5> choices = {"60", "50", "30", "25", "24"};
inline constexpr std::string_view standard = "60";

// The stored rate when it is one of the choices, else "60".
std::string read(const PlatformKit::Defaults& defaults);
std::string app();
// Stores a rate; one that is not among the choices is ignored.
void write(std::string_view rate, PlatformKit::Defaults& defaults);

// The rate text of a tutorial's output.fps value: a text as it stands, a number as its
// whole-number or shortest decimal text; anything else gives none.
std::optional<std::string> rate(const JSONValue* fps);

// The sentence that tells an agent to leave the frame rate to the person's settings.
std::string agentsFollowSettings(const std::optional<std::string>& asked, std::string_view settings);

} // namespace DodedaZid::FrameRatePreference
