#pragma once
// The folder of the person's own brand kits, one kit folder per kit named by its id, shown
// beside the built-in kits. Listing never fails: a kit that cannot be used is an entry with
// the reason. Saving goes through a hidden staging folder, so a failed save never leaves a
// half-written kit. Nothing is cached: every operation reads the disk afresh.
#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Brand/BrandSetting.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

class BrandResources;

class BrandLibrary {
public:
    // One kit as the library shows it: usable (a kit, no problem), broken (a problem, no
    // kit) or built in.
    struct Entry {
        std::string id;
        std::string name;
        std::optional<BrandKit> kit;
        std::optional<std::filesystem::path> folder;
        bool builtIn = false;
        std::optional<std::string> problem;

        bool isDraft() const { return kit && kit->isDraft(); }
        bool operator==(const Entry&) const = default;
    };

    static constexpr std::string_view folderName = "Brands";
    static constexpr std::string_view stagingPrefix = ".saving-";

    explicit BrandLibrary(std::filesystem::path folder) : folder(std::move(folder)) {}
    // The library of the application's own settings.
    static BrandLibrary app();

    std::filesystem::path folder;

    // Built-in kits first, then the user kits: finished before drafts, each group in the
    // order of a file browser by name.
    std::vector<Entry> entries() const;
    // The entry of a kit folder; its problems become the entry's problem.
    static Entry entry(const std::filesystem::path& kitFolder);
    // The built-in kit of that id, else the user kit folder of that id (maybe broken).
    std::optional<Entry> entry(std::string_view id) const;
    std::optional<Entry> entry(const std::string& id) const { return entry(std::string_view(id)); }
    std::optional<Entry> entry(const char* id) const { return entry(std::string_view(id)); }
    static bool isValidID(std::string_view id) { return BrandKit::isKitID(id); }
    // The built-in kit of that id, listed kits first, then unlisted ones; null for none.
    static const BrandKit* builtInKit(std::string_view id);
    // The kit loaded for drawing. Throws BrandKitError for an id without a usable kit.
    std::shared_ptr<const BrandResources> resources(std::string_view id) const;
    // Moves a user kit's folder to the Trash; gives its place there.
    std::optional<std::filesystem::path> remove(std::string_view id) const;
    // A valid id from a display name that no kit uses yet.
    std::string newID(std::string_view name) const;

    // Puts a copy of a kit folder into the library under the kit's id (or the given one):
    // the kit's files, thumbnail artwork, template packages and licence files, SVG logos
    // as PNG. The kit's old folder is replaced in one step once the copy is checked.
    Entry save(const std::filesystem::path& source, const std::optional<std::string>& id = std::nullopt,
               std::optional<bool> draft = std::nullopt) const;
    // Rewrites a user kit's brand.json after checking the kit against its folder.
    void update(const BrandKit& kit) const;
    // Copies a picture into a user kit's folder as <name>.<extension> (an SVG as
    // <name>.png, rasterised at width × height); gives the stored file name. The kit's
    // brand.json is not changed.
    std::string addImage(const std::filesystem::path& image, std::string_view id, std::string_view name,
                         double width, double height) const;
    // A copy of a kit (built-in ones too) under a new id and name, saved as a user kit.
    Entry duplicate(std::string_view id, std::string_view newID, std::string_view name) const;

    // The files a save carries along although no field names them.
    static const std::vector<std::string>& licenceFiles();
    // The picture extensions an import takes, lower-cased.
    static const std::vector<std::string>& imageExtensions();
};

} // namespace GraphicsKit
