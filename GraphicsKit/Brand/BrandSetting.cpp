#include "GraphicsKit/Brand/BrandSetting.h"

#include "GraphicsKit/Brand/BrandKit.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/UserFolders.h"

#include <cstdlib>
#include <system_error>

namespace GraphicsKit {

namespace {

// WENDLORIN_SETTINGS_SUITE when it is set and not empty, read at every call.
std::optional<std::string> settingsSuite() {
    const char* value = std::getenv(PlatformKit::Defaults::suiteVariable);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::shared_ptr<PlatformKit::Defaults> openSuite(std::string_view name) {
    auto store = PlatformKit::Defaults::named(name);
    if (!store)
        return nullptr;
    return std::make_shared<PlatformKit::Defaults>(std::move(*store));
}

// The path without "." and ".." steps and without a final "/".
std::string standardized(const std::filesystem::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isHidden(const std::filesystem::path& name) { return name.string().starts_with("."); }

} // namespace

const std::shared_ptr<PlatformKit::Defaults>& BrandSetting::standardDefaults() {
    static const auto standard = openSuite(PlatformKit::Defaults::applicationSuite);
    return standard;
}

BrandSetting BrandSetting::app(const std::optional<std::string>& bundleIdentifier) {
    if (const auto suite = settingsSuite())
        if (auto store = openSuite(*suite))
            return {std::move(store), false};
    if (bundleIdentifier == appIdentifier)
        return {standardDefaults(), true};
    if (auto store = openSuite(appIdentifier))
        return {std::move(store), true};
    return {standardDefaults(), true};
}

BrandSetting BrandSetting::forDefaults(std::shared_ptr<PlatformKit::Defaults> defaults,
                                       const std::optional<std::string>& bundleIdentifier) {
    const bool appDomain =
        !settingsSuite() && defaults == standardDefaults() && bundleIdentifier == appIdentifier;
    return {std::move(defaults), appDomain};
}

std::optional<std::string> BrandSetting::read() const {
    const auto value = defaults->value(key);
    if (!value || !value->isString() || !BrandKit::isKitID(*value->stringValue()))
        return std::nullopt;
    return *value->stringValue();
}

void BrandSetting::write(const std::optional<std::string>& id) const {
    if (id)
        defaults->set(std::string(key), DodedaZid::JSONValue(*id));
    else
        defaults->remove(key);
}

std::optional<std::filesystem::path> BrandSetting::demoFolder() { return PlatformKit::demoFolder(); }

std::filesystem::path BrandSetting::tutorialsFolder() const {
    const auto stored = defaults->value(tutorialsFolderKey);
    if (stored && stored->isString() && stored->stringValue()->starts_with("/"))
        return std::filesystem::path(*stored->stringValue());
    if (const auto demo = demoFolder())
        return *demo / "Wendlorins";
    return PlatformKit::homeFolder() / "Documents" / "Wendlorin";
}

std::filesystem::path BrandSetting::brandsFolder() const {
    if (const auto demo = demoFolder())
        return *demo / "Support" / "Brands";
    if (isAppDomain)
        return PlatformKit::dataHomeFolder() / "wendlorin" / "Brands";
    return tutorialsFolder() / "Brands";
}

std::vector<std::string> BrandSetting::moveBrandsOutOfTutorialsFolder(
    const std::optional<std::filesystem::path>& destination) const {
    namespace fs = std::filesystem;
    const fs::path old = tutorialsFolder() / "Brands";
    const fs::path target = destination.value_or(brandsFolder());
    if (standardized(old) == standardized(target))
        return {};
    std::error_code error;
    std::vector<fs::path> names;
    for (fs::directory_iterator it(old, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename());
    if (error)
        return {};
    fs::create_directories(target, error);
    std::vector<std::string> moved;
    for (const auto& name : names) {
        if (isHidden(name) || fs::symlink_status(target / name, error).type() != fs::file_type::not_found)
            continue;
        try {
            // Never over an existing item, even one that appeared since the check.
            PlatformKit::renameExclusively(old / name, target / name);
            moved.push_back(name.string());
        } catch (const std::exception&) {
        }
    }
    bool onlyHidden = true;
    fs::directory_iterator again(old, error);
    if (error)
        return moved;
    for (fs::directory_iterator end; again != end; again.increment(error)) {
        if (error || !isHidden(again->path().filename())) {
            onlyHidden = false;
            break;
        }
    }
    if (onlyHidden && !error)
        fs::remove_all(old, error);
    return moved;
}

} // namespace GraphicsKit
