// The write side of the brand library: saving a kit folder through a hidden staging
// folder, rewriting brand.json, importing pictures and duplicating kits.
#include "GraphicsKit/Brand/BrandLibrary.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "GraphicsKit/Brand/BrandResources.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/Pictures/PNG.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "PlatformKit/System/UserFolders.h"
#include "PlatformKit/Text/ASCIICase.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace GraphicsKit {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t maximumKitFileBytes = 16 * 1024 * 1024;
constexpr std::uint64_t maximumLogoBytes = 64 * 1024 * 1024;

// Removes a folder on every way out of the scope; a failed removal is ignored.
class RemovedOnExit {
public:
    explicit RemovedOnExit(fs::path folder) : folder_(std::move(folder)) {}
    ~RemovedOnExit() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;

private:
    fs::path folder_;
};

bool itemExists(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

bool isInside(const fs::path& path, const fs::path& root) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const std::string prefix = root.string() + "/";
    return resolved.string().starts_with(prefix);
}

[[noreturn]] void outsidePath(const std::string& path) {
    throw BrandKitError({path + ": files must be relative paths inside the kit folder."});
}

// Copies a file, or a folder with its contents, from the kit folder root; anything that
// resolves outside root (a symbolic link leading out of the kit) is refused, so no file
// from elsewhere reaches the library.
void copyInsideKit(const fs::path& from, const fs::path& to, const fs::path& root, const std::string& label) {
    if (!isInside(from, root))
        outsidePath(label);
    if (!fs::is_directory(from)) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        return;
    }
    fs::create_directories(to);
    for (fs::recursive_directory_iterator walk(from), end; walk != end; ++walk) {
        const fs::path relative = walk->path().lexically_relative(from);
        if (!isInside(walk->path(), root))
            outsidePath(label + "/" + relative.generic_string());
        if (walk->is_directory())
            fs::create_directories(to / relative);
        else
            fs::copy_file(walk->path(), to / relative, fs::copy_options::overwrite_existing);
    }
}

// The artwork files a thumbnail template's layers name: each layer's file once, in layer
// order, leaving out the video picture's layer and the artwork a design paints.
std::vector<std::string> thumbnailArtwork(const fs::path& templateFile) {
    std::vector<std::string> out;
    try {
        const auto json = DodedaZid::JSONParser::parse(PlatformKit::readRegularFile(templateFile, maximumKitFileBytes));
        const auto* layers = json["layers"];
        if (!layers || !layers->arrayValue())
            return {};
        for (const auto& layer : *layers->arrayValue()) {
            const auto* file = layer["file"];
            const auto* role = layer["role"];
            if (!file || !file->isString())
                continue;
            if (role && role->isString() && *role->stringValue() == "frame")
                continue;
            const std::string& path = *file->stringValue();
            if (path.starts_with("design:") || std::find(out.begin(), out.end(), path) != out.end())
                continue;
            out.push_back(path);
        }
    } catch (const std::exception&) {
        return {};
    }
    return out;
}

bool endsWithSVG(const std::string& file) { return PlatformKit::asciiLowercased(file).ends_with(".svg"); }

std::string shortUUID() { return PlatformKit::UUID::random().text().substr(0, 8); }

} // namespace

const std::vector<std::string>& BrandLibrary::licenceFiles() {
    static const std::vector<std::string> names = {"OFL.txt", "LICENSE.txt", "LICENSE", "LICENCE.txt"};
    return names;
}

const std::vector<std::string>& BrandLibrary::imageExtensions() {
    static const std::vector<std::string> extensions = {"png", "jpg", "jpeg", "svg"};
    return extensions;
}

