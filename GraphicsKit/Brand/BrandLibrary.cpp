#include "GraphicsKit/Brand/BrandLibrary.h"

#include "GraphicsKit/Brand/BrandResources.h"
#include "PlatformKit/Files/Trash.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/LocaleCollation.h"

#include <algorithm>
#include <system_error>

namespace GraphicsKit {

namespace {

BrandLibrary::Entry builtInEntry(const BrandKit& kit) {
    BrandLibrary::Entry entry;
    entry.id = kit.id;
    entry.name = kit.name;
    entry.kit = kit;
    entry.folder = BrandKit::builtInFolder(kit.id);
    entry.builtIn = true;
    return entry;
}

bool holdsKit(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder, error) &&
           std::filesystem::exists(folder / "brand.json", error);
}

} // namespace

const BrandKit* BrandLibrary::builtInKit(std::string_view id) {
    for (const auto* list : {&BrandKit::builtIn(), &BrandKit::unlisted()})
        for (const auto& kit : *list)
            if (kit.id == id)
                return &kit;
    return nullptr;
}

BrandLibrary BrandLibrary::app() {
    // The running program is not a bundle with an identifier of its own.
    return BrandSetting::app(std::nullopt).library();
}

BrandLibrary BrandSetting::library() const { return BrandLibrary(brandsFolder()); }

BrandSetting::Chosen BrandSetting::chosen() const {
    const auto id = read();
    if (!id)
        return {BrandResources::bramel(), std::nullopt};
    try {
        return {library().resources(*id), std::nullopt};
    } catch (const std::exception&) {
        // A chosen kit that is gone or broken is shown as missing, not as a failure.
        return {BrandResources::bramel(), id};
    }
}

std::vector<BrandLibrary::Entry> BrandLibrary::entries() const {
    std::vector<Entry> out;
    for (const auto& kit : BrandKit::builtIn())
        out.push_back(builtInEntry(kit));
    std::vector<Entry> user;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (name.starts_with(".") || !holdsKit(it->path()))
            continue;
        user.push_back(entry(it->path()));
    }
    std::stable_sort(user.begin(), user.end(), [](const Entry& a, const Entry& b) {
        if (a.isDraft() != b.isDraft())
            return !a.isDraft();
        return PlatformKit::compareLikeFileBrowser(a.name, b.name) < 0;
    });
    out.insert(out.end(), std::make_move_iterator(user.begin()), std::make_move_iterator(user.end()));
    return out;
}

BrandLibrary::Entry BrandLibrary::entry(const std::filesystem::path& kitFolder) {
    std::string folderName = kitFolder.filename().string();
    if (folderName.empty())
        folderName = kitFolder.parent_path().filename().string();
    Entry out;
    out.id = folderName;
    out.name = folderName;
    out.folder = kitFolder;
    BrandKit kit;
    try {
        kit = BrandKit::load(kitFolder);
    } catch (const std::exception& error) {
        out.problem = describeKitError(error);
        return out;
    }
    out.name = kit.name;
    if (builtInKit(kit.id)) {
        out.problem = kit.id + " is a built-in brand's id; give this brand another id.";
        return out;
    }
    if (kit.id != folderName) {
        out.problem = "The folder is named " + folderName + " but the brand's id is " + kit.id + "; they must be the same.";
        return out;
    }
    out.id = kit.id;
    out.kit = std::move(kit);
    return out;
}

std::optional<BrandLibrary::Entry> BrandLibrary::entry(std::string_view id) const {
    if (const auto* kit = builtInKit(id))
        return builtInEntry(*kit);
    if (!isValidID(id))
        return std::nullopt;
    const auto kitFolder = folder / std::string(id);
    if (!holdsKit(kitFolder))
        return std::nullopt;
    return entry(kitFolder);
}

std::shared_ptr<const BrandResources> BrandLibrary::resources(std::string_view id) const {
    const auto found = entry(id);
    if (!found)
        throw BrandKitError({"There is no brand " + std::string(id) + " in " + folder.string() + "."});
    if (!found->kit || !found->folder)
        throw BrandKitError({found->problem.value_or("The brand " + std::string(id) + " is not valid.")});
    return BrandResources::load(*found->kit, found->folder);
}

std::optional<std::filesystem::path> BrandLibrary::remove(std::string_view id) const {
    const auto found = entry(id);
    if (!found || found->builtIn || !found->folder)
        throw BrandKitError({"Only brands in the library can be removed; " + std::string(id) + " is not one."});
    return PlatformKit::moveToTrash(*found->folder);
}

std::string BrandLibrary::newID(std::string_view name) const {
    const std::string lower = PlatformKit::lowercased(name);
    // Every byte of a scalar above 127 is a UTF-8 lead or continuation byte; one scalar
    // becomes one dash.
    std::string mapped;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(lower[i]);
        if (c < 0x80) {
            mapped += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? static_cast<char>(c) : '-';
        } else if ((c & 0xC0) != 0x80) {
            mapped += '-';
        }
    }
    std::string base;
    std::size_t start = 0;
    while (start <= mapped.size()) {
        const auto end = std::min(mapped.find('-', start), mapped.size());
        if (end > start) {
            if (!base.empty())
                base += '-';
            base += mapped.substr(start, end - start);
        }
        start = end + 1;
    }
    if (base.empty())
        base = "brand";
    base = base.substr(0, 56);
    if (!entry(base))
        return base;
    for (long long n = 2;; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!entry(candidate))
            return candidate;
    }
}

} // namespace GraphicsKit
