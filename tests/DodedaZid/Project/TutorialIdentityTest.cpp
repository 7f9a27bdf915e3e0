#include "DodedaZid/Project/TutorialIdentity.h"
#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/Project/FolderPaths.h"
#include "DodedaZid/Validation/PatternMatcher.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::IsEmpty;
using WendlorinTests::copyFixture;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

// A tutorials folder in the test's temporary folder; being the person's tutorials folder,
// it is no temporary place for identity.
struct Library {
    TemporaryFolder temporary;
    std::filesystem::path root = temporary / "Tutorials";
    Library() { std::filesystem::create_directories(root); }
    std::filesystem::path tutorial(const std::string& relative) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::filesystem::copy(std::filesystem::path(WENDLORIN_FIXTURES) / "project/two-scenes",
                              root / relative, std::filesystem::copy_options::recursive);
        return root / relative;
    }
    std::optional<TutorialIdentity::Renewal> claim(const std::filesystem::path& folder) {
        return TutorialIdentity::claim(folder.string(), root.string(), TemporaryFolders::system());
    }
};

std::string idIn(const std::filesystem::path& folder) {
    return *TutorialIdentity::id(folder.string());
}

TEST(TutorialIdentity, IdsAndTheWalkForTutorialFolders) {
    Library library;
    library.tutorial("a");
    library.tutorial("group/b");
    library.tutorial("a/nested"); // inside another tutorial: not found
    library.tutorial("node_modules/c");
    library.tutorial("take-7f3a4b2c-1d2e-4f50-8a9b-0c1d2e3f4a5b/d");
    library.tutorial("take-notes/e");
    library.tutorial("1/2/3/4/5/six");
    library.tutorial("1/2/3/4/5/6/seven");
    library.tutorial(".hidden/f");
    const std::string root = library.root.string();
    EXPECT_THAT(TutorialIdentity::tutorialFolders(root + "/"),
                ElementsAre(root + "/1/2/3/4/5/six", root + "/a", root + "/group/b", root + "/take-notes/e"));

    writeText(library.root / "blank/tutorial.json", R"({"id": " \t "})");
    writeText(library.root / "number/tutorial.json", R"({"id": 3})");
    writeText(library.root / "spaced/tutorial.json", R"({"id": " x "})");
    EXPECT_EQ(TutorialIdentity::id((library.root / "blank").string()), std::nullopt);
    EXPECT_EQ(TutorialIdentity::id((library.root / "number").string()), std::nullopt);
    EXPECT_EQ(TutorialIdentity::id((library.root / "missing").string()), std::nullopt);
    EXPECT_EQ(TutorialIdentity::id((library.root / "spaced").string()), " x ");
}

TEST(TutorialIdentity, ACopyGetsAnIdOfItsOwnOncePerProcess) {
    TutorialIdentity::forgetLooked();
    Library library;
    const auto original = library.tutorial("original");
    // Created strictly later, so the copy.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto copy = library.tutorial("copy");
    ASSERT_EQ(idIn(copy), "tutorial-two-scenes");

    const auto renewal = library.claim(copy);
    ASSERT_TRUE(renewal);
    EXPECT_EQ(renewal->folder, copy.string());
    EXPECT_EQ(renewal->keeper, original.string());
    EXPECT_EQ(renewal->oldId, "tutorial-two-scenes");
    EXPECT_TRUE(PatternMatcher::test("^tutorial-[0-9a-f]{8}-[0-9a-f]{3}$", renewal->newId)) << renewal->newId;
    EXPECT_EQ(idIn(copy), renewal->newId);
    EXPECT_EQ(idIn(original), "tutorial-two-scenes");
    EXPECT_EQ(renewal->note(),
              copy.string() + " had the same tutorial id (tutorial-two-scenes) as " + original.string() +
                  ", so it was a copy of it; it now has an id of its own (" + renewal->newId +
                  "). Copy tutorials with studio_copy_tutorial, never in the Finder or with cp.");
    // Each folder is examined once until the set is forgotten.
    const auto third = library.tutorial("third");
    EXPECT_EQ(library.claim(third)->folder, third.string());
    std::filesystem::remove_all(third);
    library.tutorial("third");
    EXPECT_EQ(library.claim(third), std::nullopt);
    TutorialIdentity::forgetLooked();
    EXPECT_TRUE(library.claim(third));
}