BrandLibrary::Entry BrandLibrary::save(const fs::path& source, const std::optional<std::string>& id,
                                       std::optional<bool> draft) const {
    std::string text;
    try {
        text = PlatformKit::readRegularFile(source / "brand.json", maximumKitFileBytes);
    } catch (const std::exception&) {
        throw BrandKitError({source.string() + " has no brand.json."});
    }
    BrandKit kit;
    try {
        kit = BrandKit::fromJSONText(text);
    } catch (const std::exception& error) {
        throw BrandKitError({"brand.json is not a valid brand kit: " + BrandKit::describe(error)});
    }
    if (id)
        kit.id = *id;
    if (draft) {
        if (*draft)
            kit.draft = true;
        else
            kit.draft.reset();
    }
    if (!isValidID(kit.id))
        throw BrandKitError({"id must be 1–64 lowercase letters, digits or dashes."});
    if (builtInKit(kit.id))
        throw BrandKitError({kit.id + " is a built-in brand's id; give the brand another id."});

    PlatformKit::createFolders(folder, 0755);
    const fs::path staging = folder / (std::string(stagingPrefix) + kit.id + "-" + shortUUID());
    fs::create_directory(staging);
    const RemovedOnExit cleanup(staging);

    std::vector<std::string> paths;
    const auto collect = [&paths](const std::string& path) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
    };
    for (const auto& path : kit.referencedFiles())
        collect(path);
    if (kit.thumbnail && kit.thumbnail->template_ && BrandKit::isSafeRelativePath(*kit.thumbnail->template_))
        for (const auto& path : thumbnailArtwork(source / *kit.thumbnail->template_))
            collect(path);
    for (const auto& path : kit.templateFiles(source))
        collect(path);

    std::error_code error;
    const fs::path root = fs::canonical(source, error);
    if (error)
        throw fs::filesystem_error("Could not read the kit folder", source, error);
    for (const auto& path : paths) {
        if (!BrandKit::isSafeRelativePath(path))
            outsidePath(path);
        if (!itemExists(source / path))
            throw BrandKitError({path + " is missing from " + source.string() + "."});
        PlatformKit::createFolders((staging / path).parent_path(), 0755);
        copyInsideKit(source / path, staging / path, root, path);
    }
    for (const auto& name : licenceFiles())
        if (std::find(paths.begin(), paths.end(), name) == paths.end() && itemExists(source / name))
            copyInsideKit(source / name, staging / name, root, name);

    for (auto* logo : {&kit.logo, &kit.logoOnLight}) {
        if (!*logo || !endsWithSVG((*logo)->file))
            continue;
        try {
            if (BrandKit::isPlaceholderLogo(PlatformKit::readRegularFile(staging / (*logo)->file, maximumLogoBytes)))
                (*logo)->placeholder = true;
            else
                (*logo)->placeholder.reset();
        } catch (const std::exception&) {
            (*logo)->placeholder.reset();
        }
    }
    std::vector<std::string> svgPaths;
    for (auto* logo : {&kit.logo, &kit.logoOnLight}) {
        if (!*logo || !endsWithSVG((*logo)->file))
            continue;
        const std::string svg = (*logo)->file;
        const auto rasterized = BrandResources::rasterizeSVG(staging / svg, BrandResources::DesignSize{(*logo)->width, (*logo)->height});
        // The PNG lies beside its SVG, at the top or in the same subfolder.
        const std::string png = fs::path(svg).replace_extension(".png").generic_string();
        PlatformKit::writeFileAtomically(staging / png, PlatformKit::encodePNG(*rasterized.image));
        (*logo)->file = png;
        svgPaths.push_back(svg);
    }
    const auto referenced = kit.referencedFiles();
    for (const auto& svg : svgPaths)
        if (std::find(referenced.begin(), referenced.end(), svg) == referenced.end())
            fs::remove(staging / svg, error);

    kit.validate(staging);
    BrandResources::load(kit, staging);
    PlatformKit::writeFileAtomically(staging / "brand.json", kit.canonicalJSON(true));

    const fs::path final = folder / kit.id;
    // Swapped with an existing kit (which then lies in the staging folder and goes with
    // it), else moved in; a kit that another save moved in meanwhile is swapped too.
    bool moved = false;
    if (!itemExists(final)) {
        try {
            PlatformKit::renameExclusively(staging, final);
            moved = true;
        } catch (const PlatformKit::SystemError& error) {
            if (error.error() != EEXIST)
                throw;
        }
    }
    if (!moved)
        PlatformKit::exchangePaths(staging, final);
    return entry(final);
}

void BrandLibrary::update(const BrandKit& kit) const {
    const auto found = entry(kit.id);
    if (!found || found->builtIn || !found->folder)
        throw BrandKitError({"Only brands in the library can be changed; " + kit.id + " is not one."});
    kit.validate(*found->folder);
    // Written through a temporary file and a rename: a crash leaves the old brand.json.
    kit.write(*found->folder);
}

std::string BrandLibrary::addImage(const fs::path& image, std::string_view id, std::string_view name, double width,
                                   double height) const {
    const auto found = entry(id);
    if (!found || found->builtIn || !found->folder)
        throw BrandKitError({"Only brands in the library can be changed; " + std::string(id) + " is not one."});
    std::string extension = image.extension().string();
    if (!extension.empty())
        extension = PlatformKit::asciiLowercased(extension.substr(1));
    const auto& accepted = imageExtensions();
    if (std::find(accepted.begin(), accepted.end(), extension) == accepted.end())
        throw BrandKitError({"Choose a PNG, JPEG or SVG image."});
    const fs::path kitFolder = *found->folder;
    const std::string copyName = std::string(name) + "." + extension;
    // The copy is checked in a hidden folder of the kit under its final name (so that a
    // failure names it as the kit will) and only then renamed over the old picture: a
    // failed import leaves the kit's working picture in place.
    const fs::path work = kitFolder / (".adding-" + shortUUID());
    fs::create_directory(work);
    const RemovedOnExit cleanup(work);
    fs::copy_file(image, work / copyName);
    if (extension == "svg") {
        const auto rasterized = BrandResources::rasterizeSVG(work / copyName, BrandResources::DesignSize{width, height});
        const std::string pngName = std::string(name) + ".png";
        PlatformKit::writeFileExclusively(work / pngName, PlatformKit::encodePNG(*rasterized.image));
        fs::rename(work / pngName, kitFolder / pngName);
        std::error_code ignored;
        fs::remove(kitFolder / copyName, ignored);
        return pngName;
    }
    BrandResources::loadImage(work / copyName);
    fs::rename(work / copyName, kitFolder / copyName);
    return copyName;
}

BrandLibrary::Entry BrandLibrary::duplicate(std::string_view id, std::string_view newID, std::string_view name) const {
    const auto found = entry(id);
    if (!found || !found->kit || !found->folder)
        throw BrandKitError({"There is no brand " + std::string(id) + "."});
    const fs::path temporary = PlatformKit::temporaryFolder() / ("brand-copy-" + PlatformKit::UUID::random().text());
    PlatformKit::createFolders(temporary, 0755);
    const RemovedOnExit cleanup(temporary);
    for (const auto& item : fs::directory_iterator(*found->folder)) {
        const auto itemName = item.path().filename();
        if (itemName.string().starts_with("."))
            continue;
        // Links are copied as links: the save then refuses one that leads out of the kit.
        fs::copy(item.path(), temporary / itemName, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    BrandKit kit = *found->kit;
    kit.id = std::string(newID);
    kit.name = std::string(name);
    kit.draft.reset();
    PlatformKit::writeFileAtomically(temporary / "brand.json", kit.canonicalJSON(true));
    return save(temporary);
}

} // namespace GraphicsKit
