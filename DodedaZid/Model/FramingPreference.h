#pragma once
// The person's framing defaults for new tutorials (whether the camera zooms into the
// work, the background behind the recording and the margin), kept in the settings store
// so that the settings window can show and change them.
#include "DodedaZid/Model/FramingPicture.h"
#include "PlatformKit/Defaults/Defaults.h"

#include <string_view>

namespace DodedaZid::FramingPreference {

inline constexpr std::string_view key = "zoomIntoWork";                // a Boolean
inline constexpr std::string_view backgroundKey = "framingBackground";  // "blur" or "none"
inline constexpr std::string_view amountKey = "framingAmount";          // a number

// The picture the store holds: zoom, background (brand unless "blur" or "none") and an
// amount within FramingPicture::amountRange; nothing else is set. Never fails.
FramingPicture read(const PlatformKit::Defaults& store);
// Stores zoom, background and amount in one change of the store; a brand or image
// background and an unset amount remove their keys. Throws PlatformKit::SystemError when
// the store cannot be written.
void write(const FramingPicture& picture, PlatformKit::Defaults& store);
// The picture of the application's own store.
FramingPicture app();

} // namespace DodedaZid::FramingPreference
