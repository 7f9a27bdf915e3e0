#include "GraphicsKit/Brand/BrandLibrary.h"
#include "GraphicsKit/Brand/BrandResources.h"

#include "tests/GraphicsKit/Brand/BrandLibraryFixtures.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using GraphicsKit::BrandKit;
using GraphicsKit::BrandLibrary;
using namespace WendlorinTests;
using testing::StartsWith;
namespace fs = std::filesystem;

namespace {

bool holdsStaging(const fs::path& library) {
    std::error_code error;
    for (fs::directory_iterator it(library, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with("."))
            return true;
    return false;
}

void withLogo(DodedaZid::JSONValue& kit, const std::string& file, bool placeholder = false) {
    auto logo = DodedaZid::JSONParser::parse(R"({"file":"","width":300,"height":100})");
    logo.objectValue()->set("file", file);
    if (placeholder)
        logo.objectValue()->set("placeholder", true);
    setAt(kit, "logo", logo);
}

} // namespace

TEST(BrandSaving, RefusesBadSourcesBeforeTouchingTheLibrary) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const fs::path source = root / "source";
    EXPECT_EQ(messageOf([&] { library.save(source); }), source.string() + " has no brand.json.");
    writeFileText(source / "brand.json", "{not json");
    EXPECT_THAT(messageOf([&] { library.save(source); }), StartsWith("brand.json is not a valid brand kit: "));
    writeKitFolder(source, "harbor", "Harbor");
    EXPECT_EQ(messageOf([&] { library.save(source, "Harbor"); }), "id must be 1–64 lowercase letters, digits or dashes.");
    EXPECT_EQ(messageOf([&] { library.save(source, "fernhale"); }),
              "fernhale is a built-in brand's id; give the brand another id.");
    EXPECT_FALSE(fs::exists(library.folder));
}

TEST(BrandSaving, AFailedSaveLeavesTheLibraryAsItWas) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const fs::path first = root / "first";
    writeKitFolder(first, "harbor", "Harbor", [](auto& kit) { withLogo(kit, "logo.png"); });
    writeFileText(first / "logo.png", pngBytes(30, 10));
    library.save(first);
    const auto before = treeSnapshot(library.folder);

    writeFileText(root / "secret.png", pngBytes(30, 10, 7));
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> make;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"climbing logo", [](const fs::path& s) { writeKitFolder(s, "harbor", "Harbor", [](auto& k) { withLogo(k, "../logo.png"); }); },
         "../logo.png: files must be relative paths inside the kit folder."},
        {"missing font", [](const fs::path& s) {
             writeKitFolder(s, "harbor", "Harbor", [](auto& k) { setAt(k, "fonts.title.file", "fonts/Title.ttf"); });
         }, "fonts/Title.ttf is missing from "},
        {"link leading out", [&](const fs::path& s) {
             writeKitFolder(s, "harbor", "Harbor", [](auto& k) { withLogo(k, "logo.png"); });
             fs::create_symlink(root / "secret.png", s / "logo.png");
         }, "logo.png: files must be relative paths inside the kit folder."},
        {"invalid kit", [](const fs::path& s) {
             writeKitFolder(s, "harbor", "Harbor", [](auto& k) { setAt(k, "corners.radius", 500); });
         }, "corners.radius must be 0–200 design pixels."},
        {"unreadable SVG logo", [](const fs::path& s) {
             writeKitFolder(s, "harbor", "Harbor", [](auto& k) { withLogo(k, "logo.svg"); });
             writeFileText(s / "logo.svg", "plain text");
         }, "logo.svg is not a readable SVG image."},
        {"unreadable PNG logo", [](const fs::path& s) {
             writeKitFolder(s, "harbor", "Harbor", [](auto& k) { withLogo(k, "logo.png"); });
             writeFileText(s / "logo.png", "plain text");
         }, "logo.png is not a readable image."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path source = root / ("source-" + std::to_string(&c - cases.data()));
        c.make(source);
        EXPECT_THAT(messageOf([&] { library.save(source); }), StartsWith(c.message));
        EXPECT_EQ(treeSnapshot(library.folder), before);
        EXPECT_FALSE(holdsStaging(library.folder));
    }
}

