#include "GraphicsKit/Brand/BrandSetting.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using GraphicsKit::BrandSetting;
using WendlorinTests::ScopedEnvironment;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// A private home, configuration and data folder for each test; no suite, no demo folder.
struct SettingsPlaces {
    TemporaryFolder root;
    ScopedEnvironment home{"HOME", (root / "home").string()};
    ScopedEnvironment config{"XDG_CONFIG_HOME", (root / "config").string()};
    ScopedEnvironment data{"XDG_DATA_HOME", (root / "data").string()};
    ScopedEnvironment suite{"WENDLORIN_SETTINGS_SUITE", std::nullopt};
    ScopedEnvironment demo{"WENDLORIN_DEMO_FOLDER", std::nullopt};
};

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

} // namespace

TEST(BrandSetting, ChoosesTheStoreAsTheApplicationDoes) {
    SettingsPlaces places;
    {
        ScopedEnvironment empty("WENDLORIN_SETTINGS_SUITE", "");
        const auto fromApp = BrandSetting::app(std::string(BrandSetting::appIdentifier));
        EXPECT_EQ(fromApp.defaults, BrandSetting::standardDefaults());
        EXPECT_TRUE(fromApp.isAppDomain);
        for (const auto& other : {std::optional<std::string>("com.example.tool"), std::optional<std::string>()}) {
            const auto setting = BrandSetting::app(other);
            EXPECT_NE(setting.defaults, BrandSetting::standardDefaults());
            EXPECT_EQ(setting.defaults->suite(), "com.orvistrand.wendlorin");
            EXPECT_TRUE(setting.isAppDomain);
        }
        EXPECT_EQ(fromApp.brandsFolder(), places.root / "data" / "wendlorin" / "Brands");
    }
    ScopedEnvironment suite("WENDLORIN_SETTINGS_SUITE", "wendlorin-test-suite");
    const auto setting = BrandSetting::app(std::string(BrandSetting::appIdentifier));
    EXPECT_EQ(setting.defaults->suite(), "wendlorin-test-suite");
    EXPECT_FALSE(setting.isAppDomain);
    EXPECT_EQ(setting.brandsFolder(), places.root / "home" / "Documents" / "Wendlorin" / "Brands");
    // Old place and destination are the same folder: nothing is touched.
    touch(setting.tutorialsFolder() / "Brands" / "acme" / "brand.json");
    EXPECT_TRUE(setting.moveBrandsOutOfTutorialsFolder().empty());
    EXPECT_TRUE(setting.moveBrandsOutOfTutorialsFolder(setting.tutorialsFolder() / "x" / ".." / "Brands/").empty());
    EXPECT_TRUE(fs::exists(setting.tutorialsFolder() / "Brands" / "acme" / "brand.json"));
    // A name that could leave the settings folder is refused: the application's store.
    ScopedEnvironment unusable("WENDLORIN_SETTINGS_SUITE", "../elsewhere");
    EXPECT_TRUE(BrandSetting::app(std::nullopt).isAppDomain);
}

TEST(BrandSetting, ApplicationDomainOnlyForTheStandardStoreOfTheApplication) {
    SettingsPlaces places;
    const std::string app(BrandSetting::appIdentifier);
    auto fresh = std::make_shared<PlatformKit::Defaults>(*PlatformKit::Defaults::named(app));
    EXPECT_FALSE(BrandSetting::forDefaults(fresh, app).isAppDomain);
    EXPECT_FALSE(BrandSetting::forDefaults(BrandSetting::standardDefaults(), "com.example.tool").isAppDomain);
    EXPECT_TRUE(BrandSetting::forDefaults(BrandSetting::standardDefaults(), app).isAppDomain);
    ScopedEnvironment suite("WENDLORIN_SETTINGS_SUITE", "wendlorin-test-suite");
    EXPECT_FALSE(BrandSetting::forDefaults(BrandSetting::standardDefaults(), app).isAppDomain);
}

