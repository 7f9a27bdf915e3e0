#include "GraphicsKit/Brand/BrandLibrary.h"
#include "GraphicsKit/Brand/BrandResources.h"

#include "tests/GraphicsKit/Brand/BrandLibraryFixtures.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using GraphicsKit::BrandKitError;
using GraphicsKit::BrandLibrary;
using GraphicsKit::BrandSetting;
using namespace WendlorinTests;
using testing::ElementsAre;
using testing::StartsWith;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> userIDs(const std::vector<BrandLibrary::Entry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries)
        if (!entry.builtIn)
            out.push_back(entry.id);
    return out;
}

} // namespace

TEST(BrandLibrary, ListsBuiltInKitsFirstThenUserKitsInBrowserOrder) {
    TemporaryFolder root;
    const BrandLibrary missing(root / "missing");
    const auto builtIn = missing.entries();
    ASSERT_EQ(builtIn.size(), GraphicsKit::BrandKit::builtIn().size());
    EXPECT_EQ(builtIn.front().id, "fernhale-studio");
    EXPECT_TRUE(builtIn.front().builtIn);
    EXPECT_EQ(builtIn.front().folder, GraphicsKit::BrandKit::builtInFolder("fernhale-studio"));

    const BrandLibrary library(root / "Brands");
    writeKitFolder(library.folder / "zed", "zed", "Zed");
    writeKitFolder(library.folder / "alpha-draft", "alpha-draft", "Alpha",
                   [](DodedaZid::JSONValue& kit) { setAt(kit, "draft", true); });
    writeKitFolder(library.folder / "brand-10", "brand-10", "Brand 10");
    writeKitFolder(library.folder / "alpha", "alpha", "alpha");
    writeKitFolder(library.folder / "brand-2", "brand-2", "Brand 2");
    // Never listed: a staging folder, a hidden folder, a folder without brand.json, a file.
    writeKitFolder(library.folder / ".saving-zed-1234ABCD", "zed", "Zed");
    writeKitFolder(library.folder / ".hidden", "hidden", "Hidden");
    fs::create_directories(library.folder / "empty");
    writeFileText(library.folder / "notes.txt", "x");
    const auto entries = library.entries();
    EXPECT_THAT(userIDs(entries), ElementsAre("alpha", "brand-2", "brand-10", "zed", "alpha-draft"));
    EXPECT_TRUE(entries.back().isDraft());
    EXPECT_EQ(entries.size(), builtIn.size() + 5);
}

TEST(BrandLibrary, BrokenKitsAreEntriesWithTheirProblem) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    writeKitFolder(library.folder / "acme", "acme2", "Acme");
    writeKitFolder(library.folder / "bramel", "bramel", "My Bramel");
    writeFileText(library.folder / "junk" / "brand.json", "not json");
    writeKitFolder(library.folder / "-acme", "acme", "Dash");

    const auto acme = library.entry("acme");
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->id, "acme");
    EXPECT_EQ(acme->name, "Acme");
    EXPECT_FALSE(acme->kit);
    EXPECT_FALSE(acme->builtIn);
    EXPECT_EQ(acme->folder, library.folder / "acme");
    EXPECT_EQ(acme->problem, "The folder is named acme but the brand's id is acme2; they must be the same.");
    EXPECT_EQ(messageOf([&] { library.resources("acme"); }), *acme->problem);
    EXPECT_FALSE(library.entry("acme2"));

    const auto entries = library.entries();
    const auto userBramel = std::find_if(entries.begin(), entries.end(),
                                         [](const auto& e) { return e.id == "bramel" && !e.builtIn; });
    ASSERT_NE(userBramel, entries.end());
    EXPECT_EQ(userBramel->name, "My Bramel");
    EXPECT_EQ(userBramel->problem, "bramel is a built-in brand's id; give this brand another id.");
    EXPECT_TRUE(library.entry("bramel")->builtIn);
    EXPECT_TRUE(library.entry("fernhale")->builtIn);  // unlisted, still found

    const auto junk = library.entry("junk");
    ASSERT_TRUE(junk);
    EXPECT_EQ(junk->name, "junk");
    EXPECT_THAT(*junk->problem, StartsWith("brand.json is not a valid brand kit: "));
    // Ids that break the rule find nothing, even with a folder of that name.
    EXPECT_FALSE(library.entry("-acme"));
    EXPECT_FALSE(library.entry("Acme"));
    EXPECT_EQ(userIDs(entries).size(), 4u);  // "-acme" is listed, broken
}