TEST(BrandSaving, SavingOverAKitReplacesItWhole) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const fs::path old = root / "old";
    writeKitFolder(old, "harbor", "Harbor", [](auto& kit) { setAt(kit, "artwork.panel", "art/panel.png"); });
    writeFileText(old / "art" / "panel.png", pngBytes(8, 8));
    EXPECT_EQ(library.save(old).kit->artwork->panel, "art/panel.png");
    EXPECT_TRUE(fs::exists(library.folder / "harbor" / "art" / "panel.png"));

    const fs::path source = root / "new";
    writeKitFolder(source, "harbor", "Harbor Two", [](auto& kit) { setAt(kit, "draft", true); });
    writeFileText(source / "OFL.txt", "licence");
    writeFileText(source / "notes.txt", "unrelated");
    auto entry = library.save(source, std::nullopt, false);
    EXPECT_EQ(entry.name, "Harbor Two");
    EXPECT_FALSE(entry.kit->draft.has_value());
    EXPECT_EQ(treeSnapshot(library.folder / "harbor"),
              (std::map<std::string, std::string>{
                  {"OFL.txt", "licence"}, {"brand.json", entry.kit->canonicalJSON(true)}}));
    EXPECT_FALSE(holdsStaging(library.folder));

    entry = library.save(source);
    EXPECT_TRUE(entry.isDraft());
    entry = library.save(source, "harbor-copy", true);
    EXPECT_EQ(entry.id, "harbor-copy");
    EXPECT_EQ(entry.name, "Harbor Two");
    EXPECT_THAT(fileText(library.folder / "harbor-copy" / "brand.json"), testing::HasSubstr("\"draft\" : true"));
}

TEST(BrandSaving, SVGLogosBecomePNG) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const fs::path source = root / "source";
    // The source calls it a placeholder, but it is none of the stock logos.
    writeKitFolder(source, "harbor", "Harbor", [](auto& kit) { withLogo(kit, "mark.svg", true); });
    writeFileText(source / "mark.svg", svgText(40, 20));
    const auto entry = library.save(source);
    ASSERT_TRUE(entry.kit && entry.kit->logo);
    EXPECT_EQ(entry.kit->logo->file, "mark.png");
    EXPECT_FALSE(entry.kit->logo->placeholder.has_value());
    EXPECT_FALSE(fs::exists(library.folder / "harbor" / "mark.svg"));
    const auto png = PlatformKit::decodePNG(fileText(library.folder / "harbor" / "mark.png"));
    EXPECT_EQ(png.width, 600);
    EXPECT_EQ(png.height, 200);
}

TEST(BrandSaving, UpdateRewritesBrandJSONOfUserKitsOnly) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    auto kit = minimalKit();
    EXPECT_EQ(messageOf([&] {
                  auto bramel = BrandKit::bramel();
                  library.update(bramel);
              }),
              "Only brands in the library can be changed; bramel is not one.");
    EXPECT_EQ(messageOf([&] { library.update(kit); }), "Only brands in the library can be changed; harbor is not one.");
    // A broken user kit is repaired by a valid one.
    writeKitFolder(library.folder / "harbor", "harbor", "Harbor", [](auto& k) { setAt(k, "corners.radius", 500); });
    ASSERT_TRUE(library.entry("harbor")->problem);
    kit.name = "Harbor Repaired";
    library.update(kit);
    const auto entry = library.entry("harbor");
    EXPECT_FALSE(entry->problem);
    EXPECT_EQ(entry->name, "Harbor Repaired");
    EXPECT_EQ(fileText(library.folder / "harbor" / "brand.json"), kit.canonicalJSON(true));
    EXPECT_EQ(treeSnapshot(library.folder / "harbor").size(), 1u);  // no temporary file left
    kit.corners.radius = -1;
    EXPECT_EQ(messageOf([&] { library.update(kit); }), "corners.radius must be 0–200 design pixels.");
    EXPECT_EQ(library.entry("harbor")->name, "Harbor Repaired");
}

