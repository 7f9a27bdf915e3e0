#pragma once
// Kit folders on disk for the brand library tests, and a snapshot of a folder tree to
// show that a failed operation changed nothing.
#include "GraphicsKit/Brand/BrandKit.h"
#include "PlatformKit/Pictures/PNG.h"
#include "tests/GraphicsKit/Brand/KitFixtures.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace WendlorinTests {

inline void writeFileText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string pngBytes(int width, int height, std::uint8_t red = 200) {
    PlatformKit::PixelPicture picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = picture.row(y) + x * 4;
            p[0] = 10, p[1] = 20, p[2] = red, p[3] = 255;
        }
    return PlatformKit::encodePNG(picture);
}

inline std::string svgText(int width, int height) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"><circle cx=\"10\" cy=\"10\" r=\"8\" fill=\"#0a7\"/></svg>";
}

// A kit folder holding brand.json for the minimal kit with the id, the name and any
// changes to its JSON.
inline void writeKitFolder(const std::filesystem::path& folder, const std::string& id, const std::string& name,
                           const std::function<void(DodedaZid::JSONValue&)>& change = {}) {
    auto document = minimalKitJSON();
    setAt(document, "id", id);
    setAt(document, "name", name);
    if (change)
        change(document);
    DodedaZid::JSONWriter::EncoderOptions options;
    writeFileText(folder / "brand.json", DodedaZid::JSONWriter::encode(document, options));
}

// The text of what body throws, or "(no error)".
inline std::string messageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

// Every entry below a folder: files by their bytes, folders and links marked as such.
inline std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    std::error_code error;
    if (!std::filesystem::exists(root, error))
        return out;
    for (std::filesystem::recursive_directory_iterator walk(root), end; walk != end; ++walk) {
        const auto relative = walk->path().lexically_relative(root).generic_string();
        if (walk->is_symlink())
            out[relative] = "link " + std::filesystem::read_symlink(walk->path()).string();
        else if (walk->is_directory())
            out[relative] = "folder";
        else
            out[relative] = fileText(walk->path());
    }
    return out;
}

} // namespace WendlorinTests
