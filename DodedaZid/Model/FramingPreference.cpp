#include "DodedaZid/Model/FramingPreference.h"

#include "DodedaZid/Model/MusicPreferences.h"

#include <string>

namespace DodedaZid::FramingPreference {

FramingPicture read(const PlatformKit::Defaults& store) {
    const JSONObject stored = store.values();
    FramingPicture picture;

    // The store's Boolean reading: a Boolean, or a number that is true when not zero;
    // anything else counts as missing.
    if (const JSONValue* zoom = stored.get(key)) {
        if (const auto flag = zoom->boolValue())
            picture.zoom = *flag;
        else if (const auto number = zoom->numberValue())
            picture.zoom = *number != 0;
    }

    if (const JSONValue* background = stored.get(backgroundKey)) {
        if (const std::string* word = background->stringValue()) {
            if (*word == "blur")
                picture.background = FramingPicture::Background::blur();
            else if (*word == "none")
                picture.background = FramingPicture::Background::none();
        }
    }

    if (const JSONValue* amount = stored.get(amountKey))
        if (const auto number = amount->numberValue(); number && FramingPicture::amountRange.contains(*number))
            picture.amount = *number;
    return picture;
}

void write(const FramingPicture& picture, PlatformKit::Defaults& store) {
    store.update([&](JSONObject& stored) {
        stored.set(std::string(key), picture.zoom);
        switch (picture.background.kind) {
        case FramingPicture::Background::Kind::none: stored.set(std::string(backgroundKey), "none"); break;
        case FramingPicture::Background::Kind::blur: stored.set(std::string(backgroundKey), "blur"); break;
        case FramingPicture::Background::Kind::brand:
        case FramingPicture::Background::Kind::image: stored.remove(backgroundKey); break;
        }
        // The range is the reader's to check.
        if (picture.amount)
            stored.set(std::string(amountKey), *picture.amount);
        else
            stored.remove(amountKey);
    });
}

FramingPicture app() {
    return read(MusicPreferences::appDefaults(MusicPreferences::appIdentifier));
}

} // namespace DodedaZid::FramingPreference
