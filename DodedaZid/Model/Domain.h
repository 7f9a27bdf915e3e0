#pragma once
// The document rules that the schemas cannot express, and the checked way every
// tutorial, scene and take enters the system: the built-in schema first, then the
// record's reader, then the rules that compare members with each other. The first
// failure ends the reading, and nothing partial is returned.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "DodedaZid/Model/Take.h"
#include "DodedaZid/Model/Tutorial.h"

namespace DodedaZid {

// The part of a take's recording that a scene shows, in seconds on the recording.
struct SourceRange {
    double start = 0;
    double end = 0;

    static SourceRange fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const SourceRange&) const = default;
};

namespace Domain {

// The version of the three documents.
inline constexpr std::int64_t version = 2;

// Schema, reader, rules.
Tutorial tutorial(const JSONValue& json);
// Checks a record against the schema and the size rule, and returns it without the
// earlier output keys width, height and bitrate.
Tutorial validateTutorial(const Tutorial& tutorial);

// Rules (schema and reader included), then the reader.
Take take(const JSONValue& json);
Take validateTake(const Take& take);
// Schema, reader, distinct event ids, and a movie file the take refers to.
void validateTakeJSON(const JSONValue& json);

// The error callers raise when an id is not a scene of the tutorial.
StudioError unknownScene(std::string_view id, const std::vector<std::string>& sceneOrder);

// The path unchanged when it is a safe project-relative path (label "path").
std::string mediaPath(std::string_view path);

} // namespace Domain

} // namespace DodedaZid
