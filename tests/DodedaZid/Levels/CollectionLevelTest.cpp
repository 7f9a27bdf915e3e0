#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/Documents/Levels.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace DodedaZid::LevelsTests {
namespace {

using WendlorinTests::TemporaryFolder;

WendlorinCollection collection(const std::string& text) { return WendlorinCollection::fromJSON(parse(text)); }

// A collection document around the given lessons (and sections).
std::string withLessons(const std::string& lessons, const std::string& sections = "") {
    return R"({"version": 1, "title": "Course", )" + (sections.empty() ? "" : R"("sections": )" + sections + ", ") +
           R"("lessons": )" + lessons + "}";
}

TEST(WendlorinCollection, ReadsLessonsEntriesAndSettings) {
    const WendlorinCollection read = collection(R"({
        "version": 1, "title": "Course", "purpose": "Learn", "editions": ["pro"], "brand": "acme",
        "sections": [{"id": "basics", "title": ""}, {"id": "basics", "title": "Again"}],
        "lessons": [
            {"id": "intro", "title": " Intro ", "section": "basics", "kind": "how-to", "covers": "start",
             "dependsOn": ["intro"], "checked": ["a"],
             "tutorials": [{"tutorial": " ", "language": "EN", "note": 1},
                           {"tutorial": "t-de", "language": "de", "edition": "pro"},
                           {"tutorial": "t-num", "language": 3, "edition": 4}]},
            {"id": "later", "title": "Later", "section": 5, "disposition": "deferred", "reason": "Next year",
             "dependsOn": null, "tutorials": {}}
        ]})");
    EXPECT_EQ(read.purpose, "Learn");
    EXPECT_EQ(read.editions, std::vector<std::string>{"pro"});
    EXPECT_EQ(read.settings.brand, "acme");
    ASSERT_EQ(read.sections.size(), 2u);
    ASSERT_EQ(read.lessons.size(), 2u);
    const CollectionLesson& intro = read.lessons[0];
    EXPECT_EQ(intro.title, " Intro ");
    EXPECT_EQ(intro.section, "basics");
    EXPECT_EQ(intro.kind, "how-to");
    EXPECT_EQ(intro.dependsOn, std::vector<std::string>{"intro"});
    ASSERT_EQ(intro.tutorials.size(), 3u);
    EXPECT_EQ(intro.tutorials[0], (CollectionLesson::Entry{" ", std::nullopt, "EN"}));
    EXPECT_EQ(intro.tutorials[2], (CollectionLesson::Entry{"t-num", std::nullopt, std::nullopt}));
    const CollectionLesson& later = read.lessons[1];
    EXPECT_FALSE(later.section);
    EXPECT_EQ(later.disposition, CollectionLesson::Disposition::deferred);
    EXPECT_TRUE(later.dependsOn.empty());
    EXPECT_TRUE(later.tutorials.empty());

    const auto found = read.lesson("t-de");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->lesson.id, "intro");
    EXPECT_EQ(found->entry.edition, "pro");
    EXPECT_FALSE(read.lesson("T-DE"));
}

