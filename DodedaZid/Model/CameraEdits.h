#pragma once
// The agent's corrections over the automatic camera of a scene without a framing of its
// own ("cameraEdits" in scene.json): automatic moves left out, named by the event their
// zoom is keyed to, and shots added; everything else stays automatic.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Model/FramingShot.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct CameraEdits {
    // One automatic move left out.
    struct Off {
        // The event that a shot of the automatic zoom is keyed to or focuses on.
        std::string event;
        std::optional<std::string> take;
        // True: only the move back to the whole recording is left out, so the zoom holds.
        bool wide = false;

        static Off fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;
        bool operator==(const Off&) const = default;
        std::size_t hash() const;
    };

    static constexpr std::size_t maximumEntries = 300;

    std::vector<Off> off;
    // Shots added over the automatic camera, keyed like the shots of a scene's framing.
    std::vector<FramingShot> shots;

    bool isEmpty() const { return off.empty() && shots.empty(); }

    static CameraEdits fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;
    bool operator==(const CameraEdits&) const = default;
};

// The holder through which a scene keeps its camera edits, so that copying a scene copies
// one reference; its edits never change once it is made, and they are never empty.
struct CameraEditsBox {
    CameraEdits edits;
    bool operator==(const CameraEditsBox&) const = default;
};

} // namespace DodedaZid

template <>
struct std::hash<DodedaZid::CameraEdits::Off> {
    std::size_t operator()(const DodedaZid::CameraEdits::Off& off) const { return off.hash(); }
};