TEST(BrandSaving, AddingImages) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    writeKitFolder(library.folder / "harbor", "harbor", "Harbor");
    const fs::path kitFolder = library.folder / "harbor";
    writeFileText(root / "Photo.JPG", "");
    ASSERT_EQ(std::system(("ffmpeg -y -loglevel quiet -f lavfi -i color=c=red:s=16x16 -frames:v 1 -f mjpeg " +
                           (root / "Photo.JPG").string()).c_str()),
              0);
    EXPECT_EQ(library.addImage(root / "Photo.JPG", "harbor", "logo", 300, 100), "logo.jpg");
    EXPECT_EQ(fileText(kitFolder / "logo.jpg"), fileText(root / "Photo.JPG"));

    writeFileText(root / "mark.svg", svgText(40, 20));
    EXPECT_EQ(library.addImage(root / "mark.svg", "harbor", "logo", 300, 100), "logo.png");
    EXPECT_FALSE(fs::exists(kitFolder / "logo.svg"));
    EXPECT_EQ(PlatformKit::decodePNG(fileText(kitFolder / "logo.png")).width, 600);

    // A failed import keeps the working picture.
    const std::string working = fileText(kitFolder / "logo.png");
    writeFileText(root / "fake.png", "not a picture");
    EXPECT_EQ(messageOf([&] { library.addImage(root / "fake.png", "harbor", "logo", 300, 100); }),
              "logo.png is not a readable image.");
    writeFileText(root / "fake.svg", "not a drawing");
    EXPECT_EQ(messageOf([&] { library.addImage(root / "fake.svg", "harbor", "logo", 300, 100); }),
              "logo.svg is not a readable SVG image.");
    EXPECT_EQ(fileText(kitFolder / "logo.png"), working);
    EXPECT_FALSE(holdsStaging(kitFolder));

    writeFileText(root / "anim.gif", "GIF89a");
    EXPECT_EQ(messageOf([&] { library.addImage(root / "anim.gif", "harbor", "logo", 1, 1); }),
              "Choose a PNG, JPEG or SVG image.");
    EXPECT_EQ(messageOf([&] { library.addImage(root / "mark.svg", "bramel", "logo", 1, 1); }),
              "Only brands in the library can be changed; bramel is not one.");
}

TEST(BrandSaving, DuplicatingAKit) {
    TemporaryFolder root;
    ScopedEnvironment temporary("TMPDIR", (root / "tmp").string());
    fs::create_directories(root / "tmp");
    const BrandLibrary library(root / "Brands");
    auto entry = library.duplicate("bramel", "my-bramel", "My Bramel");
    EXPECT_EQ(entry.id, "my-bramel");
    EXPECT_EQ(entry.name, "My Bramel");
    EXPECT_FALSE(entry.isDraft());
    EXPECT_FALSE(entry.problem);
    EXPECT_FALSE(entry.builtIn);

    writeKitFolder(library.folder / "harbor", "harbor", "Harbor", [](auto& k) { setAt(k, "draft", true); });
    writeFileText(library.folder / "harbor" / "extra.txt", "x");
    entry = library.duplicate("harbor", "my-bramel", "Replaced");
    EXPECT_EQ(library.entry("my-bramel")->name, "Replaced");
    EXPECT_FALSE(fs::exists(library.folder / "my-bramel" / "logo.png"));
    EXPECT_FALSE(entry.isDraft());

    EXPECT_EQ(messageOf([&] { library.duplicate("harbor", "bramel", "X"); }),
              "bramel is a built-in brand's id; give the brand another id.");
    EXPECT_EQ(messageOf([&] { library.duplicate("nope", "x", "X"); }), "There is no brand nope.");
    // A kit whose logo links to a file outside it is not copied into a new kit.
    writeFileText(root / "outside.png", pngBytes(8, 8));
    writeKitFolder(library.folder / "linked", "linked", "Linked", [](auto& k) { withLogo(k, "logo.png"); });
    fs::create_symlink(root / "outside.png", library.folder / "linked" / "logo.png");
    ASSERT_TRUE(library.entry("linked")->kit);
    EXPECT_EQ(messageOf([&] { library.duplicate("linked", "linked-copy", "Copy"); }),
              "logo.png: files must be relative paths inside the kit folder.");
    EXPECT_FALSE(library.entry("linked-copy"));
    EXPECT_TRUE(fs::is_empty(root / "tmp"));
}

