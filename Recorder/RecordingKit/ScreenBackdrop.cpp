#include "Recorder/RecordingKit/ScreenBackdrop.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/CairoCanvas.h"
#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/MovieFrames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace RecordingKit::ScreenBackdrop {

using PlatformKit::PixelPicture;
using RecordingCore::RecordingError;

namespace {

RecordingError unreadable() {
    return RecordingError::invalid(
        "The background image cannot be read (a PNG, JPEG or HEIC file of at most 64 MB and 16384 pixels a side).");
}

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

bool isPNG(std::string_view bytes) { return bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }
bool isJPEG(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

// The first frame header's size; markers are walked by their lengths.
std::optional<DeclaredSize> jpegSize(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const auto length = bigEndian(bytes, at + 2, 2);
        if (length < 2)
            return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size())
                return std::nullopt;
            return DeclaredSize{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

PixelPicture decodeJPEG(std::string_view bytes) {
    // The movie library reads files: the checked bytes go to a private file of their own,
    // so the file decoded is the file checked.
    std::string folder = (std::filesystem::temp_directory_path() / "wendlorin-backdrop-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        throw unreadable();
    const auto path = std::filesystem::path(folder) / "backdrop.jpg";
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};
    try {
        PlatformKit::writeFileExclusively(path, bytes, 0600);
        MovieFrameReader reader(path);
        if (reader.videoTrackCount() < 1 || reader.startDecoding() != MovieFrameReader::DecoderStart::started)
            throw unreadable();
        auto frame = reader.next(true);
        if (!frame || frame->picture.empty())
            throw unreadable();
        return std::move(frame->picture);
    } catch (const RecordingError&) {
        throw unreadable();
    } catch (const std::exception&) {
        throw unreadable();
    }
}

} // namespace

std::optional<DeclaredSize> declaredSize(std::string_view bytes) {
    if (isPNG(bytes)) {
        // The IHDR chunk comes first: its width and height follow its length and name.
        if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
            return std::nullopt;
        return DeclaredSize{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
    }
    if (isJPEG(bytes))
        return jpegSize(bytes);
    return std::nullopt;
}

std::optional<PixelPicture> backdrop(const std::optional<ScreenBackground>& background) {
    if (!background)
        return std::nullopt;
    if (const auto* colour = std::get_if<ScreenBackgroundColor>(&background->value)) {
        PixelPicture pixel(1, 1);
        auto channel = [](double c) { return std::uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255)); };
        pixel.row(0)[0] = channel(colour->blue);
        pixel.row(0)[1] = channel(colour->green);
        pixel.row(0)[2] = channel(colour->red);
        pixel.row(0)[3] = 255;
        return pixel;
    }
    const auto& path = std::get<ScreenBackgroundImage>(background->value).path;
    std::string bytes;
    try {
        bytes = PlatformKit::readRegularFile(path, maximumFileBytes);
    } catch (const std::exception&) {
        throw unreadable();
    }
    if (bytes.empty())
        throw unreadable();
    // The declared size is checked before anything is decoded.
    const auto size = declaredSize(bytes);
    if (!size || size->width < 1 || size->height < 1 || size->width > maximumSide || size->height > maximumSide)
        throw unreadable();
    PixelPicture picture;
    if (isPNG(bytes)) {
        try {
            picture = PlatformKit::decodePNG(bytes);
        } catch (const std::exception&) {
            throw unreadable();
        }
    } else {
        picture = decodeJPEG(bytes);
    }
    if (picture.empty() || picture.width > int(maximumSide) || picture.height > int(maximumSide))
        throw unreadable();
    return picture;
}

PixelPicture atSize(const PixelPicture& backdrop, int width, int height) {
    PixelPicture result(width, height);
    if (backdrop.empty() || result.empty())
        return result;
    const double scale = std::max(double(width) / backdrop.width, double(height) / backdrop.height);
    PlatformKit::CairoCanvas canvas(result);
    PlatformKit::CairoSource source(backdrop);
    cairo_t* context = canvas.context();
    cairo_translate(context, (width - backdrop.width * scale) * 0.5, (height - backdrop.height * scale) * 0.5);
    cairo_scale(context, scale, scale);
    cairo_set_source_surface(context, source.surface(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
    cairo_paint(context);
    canvas.flush();
    return result;
}

} // namespace RecordingKit::ScreenBackdrop