TEST(WendlorinCollection, RefusesWithTheFilesNameAndTheLessonsPlace) {
    const std::string P = "wendlorin-collection.json: lessons[1]";
    struct Case {
        std::string document;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"("x")", "wendlorin-collection.json must be an object."},
        {R"({"version": 1, "title": "C"})", "wendlorin-collection.json needs lessons, a list."},
        {R"({"title": "C", "lessons": []})", "wendlorin-collection.json needs version 1."},
        {R"({"version": 1, "title": "", "lessons": []})", "wendlorin-collection.json needs a title."},
        {withLessons("[]", R"([{"id": "1st", "title": "x"}])"), "wendlorin-collection.json: sections[0] is {id, title}."},
        {withLessons("[]", R"([{"id": "a", "title": "x"}, {"id": "b"}])"), "wendlorin-collection.json: sections[1] is {id, title}."},
        {R"({"version": 1, "title": "C", "lessons": [], "rules": [{"id": "a"}]})",
         "wendlorin-collection.json: rules[0] (a): text, the rule in plain words."},
        {R"({"version": 1, "title": "C", "lessons": [], "editions": [" "]})", "wendlorin-collection.json: editions: a list of strings."},
        {R"({"version": 1, "title": "C", "lessons": {}})", "wendlorin-collection.json needs lessons, a list."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "ünï", "title": "B"}])"),
         P + ".id: letters, digits, _ and -, starting with a letter, at most 80."},
        {withLessons(R"([{"id": "a", "title": "A"}, "b"])"), P + ".id: letters, digits, _ and -, starting with a letter, at most 80."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "a", "title": "B"}])"), P + ".id: a is listed twice."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "\t"}])"), P + " (b): a title."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "section": "s"}])"), P + " (b).section: s is not one of sections."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "disposition": "Active"}])"),
         P + " (b).disposition: active, deferred or retired."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "disposition": "retired", "reason": "  "}])"),
         P + " (b): a retired lesson says why in reason."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "tutorials": [{"tutorial": "t"}, {"tutorial": ""}]}])"),
         P + " (b).tutorials[1]: {tutorial, edition?, language?}."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "tutorials": [{"tutorial": "t", "language": "english"}]}])"),
         P + " (b).tutorials[0].language: a language tag such as en."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B",
                         "tutorials": [{"tutorial": "t1", "language": "EN"}, {"tutorial": "t2", "language": "en"}]}])"),
         P + " (b): two tutorials for language en; one tutorial fills each edition and language."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B",
                         "tutorials": [{"tutorial": "t1", "edition": "pro"}, {"tutorial": "t2", "edition": "pro"}]}])"),
         P + " (b): two tutorials for edition pro; one tutorial fills each edition and language."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B",
                         "tutorials": [{"tutorial": "t1", "edition": "pro", "language": "de"}, {"tutorial": "t2", "edition": "pro", "language": "DE"}]}])"),
         P + " (b): two tutorials for edition pro and language DE; one tutorial fills each edition and language."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "tutorials": [{"tutorial": "t1"}, {"tutorial": "t2"}]}])"),
         P + " (b): two tutorials for the lesson; one tutorial fills each edition and language."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "dependsOn": "intro"}])"), P + " (b).dependsOn: a list of strings."},
        {withLessons(R"([{"id": "a", "title": "A"}, {"id": "b", "title": "B", "checked": [1]}])"), P + " (b).checked: a list of strings."},
        {withLessons(R"([{"id": "a", "title": "A", "tutorials": [{"tutorial": "t"}]}, {"id": "b", "title": "B", "tutorials": [{"tutorial": "t"}]}])"),
         "wendlorin-collection.json: lessons a and b both name tutorial t. A tutorial is one lesson; copy it with "
         "studio_copy_tutorial to use it in another, which gives the copy an id of its own."},
        {withLessons(R"([{"id": "a", "title": "A", "dependsOn": ["b", "zzz"]}, {"id": "b", "title": "B"}])"),
         "wendlorin-collection.json: lesson a depends on zzz, which is not a lesson."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(failure([&] { collection(c.document); }), c.message);
    }
    // One lesson may list one tutorial for two languages, and depend on itself.
    EXPECT_NO_THROW(collection(withLessons(
        R"([{"id": "a", "title": "A", "dependsOn": ["a"], "tutorials": [{"tutorial": "t", "language": "en"}, {"tutorial": "t", "language": "de"}]}])")));
}

TEST(WendlorinCollection, SlotNames) {
    EXPECT_EQ(Levels::slotName(std::nullopt, "en"), "language en");
    EXPECT_EQ(Levels::slotName("pro", "pt-BR"), "edition pro and language pt-BR");
    EXPECT_EQ(Levels::slotName("pro", std::nullopt), "edition pro");
    EXPECT_EQ(Levels::slotName(std::nullopt, std::nullopt), "the lesson");
}

TEST(WendlorinCollection, WritesBackWhatItDoesNotModel) {
    TemporaryFolder folder;
    const std::string text = R"({"version":1,"zeta":{"keep":true},"title":"Course","lessons":[
        {"id":"a","extra":1,"title":"A","tutorials":[{"language":"en","tutorial":"t","note":"dropped","edition":"pro"}],"checked":["x"]},
        {"id":"b","title":"B"}],"online":{"id":"o"}})";
    writeText(folder / "wendlorin-collection.json", text);

    WendlorinCollection read = WendlorinCollection::read(folder.path()).collection;
    read.write(folder / "wendlorin-collection.json");
    EXPECT_EQ(readText(folder / "wendlorin-collection.json"),
              R"({
  "version": 1,
  "zeta": {
    "keep": true
  },
  "title": "Course",
  "lessons": [
    {
      "id": "a",
      "extra": 1,
      "title": "A",
      "tutorials": [
        {
          "tutorial": "t",
          "edition": "pro",
          "language": "en"
        }
      ],
      "checked": [
        "x"
      ]
    },
    {
      "id": "b",
      "title": "B",
      "tutorials": []
    }
  ],
  "online": {
    "id": "o"
  }
}
)");

    // Emptying checked leaves the member of the file as it was.
    read.lessons[0].checked.clear();
    read.lessons[1].checked.clear();
    const JSONValue written = read.json();
    EXPECT_EQ(JSONWriter::stringify(*(*written["lessons"]->arrayValue())[0]["checked"]), R"(["x"])");
    EXPECT_EQ((*written["lessons"]->arrayValue())[1]["checked"], nullptr);
}

