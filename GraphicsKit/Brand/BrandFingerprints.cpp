// The three digests of a loaded kit: the whole look, what screenshot annotations take
// from it, and what annotations on video take from it.
#include "GraphicsKit/Brand/BrandResources.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "GraphicsKit/Brand/ScreenshotStyle.h"
#include "GraphicsKit/Clips/SHA256Hasher.h"
#include "PlatformKit/Files/FileIO.h"

#include <algorithm>

namespace GraphicsKit {

std::string BrandResources::fingerprint() const {
    SHA256Hasher hasher;
    BrandKit look = brand;
    look.annotations.reset();
    look.icon.reset();
    hasher.update(look.canonicalJSON(false));
    if (!folder)
        return hasher.finishHex();
    // Paths of ASCII and UTF-8 text sort by their bytes exactly as by their scalars.
    std::vector<std::string> files = brand.referencedFiles();
    std::sort(files.begin(), files.end());
    const std::vector<std::string> lookFiles = look.referencedFiles();
    for (const auto& path : files) {
        // The icon counts only when another field names the same file.
        if (brand.icon == path && std::find(lookFiles.begin(), lookFiles.end(), path) == lookFiles.end())
            continue;
        hasher.update(path);
        hasher.updateFile(*folder / path);
    }
    for (const auto& path : brand.templateFiles(*folder)) {
        hasher.update(path);
        hasher.updateFile(*folder / path);
    }
    return hasher.finishHex();
}

std::string BrandResources::annotationFingerprint() const {
    SHA256Hasher hasher;
    DodedaZid::JSONWriter::EncoderOptions options;
    options.sortedKeys = true;
    options.prettyPrinted = false;
    options.escapeSlashes = true;
    const ScreenshotStyle style(brand);
    hasher.update(DodedaZid::JSONWriter::encode(style.json(), options));
    const FontFace& face = style.font == FontRole::body ? brand.fonts.body : brand.fonts.title;
    hasher.update(face.family + " " + face.file.value_or("installed"));
    if (folder && face.file)
        hasher.updateFile(*folder / *face.file);
    return hasher.finishHex();
}

std::string BrandResources::videoAnnotationFingerprint() const {
    SHA256Hasher hasher;
    hasher.update(annotationFingerprint());
    hasher.update("motion " + brand.annotationMotion());
    return hasher.finishHex();
}

} // namespace GraphicsKit
