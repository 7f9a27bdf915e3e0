#pragma once
// Where the person's brand choice and folders are: which settings store holds the chosen
// brand, which brand that is, where the tutorials folder and the brand kits lie. Every
// process of the system makes one with app() and so reads the same choice. Nothing is
// kept: every answer is worked out from the store, the environment and the disk anew.
#include "PlatformKit/Defaults/Defaults.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GraphicsKit {

class BrandLibrary;
class BrandResources;

struct BrandSetting {
    std::shared_ptr<PlatformKit::Defaults> defaults;
    // Whether defaults is the application's own store; decides where the kits lie.
    bool isAppDomain = false;

    static constexpr std::string_view appIdentifier = "com.orvistrand.wendlorin";
    static constexpr std::string_view key = "brand";
    static constexpr std::string_view tutorialsFolderKey = "tutorialsFolder";

    // The process's standard store: the application's own, one object per process.
    static const std::shared_ptr<PlatformKit::Defaults>& standardDefaults();

    // The brand settings of this process: the store WENDLORIN_SETTINGS_SUITE names when it
    // is set, not empty and usable; else the application's store.
    static BrandSetting app(const std::optional<std::string>& bundleIdentifier);
    // Brand settings over a store the caller holds: the application's domain only for the
    // standard store of the application itself, with no settings suite in force.
    static BrandSetting forDefaults(std::shared_ptr<PlatformKit::Defaults> defaults,
                                    const std::optional<std::string>& bundleIdentifier);

    // The chosen brand id when it is a valid kit id; an invalid stored value reads as none
    // and stays in the store.
    std::optional<std::string> read() const;
    // Stores the id unchecked, or removes the choice.
    void write(const std::optional<std::string>& id) const;

    std::filesystem::path tutorialsFolder() const;
    // WENDLORIN_DEMO_FOLDER when it is an absolute path.
    static std::optional<std::filesystem::path> demoFolder();
    std::filesystem::path brandsFolder() const;

    // Moves kit folders from the old place, "Brands" in the tutorials folder, into the
    // destination (the brands folder when none is given); gives the names moved. Never
    // fails: a kit that cannot move, or whose name is taken, stays where it was.
    std::vector<std::string> moveBrandsOutOfTutorialsFolder(
        const std::optional<std::filesystem::path>& destination = std::nullopt) const;

    // The library on brandsFolder().
    BrandLibrary library() const;
    struct Chosen {
        std::shared_ptr<const BrandResources> resources;
        // The chosen id when its kit could not be loaded and the default kit stands in.
        std::optional<std::string> missing;
    };
    // The chosen brand loaded for drawing; the default kit when none is chosen or the
    // chosen one cannot be loaded. Throws only when the default kit cannot be loaded.
    Chosen chosen() const;
};

} // namespace GraphicsKit
