#pragma once
// The readers of a take's side files: the documents the recorder writes beside the movie.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"

#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid::Sidecars {

// A parsed side file and the SHA-256 of its text.
struct JSONFile {
    JSONValue value;
    std::string hash;
};

// The most text a side file may hold.
inline constexpr std::int64_t sideFileLimit = 8'388'608;

// The parsed file, or none when it is missing. Throws what the look-up throws, StudioError
// "Recorded activity file is too large: <path>" beyond 8 MiB, and the parser's error.
std::optional<JSONFile> jsonFile(const ProjectFiles& files, std::string_view path);

} // namespace DodedaZid::Sidecars
