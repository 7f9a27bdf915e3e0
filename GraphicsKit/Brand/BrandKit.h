#pragma once
// The brand kit: the whole look of a tutorial video and its published pages in one
// value, stored as brand.json in a kit folder beside the files it names. Reading checks
// only kinds and stops at the first fault; validate() applies every rule and reports all
// problems together; load() does both for a folder. The shipped kits and their
// catalogues are static members.
#include "GraphicsKit/Brand/AnnotationStyle.h"
#include "GraphicsKit/Brand/BrandKitError.h"
#include "GraphicsKit/Brand/BrandKitSections.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace GraphicsKit {

class TemplatePackage;

struct BrandKit {
    using Colors = BrandColors;
    using Fonts = BrandFonts;
    using Logo = BrandLogo;
    using Artwork = BrandArtwork;
    using Design = BrandDesign;
    using Canvas = BrandCanvas;
    using Corners = BrandCorners;
    using Cursor = BrandCursor;

    std::string format = std::string(formatName);
    std::int64_t version = currentVersion;
    std::string id;
    std::string name;
    Colors colors;
    Fonts fonts;
    std::optional<Logo> logo;
    std::optional<Artwork> artwork;
    Corners corners;
    DefaultTransition transition;
    std::optional<Logo> logoOnLight;
    std::optional<std::string> icon;
    std::optional<std::string> source;
    std::optional<bool> draft;
    std::optional<ThumbnailStyle> thumbnail;
    std::optional<Design> design;
    std::optional<Canvas> canvas;
    std::optional<Cursor> cursor;
    std::optional<KeyPresses> keyPresses;
    std::optional<LowerThirdStyle> lowerThird;
    std::optional<std::map<std::string, std::string>> templates;  // template id → package folder
    std::optional<AnnotationStyle> annotations;

    static constexpr std::string_view formatName = "bramel-brand-kit";
    static constexpr std::int64_t currentVersion = 1;
    static constexpr std::size_t maxTemplates = 24;

    BrandKit() = default;
    // Every section given; format and version become the current ones, icon and
    // keyPresses stay unset.
    BrandKit(std::string id, std::string name, Colors colors, Fonts fonts, std::optional<Logo> logo,
             std::optional<Artwork> artwork, Corners corners, DefaultTransition transition,
             std::optional<Logo> logoOnLight, std::optional<std::string> source, std::optional<bool> draft,
             std::optional<ThumbnailStyle> thumbnail, std::optional<Design> design, std::optional<Canvas> canvas,
             std::optional<Cursor> cursor, std::optional<LowerThirdStyle> lowerThird,
             std::optional<std::map<std::string, std::string>> templates,
             std::optional<AnnotationStyle> annotations);

    // Reading brand.json text; throws KitReadingFault at the first fault.
    static BrandKit fromJSONText(std::string_view text);
    static BrandKit read(const JSONValue& document);

    // The kit as one JSON object: required fields always, optional ones only when set.
    JSONValue json() const;
    // The canonical bytes: keys sorted at every depth, " : " when pretty, "/" raw, raw
    // UTF-8, whole numbers bare, no final line feed. Throws DodedaZid::StudioError for a
    // number that is not finite.
    std::string canonicalJSON(bool pretty) const;
    // Creates the folder when needed and replaces its brand.json atomically.
    void write(const std::filesystem::path& folder) const;

    std::vector<std::string> referencedFiles() const;
    std::vector<std::string> templateFolders() const;
    std::vector<std::string> templateFiles(const std::filesystem::path& folder) const;
    std::string thumbnailHeading() const;
    std::optional<Design> thumbnailDesign() const;
    Colors lowerThirdColors() const;
    bool isDraft() const { return draft.value_or(false); }
    // The section's motion, else "draw".
    std::string annotationMotion() const;

    // Loading and validation.
    static BrandKit load(const std::filesystem::path& folder);
    void validate(const std::optional<std::filesystem::path>& folder) const;
    std::vector<std::string> problems(const std::optional<std::filesystem::path>& folder) const;
    std::vector<std::string> templateProblems(const std::optional<std::filesystem::path>& folder) const;
    static std::vector<std::string> roleProblems(const std::string& id, const TemplatePackage& package);
    static std::optional<std::string> iconProblem(const std::filesystem::path& file);
    // Not empty, not starting with "/" or "~", no backslash or NUL, and no piece between
    // slashes that is empty, "." or "..".
    static bool isSafeRelativePath(std::string_view path);
    // The form of kit ids and template names: ^[a-z0-9][a-z0-9-]{0,63}$.
    static bool isKitID(std::string_view text);
    std::vector<std::string> warnings() const;
    static const std::vector<std::string>& transitionTypes();

    // Reading faults.
    static std::string describe(const std::exception& error) { return describeKitError(error); }
    static std::string path(const KeyPath& keys) { return keyPathText(keys); }

    // The shipped kits.
    static const BrandKit& bramel();
    static const BrandKit& fernhaleStudio();
    static const BrandKit& editorial();
    static const BrandKit& signal();
    static const BrandKit& nocturne();
    static const BrandKit& bloom();
    static const BrandKit& aurora();
    static const BrandKit& brutal();
    static const BrandKit& swiss();
    static const BrandKit& terminal();
    static const BrandKit& blueprint();
    static const BrandKit& riso();
    static const BrandKit& noir();
    static const BrandKit& synthwave();
    static const BrandKit& clarity();
    static const BrandKit& chalk();
    static const BrandKit& fernhale();

    static const std::vector<BrandKit>& publicThemes();
    static const std::vector<BrandKit>& builtIn();
    static const std::vector<BrandKit>& unlisted();
    static const std::vector<BrandKit>& bundled();
    static const std::set<std::string>& privateReferenceIDs();
    static const std::set<std::string>& exampleIDs();
    static constexpr std::string_view defaultID = "bramel";
    static const std::vector<std::string>& thumbnailLayouts();
    static std::vector<std::string> allThumbnailLayouts();
    static std::optional<std::filesystem::path> builtInFolder(std::string_view id);
    static std::filesystem::path fernhaleFolder();
    static bool isPlaceholderLogo(std::string_view bytes);

    bool isPrivateReference() const { return privateReferenceIDs().contains(id); }
    bool isExample() const { return exampleIDs().contains(id); }
    bool hasPlaceholderLogo() const;
    BrandKit withoutPlaceholderLogos() const;

    bool operator==(const BrandKit& other) const { return sameKitJSON(json(), other.json()); }
    std::size_t hash() const { return kitJSONHash(json()); }
};

} // namespace GraphicsKit
