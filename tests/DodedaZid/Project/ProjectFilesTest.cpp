#include "DodedaZid/Project/ProjectFiles.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/Text/Normalization.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

const std::string ruleMessage =
    "path: must be a safe project-relative path, never a URL, absolute path or traversal.";

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path root = temporary / "tutorial";
    Folder() { std::filesystem::create_directories(root); }
    ProjectFiles files() const { return ProjectFiles(root.string()); }
};

TEST(ProjectFiles, PathRuleRefusesEverythingThatCouldLeaveTheFolder) {
    const std::vector<std::string> refused = {"",
                                              "./tutorial.json",
                                              "scenes/../tutorial.json",
                                              "scenes//a",
                                              "scenes/a/",
                                              "notes.",
                                              "notes ",
                                              "a:b",
                                              "a?b",
                                              "a#b",
                                              "/tmp/x",
                                              "\\x",
                                              "a\\b",
                                              "..",
                                              "a/./b",
                                              std::string("a\x01") + "b",
                                              std::string(1001, 'a')};
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { checkProjectFilePath(path); }, ThrowsMessage<StudioError>(StrEq(ruleMessage)));
    }
    const std::vector<std::string> accepted = {".studio/state.json",  ".production/plan.json",
                                               "a/.hidden",           std::string(1000, 'a'),
                                               "voices/intro/a1.wav", "caf\xC3\xA9.md"};
    for (const auto& path : accepted) {
        SCOPED_TRACE(path);
        EXPECT_EQ(checkProjectFilePath(path), path);
    }
    // A character outside the Basic Multilingual Plane counts two code units.
    std::string astral(998, 'a');
    astral += "\xF0\x9F\x98\x80";
    EXPECT_EQ(checkProjectFilePath(astral), astral);
    EXPECT_THROW(checkProjectFilePath(astral + "a"), StudioError);
}

TEST(ProjectFiles, RootIsTheRealPathAndAMissingFolderIsRefused) {
    Folder folder;
    std::filesystem::create_symlink(folder.root, folder.temporary / "link");
    const ProjectFiles viaLink((folder.temporary / "link").string());
    EXPECT_EQ(viaLink.root(), std::filesystem::canonical(folder.root).string());
    EXPECT_THAT([&] { ProjectFiles("no/such/folder"); },
                ThrowsMessage<StudioError>(StrEq("Project folder not found: no/such/folder")));
}

TEST(ProjectFiles, FindsFilesAndRefusesLinksThatLeaveTheFolder) {
    Folder folder;
    writeText(folder.root / "tutorial.json", "{}");
    writeText(folder.root / "scenes/intro/scene.json", "{\"a\":1}");
    writeText(folder.temporary / "outside.json", "{}");
    std::filesystem::create_symlink(folder.temporary / "outside.json", folder.root / "escape.json");
    std::filesystem::create_symlink(folder.root / "tutorial.json", folder.root / "inside.json");
    std::filesystem::create_symlink(folder.root, folder.root / "self");
    std::filesystem::create_symlink(folder.temporary.path(), folder.root / "up");
    const auto files = folder.files();

    const auto found = files.file("scenes/intro/scene.json");
    EXPECT_EQ(found.relativePath, "scenes/intro/scene.json");
    EXPECT_EQ(found.absolutePath, files.root() + "/scenes/intro/scene.json");
    EXPECT_EQ(found.size, 7);
    EXPECT_EQ(found.name(), "scene.json");
    struct stat info {};
    ::stat(found.absolutePath.c_str(), &info);
    EXPECT_EQ(found.lastModified, info.st_mtim.tv_sec * 1000 + info.st_mtim.tv_nsec / 1000000);

    // A link to a file inside is read through; the relative path stays the link's.
    const auto linked = files.file("inside.json");
    EXPECT_EQ(linked.relativePath, "inside.json");
    EXPECT_EQ(linked.absolutePath, files.root() + "/tutorial.json");

    for (const std::string path : {"escape.json", "self", "up/outside.json"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { files.optionalFile(path); },
                    ThrowsMessage<StudioError>(StrEq("Path escapes project.")));
    }
    EXPECT_THAT([&] { files.optionalFile("scenes"); },
                ThrowsMessage<StudioError>(StrEq("Expected a project file.")));
    EXPECT_EQ(files.optionalFile("missing.json"), std::nullopt);
    EXPECT_EQ(files.optionalFile("tutorial.json/x"), std::nullopt);
    EXPECT_THAT([&] { files.file("missing.json"); },
                ThrowsMessage<StudioError>(StrEq("Missing missing.json")));
    EXPECT_THAT([&] { files.file("../outside.json"); }, ThrowsMessage<StudioError>(StrEq(ruleMessage)));
}

