#include "tests/libwendlorin-avif/AvifStills.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace WendlorinTests {

namespace {

template <typename Function> Function lookUp(void* handle, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol)
        throw std::runtime_error(std::string("missing ") + name + " in " WENDLORIN_AVIF_LIBRARY);
    return reinterpret_cast<Function>(symbol);
}

AvifLibrary openLibrary() {
    void* handle = dlopen(WENDLORIN_AVIF_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error(std::string("dlopen: ") + dlerror());
    AvifLibrary library;
    library.abi = lookUp<decltype(library.abi)>(handle, "wendlorin_avif_abi");
    library.versions = lookUp<decltype(library.versions)>(handle, "wendlorin_avif_versions");
    library.encode = lookUp<decltype(library.encode)>(handle, "wendlorin_avif_encode");
    library.free = lookUp<decltype(library.free)>(handle, "wendlorin_avif_free");
    return library;
}

} // namespace

const AvifLibrary& avifLibrary() {
    static const AvifLibrary library = openLibrary();
    return library;
}

Picture blankPicture(uint32_t width, uint32_t height, uint32_t rowBytes) {
    Picture picture{width, height, rowBytes, std::vector<uint8_t>(size_t(height) * rowBytes)};
    for (size_t i = 0; i < picture.bytes.size(); ++i)
        picture.bytes[i] = (i % 7 == 0) ? 0x00 : 0xFF; // white with black dots
    return picture;
}

Picture gradientPicture(uint32_t width, uint32_t height, uint32_t rowBytes, int seed) {
    Picture picture = blankPicture(width, height, rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = picture.pixel(x, y);
            p[0] = uint8_t((x * 255 / std::max(1u, width - 1) + seed * 40) % 256);
            p[1] = uint8_t(y * 255 / std::max(1u, height - 1));
            p[2] = uint8_t(((x + y) * 127 / std::max(1u, width + height - 2) + 64 + seed * 17) % 256);
            p[3] = 255;
        }
    }
    return picture;
}

Picture uniformPicture(uint32_t width, uint32_t height, const uint8_t rgba[4]) {
    Picture picture = blankPicture(width, height, width * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            std::copy(rgba, rgba + 4, picture.pixel(x, y));
    return picture;
}

Picture readRawPicture(const std::filesystem::path& path, uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = readFile(path);
    if (bytes.size() != size_t(width) * height * 4)
        throw std::runtime_error(path.string() + ": not " + std::to_string(width) + "x" +
                                 std::to_string(height) + " RGBA pixels");
    return Picture{width, height, width * 4, std::move(bytes)};
}

void writeRawPicture(const Picture& picture, const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t(picture.width) * picture.height * 4);
    for (uint32_t y = 0; y < picture.height; ++y)
        bytes.insert(bytes.end(), picture.pixel(0, y), picture.pixel(0, y) + size_t(picture.width) * 4);
    writeFile(path, bytes);
}

std::vector<uint8_t> encodeStill(const Picture& picture, const EncodeOptions& options) {
    uint8_t* data = nullptr;
    size_t size = 0;
    char error[512] = "";
    int32_t result =
        avifLibrary().encode(picture.bytes.data(), picture.width, picture.height, picture.rowBytes,
                             options.alpha, options.profile, options.profileSize, options.quality,
                             options.speed, options.yuv444, &data, &size, error, sizeof error);
    if (result != 0 || data == nullptr)
        throw std::runtime_error("encode returned " + std::to_string(result) + ": " + error);
    std::vector<uint8_t> bytes(data, data + size);
    avifLibrary().free(data);
    return bytes;
}

DecodedStill decodeStill(const std::vector<uint8_t>& bytes) {
    DecodedStill decoded;
    decoded.image.reset(avifImageCreateEmpty());
    std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(), avifDecoderDestroy);
    avifResult result = avifDecoderReadMemory(decoder.get(), decoded.image.get(), bytes.data(), bytes.size());
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("decoding the still: ") + avifResultToString(result));

    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, decoded.image.get());
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.rowBytes = decoded.image->width * 4;
    decoded.rgba.resize(size_t(rgb.rowBytes) * decoded.image->height);
    rgb.pixels = decoded.rgba.data();
    result = avifImageYUVToRGB(decoded.image.get(), &rgb);
    if (result != AVIF_RESULT_OK)
        throw std::runtime_error(std::string("converting the still to RGB: ") + avifResultToString(result));
    return decoded;
}

double rgbPSNR(const Picture& source, const DecodedStill& decoded) {
    double squares = 0;
    for (uint32_t y = 0; y < source.height; ++y) {
        for (uint32_t x = 0; x < source.width; ++x) {
            const uint8_t* a = source.pixel(x, y);
            const uint8_t* b = decoded.rgba.data() + (size_t(y) * source.width + x) * 4;
            for (int c = 0; c < 3; ++c)
                squares += double(a[c] - b[c]) * double(a[c] - b[c]);
        }
    }
    double mean = squares / (double(source.width) * source.height * 3);
    return mean == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mean);
}

void runProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The programs' reports of what they wrote would only clutter the run's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("starting " + arguments[0] + " failed: " + std::strerror(error));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("waiting for " + arguments[0] + " failed: " + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed with status " + std::to_string(status));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace WendlorinTests
