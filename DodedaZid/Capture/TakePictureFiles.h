#pragma once
// The still pictures of a take: which ones an import stores as AVIF (their "twins", the
// same name with ".avif" in place of the extension), how a picture's name finds its file,
// its size and pixels, its PNG bytes, encoding, a JPEG copy for readers without AVIF, and
// its entry in the take's import receipt.
#include "DodedaZid/JSON/JSONValue.h"
#include "PlatformKit/Pictures/PixelPicture.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace DodedaZid::TakePictureFiles {

// A PNG (extension in any case) that is a checkpoint, a pointer-evidence picture or a final frame.
bool isConverted(std::string_view name);
// The name without its extension, then ".avif".
std::string avifName(std::string_view name);
// The file that stands for a picture: the path when it exists, else its AVIF twin when the
// picture is converted and the twin exists, else the path unchanged.
std::string path(const std::string& picture);
// The first picture in the file, or none.
std::optional<PlatformKit::PixelPicture> image(const std::string& picture);
// Width and height in pixels, or none.
std::optional<std::pair<int, int>> size(const std::string& picture);
// The file's bytes when they are PNG, else the decoded picture as PNG; throws StudioError
// "<path> is not a picture." for bytes that are no picture.
std::string pngData(const std::string& picture);

enum class FileType { png, jpeg };
// The picture's bytes as PNG or JPEG (quality 0 to 1, JPEG only). Throws StudioError.
std::string encode(const PlatformKit::PixelPicture& picture, FileType type, std::optional<double> quality = {});
// A JPEG copy (quality 0.85) of an AVIF picture in folder, made once; any other picture,
// or a copy that cannot be made, gives the picture's own path.
std::string readableCopy(const std::string& picture, const std::string& folder);
// The stored name and digest of a picture by the take's import receipt.
std::pair<std::string, JSONValue> stored(const std::string& name, const JSONValue* receipt);

} // namespace DodedaZid::TakePictureFiles