TEST(ProjectFiles, TextHonoursTheLimitAndReplacesIllFormedBytes) {
    Folder folder;
    writeText(folder.root / "bad.txt", std::string("ab\xFF") + "c\xC3");
    writeText(folder.root / "ten.txt", "0123456789");
    const auto files = folder.files();
    EXPECT_EQ(ProjectFiles::text(files.file("bad.txt")), "ab\xEF\xBF\xBD"
                                                         "c\xEF\xBF\xBD");
    EXPECT_EQ(ProjectFiles::text(files.file("ten.txt"), 10, "too long"), "0123456789");
    EXPECT_THAT([&] { ProjectFiles::text(files.file("ten.txt"), 9, "too long"); },
                ThrowsMessage<StudioError>(StrEq("too long")));
    // The limit is judged by the size found at lookup; a file gone since fails as the
    // platform reports it.
    const auto info = files.file("ten.txt");
    std::filesystem::remove(folder.root / "ten.txt");
    EXPECT_THROW(ProjectFiles::text(info), PlatformKit::SystemError);
}

TEST(ProjectFiles, ReadJSONGivesAnyKindAndPassesTheParserError) {
    Folder folder;
    writeText(folder.root / "list.json", "[1, 2]");
    writeText(folder.root / "broken.json", "{");
    writeText(folder.root / "big.json", "\"" + std::string(8'388'608, 'x') + "\"");
    const auto files = folder.files();
    EXPECT_EQ(files.readJSON("list.json"), JSONValue::array({1, 2}));
    EXPECT_EQ(files.readJSON("none.json"), std::nullopt);
    EXPECT_THAT([&] { files.readJSON("broken.json"); },
                ThrowsMessage<JSONParser::SyntaxError>(StrEq("Invalid JSON at byte 1: expected a key")));
    EXPECT_THAT([&] { files.readJSON("big.json"); },
                ThrowsMessage<StudioError>(StrEq("Project text exceeds 8 MiB.")));
}

TEST(ProjectFiles, RelativePathOfAbsolutePaths) {
    Folder folder;
    std::filesystem::create_directories(folder.root / "sub");
    writeText(folder.root / "sub/a.json", "{}");
    std::filesystem::create_symlink(folder.root, folder.temporary / "link");
    const auto files = folder.files();
    const std::string root = files.root();
    EXPECT_EQ(files.relativePath(root + "/sub/a.json"), "sub/a.json");
    EXPECT_EQ(files.relativePath(root + "/sub/../sub/./a.json"), "sub/a.json");
    EXPECT_EQ(files.relativePath((folder.temporary / "link/sub/a.json").string()), "sub/a.json");
    // Not made yet: the folder decides.
    EXPECT_EQ(files.relativePath(root + "/sub/new.json"), "sub/new.json");
    EXPECT_EQ(files.relativePath((folder.temporary / "link/new.json").string()), "new.json");
    EXPECT_EQ(files.relativePath(root), std::nullopt);
    EXPECT_EQ(files.relativePath(root + "/"), std::nullopt);
    EXPECT_EQ(files.relativePath((folder.temporary / "elsewhere.json").string()), std::nullopt);
    EXPECT_EQ(files.relativePath("sub/a.json"), std::nullopt);
    // The standard form alone decides when it lies inside, whether or not the folders exist.
    EXPECT_EQ(files.relativePath(root + "/missing/deeper.json"), "missing/deeper.json");
}

TEST(ProjectFiles, DirectoryNamesAreSortedAndKeepHiddenNames) {
    Folder folder;
    for (const std::string name : {"a.json", "B.json", "10.json", "9.json", ".studio-write-Ab12Cd",
                                   "e\xCC\x81t\xC3\xA9.json", "\xC3\xA9t\xC3\xA9.json", "z.json"})
        writeText(folder.root / "takes" / name, "{}");
    std::filesystem::create_directories(folder.temporary / "outside");
    writeText(folder.temporary / "outside/secret.json", "{}");
    std::filesystem::create_symlink(folder.temporary / "outside", folder.root / "away");
    const auto files = folder.files();
    const auto names = files.directoryNames("takes");
    ASSERT_EQ(names.size(), 8u);
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 6),
                ElementsAre(".studio-write-Ab12Cd", "10.json", "9.json", "B.json", "a.json", "z.json"));
    // Both spellings of "été" compose alike, so they sort together after the ASCII names.
    EXPECT_EQ(PlatformKit::canonicallyComposed(names[6]), PlatformKit::canonicallyComposed(names[7]));
    EXPECT_TRUE(files.directoryNames("missing").empty());
    EXPECT_TRUE(files.directoryNames("takes/a.json").empty());
    // The path rule applies, and a link that leaves the folder is not listed.
    EXPECT_TRUE(files.directoryNames("../tutorial/takes").empty());
    EXPECT_TRUE(files.directoryNames("away").empty());
}

} // namespace
