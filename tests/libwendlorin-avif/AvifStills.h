#pragma once
// What the AVIF encoder's tests and benchmark share: the library opened as the
// application opens it, RGBA pictures, stills read back with libavif's decoder, and the
// programs they are compared with.
#include "libwendlorin-avif/wendlorin_avif.h"

#include <avif/avif.h>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace WendlorinTests {

// The four functions, looked up by name in the library opened with dlopen
// (RTLD_NOW | RTLD_LOCAL), in the application's order. The library at
// WENDLORIN_AVIF_LIBRARY is opened once per process and never closed.
struct AvifLibrary {
    decltype(&wendlorin_avif_abi) abi = nullptr;
    decltype(&wendlorin_avif_versions) versions = nullptr;
    decltype(&wendlorin_avif_encode) encode = nullptr;
    decltype(&wendlorin_avif_free) free = nullptr;
};
const AvifLibrary& avifLibrary();

// RGBA rows with rowBytes between row starts; bytes past 4 × width are filler that the
// encoder must never take for pixels.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rowBytes = 0;
    std::vector<uint8_t> bytes;

    uint8_t* pixel(uint32_t x, uint32_t y) { return bytes.data() + size_t(y) * rowBytes + size_t(x) * 4; }
    const uint8_t* pixel(uint32_t x, uint32_t y) const {
        return bytes.data() + size_t(y) * rowBytes + size_t(x) * 4;
    }
};

// A picture of the given size with every row filled with the filler pattern.
Picture blankPicture(uint32_t width, uint32_t height, uint32_t rowBytes);
// Smooth colour ramps, opaque, shifted by seed.
Picture gradientPicture(uint32_t width, uint32_t height, uint32_t rowBytes, int seed = 0);
// Every pixel the same RGBA bytes.
Picture uniformPicture(uint32_t width, uint32_t height, const uint8_t rgba[4]);
// Reads width × height RGBA pixels, rows 4 × width bytes apart, from a raw file.
Picture readRawPicture(const std::filesystem::path& path, uint32_t width, uint32_t height);
// Writes the pixels as a raw RGBA file, rows 4 × width bytes apart.
void writeRawPicture(const Picture& picture, const std::filesystem::path& path);

// Encodes with the application's settings unless told otherwise and returns a copy of
// the bytes (the library's buffer goes back to wendlorin_avif_free). Throws with the
// library's message on a non-zero result.
struct EncodeOptions {
    int32_t alpha = 0;
    const uint8_t* profile = nullptr;
    size_t profileSize = 0;
    int32_t quality = 75;
    int32_t speed = 6;
    int32_t yuv444 = 1;
};
std::vector<uint8_t> encodeStill(const Picture& picture, const EncodeOptions& options = {});

// A still read back by libavif's decoder, with its pixels converted to straight
// (not premultiplied) 8-bit RGBA, 4 × width bytes a row.
struct DecodedStill {
    std::unique_ptr<avifImage, void (*)(avifImage*)> image{nullptr, avifImageDestroy};
    std::vector<uint8_t> rgba;
};
DecodedStill decodeStill(const std::vector<uint8_t>& bytes);

// Peak signal-to-noise ratio over red, green and blue, in dB.
double rgbPSNR(const Picture& source, const DecodedStill& decoded);

// Runs a program with its arguments (no shell), its standard output discarded, and
// throws unless it exits with 0.
void runProgram(const std::vector<std::string>& arguments);

std::vector<uint8_t> readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace WendlorinTests
