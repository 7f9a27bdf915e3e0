#pragma once
// Audio as a speech provider or a person hands it in: a whole file with the extension that
// names its type, raw interleaved 16-bit little-endian PCM, or interleaved float samples.
#include "VudodUro/Audio/CanonicalAudio.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace VudodUro {

struct EncodedAudio {
    struct File {
        Bytes bytes;
        std::string fileExtension;
        bool operator==(const File&) const = default;
    };
    struct PCM16 {
        Bytes bytes;
        std::int64_t sampleRate = 0;
        std::int64_t channels = 0;
        bool operator==(const PCM16&) const = default;
    };
    struct Float32 {
        std::vector<float> samples;
        std::int64_t sampleRate = 0;
        std::int64_t channels = 0;
        bool operator==(const Float32&) const = default;
    };

    std::variant<File, PCM16, Float32> value;

    static EncodedAudio file(Bytes bytes, std::string fileExtension) { return {File{std::move(bytes), std::move(fileExtension)}}; }
    static EncodedAudio pcm16(Bytes bytes, std::int64_t sampleRate, std::int64_t channels) {
        return {PCM16{std::move(bytes), sampleRate, channels}};
    }
    static EncodedAudio float32(std::vector<float> samples, std::int64_t sampleRate, std::int64_t channels) {
        return {Float32{std::move(samples), sampleRate, channels}};
    }

    // The bytes of a file or of PCM, 4 × the sample count of floats.
    std::int64_t byteCount() const;
    bool operator==(const EncodedAudio&) const = default;
};

} // namespace VudodUro