TEST(WendlorinCollection, ReadsFromAFolderOrAFile) {
    TemporaryFolder folder;
    const std::string file = (folder / "wendlorin-collection.json").string();
    EXPECT_EQ(failure([&] { WendlorinCollection::read(folder.path()); }), "There is no wendlorin-collection.json at " + file + ".");
    EXPECT_EQ(failure([&] { WendlorinCollection::read(folder / "other.json"); }),
              "There is no wendlorin-collection.json at " + (folder / "other.json").string() + ".");
    writeText(file, R"({"version": 1, "title": "C", "lessons": [)");
    EXPECT_EQ(failure([&] { WendlorinCollection::read(file); }), "Invalid JSON at byte 41: unexpected end");
    writeText(file, R"({"version": 1, "title": "C", "lessons": []})");
    const WendlorinCollection::Read byFolder = WendlorinCollection::read(folder.path());
    const WendlorinCollection::Read byFile = WendlorinCollection::read(file);
    EXPECT_EQ(byFolder.file, file);
    EXPECT_EQ(byFile.file, file);
    EXPECT_EQ(byFolder.collection, byFile.collection);
}

TEST(WendlorinCollection, UpdateWritesNothingWhenTheChangeFails) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "wendlorin-collection.json";
    const std::string text = R"({"version": 1, "title": "C", "lessons": []})";
    writeText(file, text);
    EXPECT_EQ(failure([&] {
                  WendlorinCollection::update(file, [](WendlorinCollection& c) {
                      c.appendLesson(CollectionLesson("x", "X", {}));
                      throw StudioError("no");
                  });
              }),
              "no");
    EXPECT_EQ(readText(file), text);
    const WendlorinCollection changed =
        WendlorinCollection::update(file, [](WendlorinCollection& c) { c.appendLesson(CollectionLesson("x", "X", {})); });
    EXPECT_EQ(changed.lessons.size(), 1u);
    EXPECT_EQ(JSONWriter::stringify(WendlorinCollection::read(file).collection.json()), JSONWriter::stringify(changed.json()));
}

// Processes that each append lessons to one collection at the same time lose none, because
// every read-change-write holds the lock on the collection folder.
TEST(WendlorinCollection, ConcurrentUpdatesFromProcessesLoseNothing) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "wendlorin-collection.json";
    writeText(file, R"({"version": 1, "title": "C", "lessons": []})");
    constexpr int processes = 4;
    constexpr int each = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                for (int i = 0; i < each; ++i)
                    WendlorinCollection::update(file, [&](WendlorinCollection& c) {
                        const std::string id = "p" + std::to_string(p) + "-" + std::to_string(i);
                        c.appendLesson(CollectionLesson(id, id, {}));
                    });
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(WendlorinCollection::read(file).collection.lessons.size(), static_cast<std::size_t>(processes * each));
}

TEST(WendlorinCollection, FindsTheTutorialsInsideACollectionFolder) {
    TemporaryFolder folder;
    const auto tutorial = [&](const std::string& where, const std::string& id) {
        writeText(folder / where / "tutorial.json", R"({"id": ")" + id + R"("})");
    };
    writeText(folder / "wendlorin-collection.json", R"({"version": 1, "title": "C", "lessons": []})");
    tutorial("a/one", "one");
    tutorial("b/one-again", "one");
    tutorial("a/one/inner", "inner");
    tutorial("take-1/hidden-take", "take");
    tutorial(".hidden/t", "hidden");
    tutorial("node_modules/t", "module");
    tutorial("nested/t", "nested-tutorial");
    writeText(folder / "nested/wendlorin-collection.json", "{}");
    writeText(folder / "broken/tutorial.json", "{");
    tutorial("broken/below", "below-broken");
    writeText(folder / "no-id/tutorial.json", R"({"id": 4})");
    tutorial("d1/d2/d3/d4/d5/d6/d7/at-depth-8", "deep");
    tutorial("d1/d2/d3/d4/d5/d6/d7/d8/at-depth-9", "too-deep");
    std::filesystem::create_directory_symlink(folder / "a", folder / "link");

    const WendlorinCollection::Tutorials found = WendlorinCollection::tutorials(folder.path());
    std::map<std::string, std::filesystem::path> expected = {
        {"one", folder / "a/one"}, {"below-broken", folder / "broken/below"}, {"deep", folder / "d1/d2/d3/d4/d5/d6/d7/at-depth-8"}};
    EXPECT_EQ(found.found, expected);
    EXPECT_EQ(found.nested, std::vector<std::filesystem::path>{folder / "nested"});
}

TEST(WendlorinCollection, LessonIDsFromTitles) {
    struct Case {
        std::string title;
        std::set<std::string> taken;
        std::string id;
    };
    const std::vector<Case> cases = {
        {"Café au lait!", {}, "cafe-au-lait"},
        {"2024 Recap", {}, "lesson-2024-recap"},
        {"Intro", {"intro", "intro-2"}, "intro-3"},
        {"???", {}, "lesson"},
        {"Straße  über\nAlles", {}, "strasse-uber-alles"},
        {"Übung 1\u20E3 eins", {}, "ubung-eins"},
        {"Ôrange--Ñ", {}, "orange-n"},
        {std::string(75, 'a') + " b", {}, std::string(70, 'a')},
        {std::string(69, 'a') + " b", {}, std::string(69, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WendlorinCollection::lessonID(c.title, c.taken), c.id) << c.title;
}

} // namespace
} // namespace DodedaZid::LevelsTests
