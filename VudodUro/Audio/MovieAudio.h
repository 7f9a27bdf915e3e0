#pragma once
// The sound of a movie as mono float samples at a chosen rate: every audio stream of the
// movie decoded, made mono, converted to the rate and summed on the movie's time line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace VudodUro::MovieAudio {

// With a range of seconds (lower, upper), the samples from max(lower, 0) to upper.
// A movie without sound gives no samples. A stop request ends the read between packets
// with CancellationError. Throws audio errors "The movie's sound could not be read: ..."
// and "The movie's sound cannot be decoded on this computer.".
std::vector<float> samples(const std::filesystem::path& movie, std::int64_t sampleRate,
                           std::optional<std::pair<double, double>> range = std::nullopt, std::stop_token stop = {});
// The whole sound at 16 kHz.
std::vector<float> pcm16k(const std::filesystem::path& movie, std::stop_token stop = {});

} // namespace VudodUro::MovieAudio
