#include "DodedaZid/Capture/TakePictureFiles.h"

#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/ImageDecoding.h"
#include "PlatformKit/Pictures/JPEG.h"
#include "PlatformKit/Pictures/PNG.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace DodedaZid::TakePictureFiles {

namespace {

namespace fs = std::filesystem;

// The largest picture file read: a take's pictures are screen captures of a few MiB.
constexpr std::uint64_t pictureFileLimit = 256ull << 20;

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view lastComponent(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return path.find('\0') == std::string::npos && fs::exists(path, error);
}

std::optional<std::string> readPicture(const std::string& picture) {
    if (picture.find('\0') != std::string::npos)
        return std::nullopt;
    try {
        return PlatformKit::readRegularFile(picture, pictureFileLimit);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

bool isConverted(std::string_view name) {
    if (!lowered(name).ends_with(".png"))
        return false;
    const std::string_view last = lastComponent(name);
    return last.starts_with("checkpoint-") || name.starts_with("pointer-evidence/") || last.ends_with("final-frame.png");
}

std::string avifName(std::string_view name) {
    const std::string_view last = lastComponent(name);
    const auto dot = last.rfind('.');
    const std::size_t cut = dot == std::string_view::npos || dot == 0 ? name.size() : name.size() - last.size() + dot;
    return std::string(name.substr(0, cut)) + ".avif";
}

std::string path(const std::string& picture) {
    if (fileExists(picture))
        return picture;
    if (isConverted(picture)) {
        std::string twin = avifName(picture);
        if (fileExists(twin))
            return twin;
    }
    return picture;
}

std::optional<PlatformKit::PixelPicture> image(const std::string& picture) {
    const auto bytes = readPicture(picture);
    if (!bytes)
        return std::nullopt;
    try {
        return PlatformKit::decodeImage(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::pair<int, int>> size(const std::string& picture) {
    const auto decoded = image(picture);
    if (!decoded || decoded->width < 1 || decoded->height < 1)
        return std::nullopt;
    return std::make_pair(decoded->width, decoded->height);
}

std::string pngData(const std::string& picture) {
    const std::string bytes = PlatformKit::readRegularFile(picture, pictureFileLimit);
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return bytes;
    PlatformKit::PixelPicture decoded;
    try {
        decoded = PlatformKit::decodeImage(bytes);
    } catch (const std::exception&) {
        throw StudioError(picture + " is not a picture.");
    }
    return encode(decoded, FileType::png);
}

std::string encode(const PlatformKit::PixelPicture& picture, FileType type, std::optional<double> quality) {
    try {
        if (type == FileType::png)
            return PlatformKit::encodePNG(picture);
        return PlatformKit::encodeJPEG(picture, quality.value_or(0.75));
    } catch (const std::exception&) {
        throw StudioError("Cannot write a picture.");
    }
}

std::string readableCopy(const std::string& picture, const std::string& folder) {
    if (!lowered(picture).ends_with(".avif"))
        return picture;
    const std::string_view last = lastComponent(picture);
    const std::string copy = folder + "/" + std::string(last.substr(0, last.size() - 5)) + ".jpg";
    if (fileExists(copy))
        return copy;
    try {
        const auto decoded = image(picture);
        if (!decoded)
            return picture;
        const std::string bytes = encode(*decoded, FileType::jpeg, 0.85);
        fs::create_directories(folder);
        PlatformKit::writeFileAtomically(copy, bytes);
        return copy;
    } catch (const std::exception&) {
        return picture;
    }
}

std::pair<std::string, JSONValue> stored(const std::string& name, const JSONValue* receipt) {
    if (!receipt || !receipt->isObject() || receipt->objectValue()->isEmpty())
        return {name, nullptr};
    const JSONValue* pictures = (*receipt)["pictures"];
    const JSONValue* entry = pictures ? (*pictures)[name] : nullptr;
    const JSONValue* file = entry ? (*entry)["file"] : nullptr;
    if (file && file->isString()) {
        const JSONValue* digest = (*entry)["sha256"];
        return {*file->stringValue(), digest ? *digest : JSONValue(nullptr)};
    }
    const JSONValue* hashes = (*receipt)["packageHashes"];
    const JSONValue* digest = hashes ? (*hashes)[name] : nullptr;
    return {name, digest ? *digest : JSONValue(nullptr)};
}

} // namespace DodedaZid::TakePictureFiles
