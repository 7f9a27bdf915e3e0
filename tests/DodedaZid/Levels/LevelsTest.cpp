#include "DodedaZid/Documents/Levels.h"

#include "PlatformKit/Files/MountPoints.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

using WendlorinTests::TemporaryFolder;

void projectFile(const std::filesystem::path& folder, const std::string& title = "P") {
    writeText(folder / "wendlorin-project.json", R"({"version": 1, "title": ")" + title + R"("})");
}

void collectionFile(const std::filesystem::path& folder, const std::string& title = "C", const std::string& lessons = "[]") {
    writeText(folder / "wendlorin-collection.json", R"({"version": 1, "title": ")" + title + R"(", "lessons": )" + lessons + "}");
}

std::vector<std::string> chainNames(const Levels& levels) {
    std::vector<std::string> names;
    for (const Levels::Link& link : levels.chain())
        names.emplace_back(link.from);
    return names;
}

// Every test chooses the home folder, so no level file of the machine is ever met.
class LevelChain : public ::testing::Test {
protected:
    TemporaryFolder root;
    HomeFolder home{root.path()};
};

TEST_F(LevelChain, BothLevelsInTheFolderAboveTheTutorial) {
    projectFile(root / "P");
    collectionFile(root / "P");
    std::filesystem::create_directories(root / "P/T");
    const Levels levels = Levels::findForTutorial(root / "P/T");
    ASSERT_TRUE(levels.project && levels.collection);
    EXPECT_EQ(levels.project->folder, root / "P");
    EXPECT_EQ(levels.collection->folder, root / "P");
    EXPECT_TRUE(levels.problems.empty());
}

TEST_F(LevelChain, CollectionThenProject) {
    projectFile(root / "P", "Project");
    collectionFile(root / "P/C", "Course");
    std::filesystem::create_directories(root / "P/C/T");
    // The path is standardised: "." and ".." are resolved by name.
    const Levels levels = Levels::findForTutorial(root / "P/C/x/../T/.");
    ASSERT_TRUE(levels.project && levels.collection);
    EXPECT_EQ(levels.collection->folder, root / "P/C");
    EXPECT_EQ(levels.collection->model.title, "Course");
    EXPECT_EQ(levels.project->model.title, "Project");
    EXPECT_EQ(chainNames(levels), (std::vector<std::string>{"collection", "project"}));
    EXPECT_FALSE(levels.isEmpty());
}

TEST_F(LevelChain, AFailingCollectionFileDoesNotStopTheSearch) {
    projectFile(root / "P");
    collectionFile(root / "P", "Outer");
    writeText(root / "P/C/wendlorin-collection.json", R"({"version": 1, "title": "C"})");
    const Levels levels = Levels::find(root / "P/C");
    ASSERT_TRUE(levels.collection);
    EXPECT_EQ(levels.collection->model.title, "Outer");
    EXPECT_EQ(levels.problems,
              std::vector<std::string>{(root / "P/C/wendlorin-collection.json").string() +
                                       ": wendlorin-collection.json needs lessons, a list."});
}

TEST_F(LevelChain, AFailingProjectFileDoesNotEndTheWalk) {
    projectFile(root / "Outer", "Outer");
    writeText(root / "Outer/Inner/wendlorin-project.json", R"({"version": 1,)");
    std::filesystem::create_directories(root / "Outer/Inner/D");
    std::filesystem::create_symlink(root / "missing.json", root / "Outer/Inner/D/wendlorin-collection.json");
    const Levels levels = Levels::find(root / "Outer/Inner/D");
    ASSERT_TRUE(levels.project);
    EXPECT_EQ(levels.project->model.title, "Outer");
    EXPECT_FALSE(levels.collection);
    const std::string collection = (root / "Outer/Inner/D/wendlorin-collection.json").string();
    EXPECT_EQ(levels.problems,
              (std::vector<std::string>{collection + ": There is no wendlorin-collection.json at " + collection + ".",
                                        (root / "Outer/Inner/wendlorin-project.json").string() +
                                            ": Invalid JSON at byte 14: expected a key"}));
}

TEST_F(LevelChain, ACollectionAboveTheProjectIsNeverRead) {
    collectionFile(root / "A", "Above");
    projectFile(root / "A/P");
    std::filesystem::create_directories(root / "A/P/T");
    const Levels levels = Levels::find(root / "A/P/T");
    EXPECT_TRUE(levels.project);
    EXPECT_FALSE(levels.collection);
}

TEST_F(LevelChain, TheWalkStopsAtTheHomeFolder) {
    projectFile(root.path(), "Above home");
    const std::filesystem::path home = root / "home";
    collectionFile(home, "At home");
    std::filesystem::create_directories(home / "work/T");
    HomeFolder inside(home);
    const Levels levels = Levels::find(home / "work/T");
    ASSERT_TRUE(levels.collection);
    EXPECT_EQ(levels.collection->model.title, "At home");
    EXPECT_FALSE(levels.project);

    // A folder outside the home folder is walked up past it.
    std::filesystem::create_directories(root / "elsewhere");
    EXPECT_TRUE(Levels::find(root / "elsewhere").project);
}