TEST(BrandLibrary, IDRuleAndLoading) {
    for (const auto& [id, valid] : std::vector<std::pair<std::string, bool>>{
             {"a", true}, {"a--b-", true}, {std::string(64, 'x'), true}, {"", false}, {std::string(65, 'x'), false},
             {"-a", false}, {"A", false}, {"a b", false}, {"café", false}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(BrandLibrary::isValidID(id), valid);
    }
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const auto bramel = library.resources("bramel");
    EXPECT_EQ(bramel->folder, GraphicsKit::BrandKit::builtInFolder("bramel"));
    EXPECT_EQ(bramel->brand.id, "bramel");
    EXPECT_EQ(messageOf([&] { library.resources("nope"); }),
              "There is no brand nope in " + library.folder.string() + ".");
    writeKitFolder(library.folder / "harbor", "harbor", "Harbor");
    EXPECT_EQ(library.resources("harbor")->brand.name, "Harbor");
}

TEST(BrandLibrary, NewIDsFromNames) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    writeKitFolder(library.folder / "acme", "acme", "Acme");
    writeKitFolder(library.folder / "acme-2", "acme-2", "Acme 2");
    writeFileText(library.folder / "taken" / "brand.json", "broken");
    fs::create_directories(library.folder / "free");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Café Crème", "caf-cr-me"},
        {"  Acme, Inc.  ", "acme-inc"},
        {"?!…", "brand"},
        {"", "brand"},
        {"Acme", "acme-3"},
        {std::string(100, 'q'), std::string(56, 'q')},
        {"bramel", "bramel-2"},
        {"Taken", "taken-2"},
        {"Free", "free"},
        {std::string(55, 'w') + " x", std::string(55, 'w') + "-"},
    };
    for (const auto& [name, id] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(library.newID(name), id);
    }
}

TEST(BrandLibrary, ChosenBrandFallsBackToBramel) {
    TemporaryFolder root;
    ScopedEnvironment config("XDG_CONFIG_HOME", (root / "config").string());
    ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", root.path().string());
    ScopedEnvironment suite("WENDLORIN_SETTINGS_SUITE", std::nullopt);
    const auto setting = BrandSetting::app(std::nullopt);
    EXPECT_EQ(setting.library().folder, root / "Support" / "Brands");
    auto chosen = setting.chosen();
    EXPECT_EQ(chosen.resources->brand.id, "bramel");
    EXPECT_EQ(chosen.missing, std::nullopt);
    setting.write("gone");
    chosen = setting.chosen();
    EXPECT_EQ(chosen.resources->brand.id, "bramel");
    EXPECT_EQ(chosen.missing, "gone");
    writeKitFolder(setting.library().folder / "gone", "gone", "Back again");
    chosen = setting.chosen();
    EXPECT_EQ(chosen.resources->brand.name, "Back again");
    EXPECT_EQ(chosen.missing, std::nullopt);
}

TEST(BrandLibrary, RemovingMovesTheKitToTheTrash) {
    TemporaryFolder root;
    ScopedEnvironment data("XDG_DATA_HOME", (root / "data").string());
    const BrandLibrary library(root / "Brands");
    writeKitFolder(library.folder / "harbor", "harbor", "Harbor");
    EXPECT_EQ(messageOf([&] { library.remove("bramel"); }),
              "Only brands in the library can be removed; bramel is not one.");
    EXPECT_EQ(messageOf([&] { library.remove("nope"); }),
              "Only brands in the library can be removed; nope is not one.");
    const auto trashed = library.remove("harbor");
    ASSERT_TRUE(trashed);
    EXPECT_EQ(*trashed, root / "data" / "Trash" / "files" / "harbor");
    EXPECT_TRUE(fs::exists(*trashed / "brand.json"));
    EXPECT_TRUE(fs::exists(root / "data" / "Trash" / "info" / "harbor.trashinfo"));
    EXPECT_TRUE(userIDs(library.entries()).empty());
}