TEST(BrandSaving, ConcurrentSavesOfOneKitLeaveOneWholeKit) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    constexpr int writers = 6;
    for (int i = 0; i < writers; ++i)
        writeKitFolder(root / ("source-" + std::to_string(i)), "harbor", "Harbor " + std::to_string(i));
    std::vector<std::string> failures(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            failures[i] = messageOf([&] { library.save(root / ("source-" + std::to_string(i))); });
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& failure : failures)
        EXPECT_EQ(failure, "(no error)");
    const auto entry = library.entry("harbor");
    ASSERT_TRUE(entry && entry->kit);
    EXPECT_THAT(entry->name, StartsWith("Harbor "));
    EXPECT_EQ(fileText(library.folder / "harbor" / "brand.json"), entry->kit->canonicalJSON(true));
    EXPECT_FALSE(holdsStaging(library.folder));
}

TEST(BrandSaving, CarriesTheThumbnailTemplatesArtwork) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    const fs::path source = root / "source";
    writeKitFolder(source, "harbor", "Harbor", [](auto& kit) { setAt(kit, "thumbnail.template", "thumb/layers.json"); });
    writeFileText(source / "thumb" / "layers.json", R"({"width":1280,"height":720,"layers":[
        {"name":"picture","role":"frame"},
        {"name":"paper","role":"artwork","file":"thumb/paper.png"},
        {"name":"again","role":"artwork","file":"thumb/paper.png"},
        {"name":"drawn","role":"artwork","file":"design:sky"},
        {"name":"video","role":"frame","file":"thumb/ignored.png"}]})");
    writeFileText(source / "thumb" / "paper.png", pngBytes(4, 4));
    writeFileText(source / "thumb" / "ignored.png", pngBytes(4, 4));
    library.save(source);
    EXPECT_EQ(treeSnapshot(library.folder / "harbor" / "thumb"),
              (std::map<std::string, std::string>{{"layers.json", fileText(source / "thumb" / "layers.json")},
                                                  {"paper.png", pngBytes(4, 4)}}));
    // Artwork the template names must be there; a template that is no JSON adds nothing.
    fs::remove(source / "thumb" / "paper.png");
    EXPECT_EQ(messageOf([&] { library.save(source); }),
              "thumb/paper.png is missing from " + source.string() + ".");
    writeFileText(source / "thumb" / "layers.json", "not json");
    EXPECT_EQ(messageOf([&] { library.save(source); }), "(no error)");
}

TEST(BrandSaving, AKilledWriterLeavesAWholeKit) {
    TemporaryFolder root;
    const BrandLibrary library(root / "Brands");
    writeKitFolder(root / "first", "harbor", "Harbor First");
    writeKitFolder(root / "second", "harbor", "Harbor Second",
                   [](auto& kit) { setAt(kit, "artwork.panel", "panel.png"); });
    writeFileText(root / "second" / "panel.png", pngBytes(64, 64));
    library.save(root / "first");
    auto edited = minimalKit();
    edited.name = "Harbor Edited";
    const std::set<std::string> names = {"Harbor First", "Harbor Second", "Harbor Edited"};
    for (int delay : {40, 150, 400}) {
        SCOPED_TRACE(delay);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                try {
                    library.save(root / "first");
                    library.save(root / "second");
                    library.update(edited);
                } catch (...) {
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto entry = library.entry("harbor");
        ASSERT_TRUE(entry && entry->kit) << (entry && entry->problem ? *entry->problem : "no entry");
        EXPECT_TRUE(names.contains(entry->name)) << entry->name;
        // A staging folder the writer left is never listed.
        std::size_t users = 0;
        for (const auto& listed : library.entries())
            users += listed.builtIn ? 0 : 1;
        EXPECT_EQ(users, 1u);
    }
}