TEST_F(LevelChain, NoLevels) {
    std::filesystem::create_directories(root / "T");
    const Levels levels = Levels::findForTutorial(root / "T");
    EXPECT_TRUE(levels.isEmpty());
    EXPECT_TRUE(levels.chain().empty());
    EXPECT_TRUE(levels.problems.empty());
    EXPECT_EQ(levels, Levels());
}

TEST(MountPoints, TheRootAndMountedFileSystemsBeginHere) {
    EXPECT_TRUE(PlatformKit::isMountRoot("/"));
    EXPECT_TRUE(PlatformKit::isMountRoot("/proc"));
    EXPECT_FALSE(PlatformKit::isMountRoot("/proc/self/fd"));
    TemporaryFolder folder;
    EXPECT_FALSE(PlatformKit::isMountRoot(folder.path()));
    EXPECT_FALSE(PlatformKit::isMountRoot(folder / "missing"));
}

TEST_F(LevelChain, TheLessonOfATutorial) {
    collectionFile(root / "C", "C", R"([{"id": "intro", "title": "Intro", "tutorials": [{"tutorial": "t1", "language": "en"}]}])");
    writeText(root / "C/T/tutorial.json", R"({"id": "t1"})");
    const auto found = Levels::lesson(root / "C/T");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lesson.id, "intro");
    EXPECT_EQ(found->entry.language, "en");

    writeText(root / "C/U/tutorial.json", R"({"id": "other"})");
    EXPECT_FALSE(Levels::lesson(root / "C/U"));
    writeText(root / "C/V/tutorial.json", R"({"id": ""})");
    EXPECT_FALSE(Levels::lesson(root / "C/V"));
    EXPECT_FALSE(Levels::lesson(root / "C/missing"));
    writeText(root / "W/tutorial.json", R"({"id": "t1"})");
    EXPECT_FALSE(Levels::lesson(root / "W"));
}

TEST_F(LevelChain, IndependentOutlineOfACollection) {
    collectionFile(root / "C");
    std::filesystem::create_directories(root / "C/T");
    EXPECT_EQ(Levels::collectionReviewFile(root / "C", "planned"), root / "C/.production/collection-review-planned.json");
    EXPECT_FALSE(Levels::collectionHasOutline(root / "C/T"));
    const std::filesystem::path review = Levels::collectionReviewFile(root / "C", "planned");
    writeText(review, R"({"rows": {"check": "independent-outline"}})");
    EXPECT_FALSE(Levels::collectionHasOutline(root / "C/T"));
    writeText(review, R"({"rows": [1, {"check": "other"}, {"check": "independent-outline"}]})");
    EXPECT_TRUE(Levels::collectionHasOutline(root / "C/T"));
    std::filesystem::create_directories(root / "Alone/T");
    EXPECT_FALSE(Levels::collectionHasOutline(root / "Alone/T"));
}

TEST_F(LevelChain, DefaultCollectionOfALibrary) {
    const std::filesystem::path library = root / "Library";
    const std::filesystem::path made = Levels::defaultCollection(library);
    EXPECT_EQ(made, library / "Default Project/Tutorials");
    EXPECT_EQ(readText(library / "Default Project/wendlorin-project.json"),
              "{\n  \"version\": 1,\n  \"title\": \"Default Project\"\n}\n");
    EXPECT_EQ(readText(made / "wendlorin-collection.json"),
              "{\n  \"version\": 1,\n  \"title\": \"Tutorials\",\n  \"lessons\": []\n}\n");
    // The files made are valid level files; a second call changes nothing.
    const Levels levels = Levels::find(made);
    EXPECT_TRUE(levels.project && levels.collection && levels.problems.empty());
    writeText(made / "wendlorin-collection.json", "kept as it is");
    EXPECT_EQ(Levels::defaultCollection(library), made);
    EXPECT_EQ(readText(made / "wendlorin-collection.json"), "kept as it is");
}

TEST_F(LevelChain, DefaultCollectionPrefersTutorialsThenTheFirstByName) {
    const std::filesystem::path project = root / "Library/Default Project";
    collectionFile(project / "Basics");
    collectionFile(project / "Advanced");
    collectionFile(project / "basics-lower");
    std::filesystem::create_directories(project / "AAA-not-a-collection");
    EXPECT_EQ(Levels::defaultCollection(root / "Library"), project / "Advanced");
    collectionFile(project / "Tutorials");
    EXPECT_EQ(Levels::defaultCollection(root / "Library"), project / "Tutorials");
}

TEST_F(LevelChain, DefaultCollectionPassesOnTheFileSystemsError) {
    writeText(root / "Library/Default Project", "a file where the folder should be");
    EXPECT_THROW(Levels::defaultCollection(root / "Library"), std::exception);
}

} // namespace
} // namespace DodedaZid::LevelsTests
