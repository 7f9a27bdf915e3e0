#include "DodedaZid/Project/FolderPaths.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace DodedaZid;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;
using WendlorinTests::TemporaryFolder;

namespace {

TEST(FolderPaths, TrimmedAndComparableForms) {
    EXPECT_EQ(FolderPaths::trimmed("/"), "/");
    EXPECT_EQ(FolderPaths::trimmed("/a/b/"), "/a/b");
    EXPECT_EQ(FolderPaths::trimmed("/a/./b/../c"), "/a/c");
    EXPECT_EQ(FolderPaths::withoutSlash("a//"), "a/");
    EXPECT_EQ(FolderPaths::withoutSlash("/"), "/");
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(FolderPaths::trimmed("x/y"), std::string(here) + "/x/y");

    EXPECT_THAT(FolderPaths::forms("/tmp/wendlorin-no-such/x"), Contains("/private/tmp/wendlorin-no-such/x"));
    EXPECT_THAT(FolderPaths::forms("/tmp/wendlorin-no-such/x").front(), "/tmp/wendlorin-no-such/x");
    EXPECT_THAT(FolderPaths::forms("/private/var/folders/q"), Contains("/var/folders/q"));
    EXPECT_THAT(FolderPaths::forms("/home/someone/no-such"), ElementsAre("/home/someone/no-such"));

    EXPECT_FALSE(FolderPaths::inside("/a/bc", "/a/b"));
    EXPECT_TRUE(FolderPaths::inside("/a/b", "/a/b"));
    EXPECT_TRUE(FolderPaths::inside("/a/b/c", "/a/b"));
    EXPECT_TRUE(FolderPaths::inside("/anything", "/"));
    EXPECT_THAT(FolderPaths::relative("/a/b/c/d", "/a/b"), ElementsAre("c", "d"));
}

TEST(FolderPaths, ResolvedFollowsLinks) {
    TemporaryFolder temporary;
    std::filesystem::create_directories(temporary / "real");
    std::filesystem::create_symlink(temporary / "real", temporary / "link");
    const std::string real = std::filesystem::canonical(temporary / "real").string();
    EXPECT_EQ(FolderPaths::resolved((temporary / "link").string() + "/"), real);
    EXPECT_THAT(FolderPaths::forms((temporary / "link").string()), Contains(real));
    EXPECT_EQ(FolderPaths::resolved("/no/such/../place/"), "/no/place");
}

TEST(TemporaryFolders, TellTemporaryTutorialsApart) {
    const std::vector<std::string> roots = {"/tmp/", "/private/var/folders"};
    EXPECT_TRUE(TemporaryFolders::contain("/tmp/x", roots));
    EXPECT_TRUE(TemporaryFolders::contain("/var/folders/q/T/copy", roots));
    EXPECT_FALSE(TemporaryFolders::contain("/home/me/tutorials/a", roots));
    EXPECT_TRUE(TemporaryFolders::contain("/home/me", {"/"}));

    const std::string copy = "/private/var/folders/q/T/Tutorials/copy";
    EXPECT_TRUE(TemporaryFolders::isTemporaryTutorial(copy, std::nullopt, roots));
    EXPECT_FALSE(TemporaryFolders::isTemporaryTutorial(copy, "/var/folders/q/T/Tutorials", roots));
    EXPECT_FALSE(TemporaryFolders::isTemporaryTutorial(copy, "/private/var/folders/q/T/Tutorials/", roots));
    EXPECT_TRUE(TemporaryFolders::isTemporaryTutorial(copy, "/home/me/Tutorials", roots));
    EXPECT_FALSE(TemporaryFolders::isTemporaryTutorial("/home/me/Tutorials/a", std::nullopt, roots));

    const auto& system = TemporaryFolders::system();
    EXPECT_THAT(std::vector<std::string>(system.begin(), system.begin() + 6),
                ElementsAre("/tmp", "/private/tmp", "/var/tmp", "/private/var/tmp", "/var/folders",
                            "/private/var/folders"));
    EXPECT_THAT(system, Not(Contains("/")));
    EXPECT_THAT(system, Not(Contains("")));
    EXPECT_EQ(std::set<std::string>(system.begin(), system.end()).size(), system.size());
}

} // namespace
