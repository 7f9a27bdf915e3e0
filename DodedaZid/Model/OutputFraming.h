#pragma once
// The framing choice of a whole video, kept as the "framing" member of a tutorial's
// output: "auto" (the default picture), "off" (no picture applied) or the person's picture.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/FramingPicture.h"

#include <optional>
#include <string>

namespace DodedaZid {

struct OutputFraming {
    // automatic is the word "auto".
    enum class Kind { picture, automatic, off };

    Kind kind = Kind::automatic;
    FramingPicture chosen;  // the person's picture, for Kind::picture

    static OutputFraming ofPicture(FramingPicture picture);
    static OutputFraming automatic();
    static OutputFraming off();

    // The picture in force: the default picture for auto, none for off.
    std::optional<FramingPicture> picture() const;

    static OutputFraming fromJSON(const JSONValue& json, const std::string& path);
    // "auto", "off" or the picture's object.
    JSONValue json() const;

    // Same case; pictures compared member by member.
    bool operator==(const OutputFraming& other) const;
};

} // namespace DodedaZid