TEST(TutorialIdentity, LeavesTemporaryCopiesAndOneFolderByTwoPathsAlone) {
    TutorialIdentity::forgetLooked();
    Library library;
    const auto original = library.tutorial("original");
    TemporaryFolder elsewhere;
    const auto copy = copyFixture("two-scenes", elsewhere.path());
    // In a temporary place outside the tutorials folder: never claimed.
    EXPECT_EQ(TutorialIdentity::claim(copy.string(), library.root.string(), TemporaryFolders::system()),
              std::nullopt);
    EXPECT_EQ(idIn(copy), "tutorial-two-scenes");

    std::filesystem::create_symlink(original, library.root / "shortcut");
    EXPECT_EQ(TutorialIdentity::resolve(original.string(), (library.root / "shortcut").string()),
              std::nullopt);
    EXPECT_EQ(TutorialIdentity::otherFolder("tutorial-two-scenes", original.string(), library.root.string(),
                                            TemporaryFolders::system()),
              std::nullopt);
}

TEST(TutorialIdentity, ThePublishedFolderKeepsItsIdAndTheCopyLosesTheLink) {
    TutorialIdentity::forgetLooked();
    Library library;
    const auto published = library.tutorial("published");
    const auto unpublished = library.tutorial("unpublished");
    writeText(
        published / "publication/publication.json",
        R"({"version": 1, "revision": 4, "online": {"publicationId": "p1", "url": "https://example.org/p/1", "linkId": "l", "status": "live"}})");
    // The unpublished one is the copy whatever the dates.
    EXPECT_EQ(TutorialIdentity::whichIsCopy(published.string(), unpublished.string()), unpublished.string());
    EXPECT_EQ(TutorialIdentity::whichIsCopy(unpublished.string(), published.string()), unpublished.string());

    // A copy of a published folder links to the same publication: the later one is the copy.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto copy = library.tutorial("copy");
    std::filesystem::copy(published / "publication", copy / "publication",
                          std::filesystem::copy_options::recursive);
    const auto renewal = TutorialIdentity::resolve(published.string(), copy.string());
    ASSERT_TRUE(renewal);
    EXPECT_EQ(renewal->folder, copy.string());
    EXPECT_EQ(renewal->clearedPublication, "https://example.org/p/1");
    EXPECT_NE(
        renewal->note().find(" Its link to the other folder's publication (https://example.org/p/1) was "
                             "removed: publishing it makes a link of its own."),
        std::string::npos);
    const std::string text = readText(copy / "publication/publication.json");
    const JSONValue document = JSONParser::parse(text);
    EXPECT_EQ(document["online"], nullptr);
    EXPECT_EQ(*document["revision"], JSONValue(5));
    EXPECT_NE(text.find("\"revision\" : 5"), std::string::npos) << text;
    EXPECT_NE(readText(published / "publication/publication.json").find("online"), std::string::npos);
}

TEST(TutorialIdentity, TheCollectionLessonFollowsTheNewId) {
    TutorialIdentity::forgetLooked();
    Library library;
    const auto collection = library.root / "Course";
    writeText(
        collection / "wendlorin-collection.json",
        R"({"version": 1, "title": "Course", "lessons": [{"id": "intro", "title": "Intro", "tutorials": [{"tutorial": "tutorial-two-scenes"}]}]})");
    const auto inside = library.tutorial("Course/lesson");
    const auto outside = library.tutorial("Elsewhere/lesson");

    // A keeper inside the same collection: the lesson rightly names it.
    auto renewal = TutorialIdentity::renew(inside.string(), (library.root / "Course/other").string());
    EXPECT_EQ(renewal.collection, std::nullopt);
    // A keeper elsewhere: the lesson now names the copy's new id.
    std::filesystem::remove_all(inside);
    library.tutorial("Course/lesson");
    renewal = TutorialIdentity::renew(inside.string(), outside.string());
    EXPECT_EQ(renewal.collection, collection.string());
    const auto read = WendlorinCollection::read(collection);
    EXPECT_EQ(read.collection.lessons[0].tutorials[0].tutorial, renewal.newId);
    EXPECT_NE(renewal.note().find(" Its lesson in " + collection.string() + " now names the new id."),
              std::string::npos);
}

} // namespace
