#include "DodedaZid/Model/OutputFraming.h"

#include "DodedaZid/JSON/StudioError.h"

namespace DodedaZid {

OutputFraming OutputFraming::ofPicture(FramingPicture picture) {
    OutputFraming framing;
    framing.kind = Kind::picture;
    framing.chosen = std::move(picture);
    return framing;
}

OutputFraming OutputFraming::automatic() {
    return OutputFraming();
}

OutputFraming OutputFraming::off() {
    OutputFraming framing;
    framing.kind = Kind::off;
    return framing;
}

std::optional<FramingPicture> OutputFraming::picture() const {
    switch (kind) {
    case Kind::picture: return chosen;
    case Kind::automatic: return FramingPicture();
    case Kind::off: return std::nullopt;
    }
    return std::nullopt;
}

OutputFraming OutputFraming::fromJSON(const JSONValue& json, const std::string& path) {
    if (json.isObject())
        return ofPicture(FramingPicture::fromJSON(json, path));
    if (const std::string* word = json.stringValue()) {
        if (*word == "auto")
            return automatic();
        if (*word == "off")
            return off();
    }
    throw StudioError(path + R"(: "auto", "off" or the person's picture {zoom, background, amount, zoomsOff}.)");
}

JSONValue OutputFraming::json() const {
    switch (kind) {
    case Kind::picture: return chosen.json();
    case Kind::automatic: return "auto";
    case Kind::off: return "off";
    }
    return "auto";
}

bool OutputFraming::operator==(const OutputFraming& other) const {
    return kind == other.kind && (kind != Kind::picture || chosen == other.chosen);
}

} // namespace DodedaZid