TEST(BrandSetting, ReadsOnlyValidIDsAndWritesUnchecked) {
    SettingsPlaces places;
    const auto setting = BrandSetting::app(std::nullopt);
    // Another process's view of the same store sees every write.
    const auto other = BrandSetting::app(std::string(BrandSetting::appIdentifier));
    struct Case {
        std::string stored;
        std::optional<std::string> read;
    };
    const std::vector<Case> cases = {
        {"bramel", "bramel"},
        {std::string(64, 'a'), std::string(64, 'a')},
        {std::string(65, 'a'), std::nullopt},
        {"Bramel", std::nullopt},
        {"-bramel", std::nullopt},
        {"", std::nullopt},
        {"my brand", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        setting.write(c.stored);
        EXPECT_EQ(other.read(), c.read);
        // An invalid value stays in the store as written.
        EXPECT_EQ(*other.defaults->value("brand")->stringValue(), c.stored);
    }
    setting.defaults->set("brand", DodedaZid::JSONValue(12));
    EXPECT_EQ(setting.read(), std::nullopt);
    setting.write(std::nullopt);
    EXPECT_FALSE(other.defaults->value("brand").has_value());
}

TEST(BrandSetting, FoldersFromSettingsAndEnvironment) {
    SettingsPlaces places;
    const auto setting = BrandSetting::app(std::nullopt);
    const fs::path home = places.root / "home";
    EXPECT_EQ(setting.tutorialsFolder(), home / "Documents" / "Wendlorin");
    setting.defaults->set("tutorialsFolder", DodedaZid::JSONValue("relative/Tutorials"));
    EXPECT_EQ(setting.tutorialsFolder(), home / "Documents" / "Wendlorin");
    {
        ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", "relative/demo");
        EXPECT_EQ(BrandSetting::demoFolder(), std::nullopt);
        EXPECT_EQ(setting.tutorialsFolder(), home / "Documents" / "Wendlorin");
        EXPECT_EQ(setting.brandsFolder(), places.root / "data" / "wendlorin" / "Brands");
    }
    {
        ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", (places.root / "demo").string());
        EXPECT_EQ(setting.tutorialsFolder(), places.root / "demo" / "Wendlorins");
        EXPECT_EQ(setting.brandsFolder(), places.root / "demo" / "Support" / "Brands");
    }
    setting.defaults->set("tutorialsFolder", DodedaZid::JSONValue("/srv/tutorials"));
    EXPECT_EQ(setting.tutorialsFolder(), fs::path("/srv/tutorials"));
}

TEST(BrandSetting, MovesKitsOutOfTheTutorialsFolder) {
    SettingsPlaces places;
    const auto setting = BrandSetting::app(std::nullopt);
    const fs::path old = setting.tutorialsFolder() / "Brands";
    const fs::path destination = setting.brandsFolder();
    touch(old / "acme" / "brand.json");
    touch(old / "taken" / "brand.json");
    touch(old / ".DS_Store");
    touch(destination / "taken" / "brand.json");
    EXPECT_EQ(setting.moveBrandsOutOfTutorialsFolder(), std::vector<std::string>{"acme"});
    EXPECT_TRUE(fs::exists(destination / "acme" / "brand.json"));
    EXPECT_TRUE(fs::exists(old / "taken" / "brand.json"));
    EXPECT_TRUE(fs::exists(old / ".DS_Store"));

    fs::remove_all(old / "taken");
    touch(old / "zed" / "brand.json");
    const fs::path elsewhere = places.root / "elsewhere";
    EXPECT_EQ(setting.moveBrandsOutOfTutorialsFolder(elsewhere), std::vector<std::string>{"zed"});
    EXPECT_TRUE(fs::exists(elsewhere / "zed" / "brand.json"));
    // Nothing but a hidden file was left: the old folder is gone with it.
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(setting.moveBrandsOutOfTutorialsFolder().empty());
}
