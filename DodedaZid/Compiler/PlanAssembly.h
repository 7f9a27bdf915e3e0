#pragma once
// What the assembler learns while putting the scenes one after another: where each scene
// lies on the tutorial's clock, the chapter marks, what both sides of each join show and
// say, and the verdict on silent, unchanging stretches. Seconds are output seconds.
#include "DodedaZid/Compiler/Plan.h"
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid {

struct AssemblyScene {
    std::string sceneId;
    std::string title;
    // Written as null when absent.
    std::optional<std::string> takeId;
    // Left out when absent.
    std::optional<std::string> kind;
    std::int64_t outputStartFrame = 0;
    std::int64_t outputEndFrame = 0;
    bool ready = false;

    JSONValue json() const;
    bool operator==(const AssemblyScene&) const = default;
};

struct Chapter {
    std::string sceneId;
    std::string title;
    double seconds = 0;

    JSONValue json() const;
    bool operator==(const Chapter&) const = default;
};

// A join between two neighbouring scenes: the narration and the picture on both sides.
struct Boundary {
    std::string beforeScene;
    std::string afterScene;
    double seconds = 0;
    std::vector<std::string> notes;
    std::string previousText;
    std::string nextText;
    OutputPoint left;
    OutputPoint right;

    JSONValue json() const;
    bool operator==(const Boundary&) const = default;
};

// A finding of the pacing analysis: "DEAD_AIR" or "OPENING_SILENCE".
struct PacingIssue {
    std::string code;
    std::string sceneId;
    std::optional<std::vector<std::string>> sceneIds;
    double startSeconds = 0;
    double endSeconds = 0;
    double seconds = 0;
    std::string message;

    // An opening silence writes its length before its start and end.
    JSONValue json() const;
    bool operator==(const PacingIssue&) const = default;
};

struct AssemblyPacing {
    std::vector<PacingIssue> issues;
    double longestSilentStaticSeconds = 0;
    double totalSilentStaticSeconds = 0;
    double silentMovingSeconds = 0;
    // Share of the frames whose picture is unchanging, 0 for an empty tutorial.
    double frozenShare = 0;
    std::vector<std::string> analysisMissing;

    JSONValue json() const;
    bool operator==(const AssemblyPacing&) const = default;
};

} // namespace DodedaZid
