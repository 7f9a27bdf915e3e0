#pragma once
// How much room is left on the disk that holds a tutorial: work that would not fit is
// refused, and a warning comes early. The texts speak of takes and final renders, the work
// that fills a disk fastest.
#include <cstdint>
#include <optional>
#include <string>

namespace DodedaZid::FreeSpace {

inline constexpr std::int64_t minimumBytes = 1'000'000'000;
inline constexpr std::int64_t warningBytes = 5'000'000'000;

// The free bytes of the volume of the path's nearest existing ancestor; none when unknown.
std::optional<std::int64_t> available(const std::string& at);
// The byte count in decimal units ("1 GB").
std::string describe(std::int64_t bytes);

// The refusal of the work (what is to be done, needing at least minimumBytes), or none
// when it fits or the free space is unknown.
std::optional<std::string> refusal(const std::string& what, const std::string& at, std::int64_t needs);
std::optional<std::string> refusal(const std::string& what, std::optional<std::int64_t> free,
                                   std::int64_t needs);
// The warning below warningBytes, or none.
std::optional<std::string> warning(const std::string& at);
std::optional<std::string> warning(std::optional<std::int64_t> free);

} // namespace DodedaZid::FreeSpace
