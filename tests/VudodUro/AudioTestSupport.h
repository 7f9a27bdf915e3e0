#pragma once
// Sounds for the audio tests: sines, levels, the strength of one frequency, and files
// made by the ffmpeg command.
#include "tests/Support/ChildProcess.h"
#include "VudodUro/VudodUroError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace VudodUroTests {

// The message of the voice-side error the call throws, or "(no error)".
inline std::string errorText(const std::function<void()>& run) {
    try {
        run();
    } catch (const VudodUro::VudodUroError& error) {
        return error.what();
    }
    return "(no error)";
}

inline std::vector<float> sine(double frequency, double rate, std::size_t count, double amplitude = 0.5) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return out;
}

inline double rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, samples.size());
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The magnitude of one frequency in the samples (a single DFT bin).
inline double strength(const std::vector<float>& samples, double frequency, double rate) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        re += samples[i] * std::cos(phase);
        im -= samples[i] * std::sin(phase);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(samples.size());
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs ffmpeg quietly with the arguments; the test fails when it does.
inline void ffmpeg(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y"});
    const auto result = WendlorinTests::ChildProcess::run(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
}

} // namespace VudodUroTests
