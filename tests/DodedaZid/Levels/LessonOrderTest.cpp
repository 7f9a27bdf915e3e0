#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/Documents/LessonOrder.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

WendlorinCollection course() {
    return WendlorinCollection::fromJSON(parse(R"({"version": 1, "title": "Course",
        "sections": [{"id": "basics", "title": "Basics", "colour": "#fff"}, {"id": "more", "title": "More"}],
        "lessons": [
            {"id": "b1", "title": "B1", "section": "basics"},
            {"id": "u1", "title": "U1"},
            {"id": "m1", "title": "M1", "section": "more"},
            {"id": "b2", "title": "B2", "section": "basics"},
            {"id": "u2", "title": "U2"}
        ]})"));
}

std::vector<std::string> idsOf(const std::vector<CollectionLesson>& lessons) {
    std::vector<std::string> ids;
    for (const CollectionLesson& lesson : lessons)
        ids.push_back(lesson.id);
    return ids;
}

using Strings = std::vector<std::string>;

TEST(LessonOrder, TheOutlineOfACollection) {
    const WendlorinCollection c = course();
    const LessonOrder order = c.order();
    EXPECT_EQ(order.unsectioned, (Strings{"u1", "u2"}));
    ASSERT_EQ(order.sections.size(), 2u);
    EXPECT_EQ(order.sections[0], (LessonOrder::Section{"basics", "Basics", {"b1", "b2"}}));
    EXPECT_EQ(order.lessons(), (Strings{"u1", "u2", "b1", "b2", "m1"}));
    EXPECT_EQ(idsOf(c.orderedLessons()), (Strings{"u1", "u2", "b1", "b2", "m1"}));
    EXPECT_EQ(order.placed()[2], (LessonOrder::Placement{"b1", "Basics"}));
    EXPECT_EQ(order.placed()[0], (LessonOrder::Placement{"u1", std::nullopt}));
}

TEST(LessonOrder, JSONFormKeepingAndComparing) {
    const LessonOrder order = course().order();
    const JSONValue json = order.json();
    EXPECT_EQ(JSONWriter::stringify(json),
              R"({"unsectioned":["u1","u2"],"sections":[{"title":"Basics","lessons":["b1","b2"]},{"title":"More","lessons":["m1"]}]})");
    const std::optional<LessonOrder> back = LessonOrder::fromJSON(&json);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->sections[0].id);
    EXPECT_NE(*back, order);
    EXPECT_TRUE(back->samePlaces(order));

    const JSONValue loose = parse(R"({"unsectioned": ["a", 1], "sections": [7, {"lessons": ["x"]}, {"title": "T", "lessons": [2, "y"]}, {"title": "E"}], "x": 1})");
    const std::optional<LessonOrder> lenient = LessonOrder::fromJSON(&loose);
    ASSERT_TRUE(lenient);
    EXPECT_EQ(*lenient, (LessonOrder{{"a"}, {{std::nullopt, "T", {"y"}}, {std::nullopt, "E", {}}}}));
    const JSONValue notAnObject = parse("[]");
    EXPECT_FALSE(LessonOrder::fromJSON(&notAnObject));
    EXPECT_FALSE(LessonOrder::fromJSON(nullptr));

    const LessonOrder kept = order.keeping({"u2", "m1"});
    EXPECT_EQ(kept, (LessonOrder{{"u2"}, {{"basics", "Basics", {}}, {"more", "More", {"m1"}}}}));

    LessonOrder moved = order;
    moved.sections[1].title = "Later";
    EXPECT_FALSE(moved.samePlaces(order));
}

TEST(LessonOrder, ArrangeRefusesAndChangesNothing) {
    struct Case {
        LessonOrder outline;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{{"u1", "u2", "zz"}, {{std::nullopt, "Basics", {"b1", "b2", "m1"}}}},
         "There is no lesson zz in Course. Its lessons: b1, u1, m1, b2, u2."},
        // The repeat comes before the missing lesson.
        {{{"u1", "u1"}, {}}, "The lesson u1 is named twice; name each lesson once."},
        {{{"u1", "u2"}, {{std::nullopt, "Basics", {"b1"}}}}, "Name every lesson once; missing: m1, b2."},
        {{{"u1", "u2"}, {{std::nullopt, " ", {"b1", "b2", "m1"}}}}, "Give each section a title."},
        {{{"u1", "u2"}, {{std::nullopt, " Basics ", {"b1", "b2"}}, {std::nullopt, "basics", {"m1"}}}}, "The section basics is named twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        WendlorinCollection changed = course();
        EXPECT_EQ(failure([&] { changed.arrange(c.outline, false); }), c.message);
        EXPECT_EQ(changed, course());
        EXPECT_EQ(changed.sections, course().sections);
    }
}

TEST(LessonOrder, ArrangeKeepsTheThreePlacesInStep) {
    WendlorinCollection c = course();
    // " basics " keeps its id by its title; "Extra" is new and empty; "More " keeps "more"
    // by its id though its title changes.
    c.arrange({{"m1"},
               {{std::nullopt, " basics ", {"b2", "u1"}},
                {std::nullopt, "Extra", {}},
                {"more", "Much more ", {"u2", "b1"}}}},
              false);
    EXPECT_EQ(idsOf(c.lessons), (Strings{"m1", "b2", "u1", "u2", "b1"}));
    EXPECT_EQ(c.sections, (std::vector<WendlorinCollection::Section>{{"basics", "basics"}, {"more", "Much more"}}));
    EXPECT_EQ(c.lessons[0].section, std::nullopt);
    EXPECT_EQ(c.lessons[2].section, "basics");
    EXPECT_EQ(c.lessons[4].section, "more");
    const JSONValue written = c.json();
    EXPECT_EQ(JSONWriter::stringify(*written["sections"]),
              R"([{"id":"basics","title":"basics","colour":"#fff"},{"id":"more","title":"Much more"}])");
    EXPECT_EQ(JSONWriter::stringify(*written["lessons"]),
              R"([{"id":"m1","title":"M1","tutorials":[]},{"id":"b2","title":"B2","section":"basics","tutorials":[]},)"
              R"({"id":"u1","title":"U1","section":"basics","tutorials":[]},{"id":"u2","title":"U2","section":"more","tutorials":[]},)"
              R"({"id":"b1","title":"B1","section":"more","tutorials":[]}])");
    EXPECT_EQ(JSONWriter::stringify(WendlorinCollection::fromJSON(written).json()), JSONWriter::stringify(written));

    // Kept when asked to keep empty sections; a new title gets a new id, "-2" when taken.
    WendlorinCollection kept = course();
    kept.arrange({{"u1", "u2", "b1", "b2", "m1"}, {{std::nullopt, "Extra", {}}, {std::nullopt, "More", {}}}}, true);
    EXPECT_EQ(kept.sections, (std::vector<WendlorinCollection::Section>{{"extra", "Extra"}, {"more", "More"}}));
    WendlorinCollection taken = course();
    taken.arrange({{"u1", "u2", "b1", "b2", "m1"}, {{std::nullopt, "Basics two", {}}, {std::nullopt, "basics-two", {}}}}, true);
    EXPECT_EQ(taken.sections, (std::vector<WendlorinCollection::Section>{{"basics-two", "Basics two"}, {"basics-two-2", "basics-two"}}));
}

TEST(LessonOrder, ArrangeWithoutSections) {
    const auto arranged = [](const std::string& text) {
        WendlorinCollection c = WendlorinCollection::fromJSON(parse(text));
        c.arrange({{"b", "a"}, {}}, false);
        return c.json();
    };
    const JSONValue without = arranged(R"({"version": 1, "title": "C", "lessons": [{"id": "a", "title": "A"}, {"id": "b", "title": "B"}]})");
    EXPECT_EQ(without["sections"], nullptr);
    EXPECT_EQ(JSONWriter::stringify(*without["lessons"]), R"([{"id":"b","title":"B","tutorials":[]},{"id":"a","title":"A","tutorials":[]}])");
    const JSONValue with = arranged(
        R"({"version": 1, "title": "C", "sections": [{"id": "s", "title": "S"}], "lessons": [{"id": "a", "title": "A", "section": "s"}, {"id": "b", "title": "B"}]})");
    EXPECT_EQ(JSONWriter::stringify(*with["sections"]), "[]");
    EXPECT_EQ(JSONWriter::stringify(*with["lessons"]), R"([{"id":"b","title":"B","tutorials":[]},{"id":"a","title":"A","tutorials":[]}])");
}

TEST(LessonOrder, Move) {
    struct Case {
        std::string lesson;
        std::optional<std::string> section;
        std::optional<std::string> before;
        Strings order;
    };
    const std::vector<Case> cases = {
        {"m1", "basics", "b1", {"u1", "u2", "m1", "b1", "b2"}},
        {"m1", "basics", std::nullopt, {"u1", "u2", "b1", "b2", "m1"}},
        {"b1", "basics", "b1", {"u1", "u2", "b2", "b1", "m1"}},
        {"m1", "basics", "u1", {"u1", "u2", "b1", "b2", "m1"}},
        {"b2", std::nullopt, "u2", {"u1", "b2", "u2", "b1", "m1"}},
        {"b2", std::nullopt, std::nullopt, {"u1", "u2", "b2", "b1", "m1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lesson);
        WendlorinCollection moved = course();
        moved.move(c.lesson, c.section, c.before);
        EXPECT_EQ(idsOf(moved.orderedLessons()), c.order);
        // The section "more" stays, even when the move leaves it empty.
        EXPECT_EQ(moved.sections.size(), 2u);
    }

    WendlorinCollection c = course();
    EXPECT_EQ(failure([&] { c.move("zz", std::nullopt, std::nullopt); }), "There is no lesson zz in Course.");
    EXPECT_EQ(failure([&] { c.move("u1", "zz", std::nullopt); }), "There is no section zz in Course.");
    WendlorinCollection blank = WendlorinCollection::fromJSON(parse(
        R"({"version": 1, "title": "C", "sections": [{"id": "s", "title": " "}], "lessons": [{"id": "a", "title": "A"}]})"));
    EXPECT_EQ(failure([&] { blank.move("a", std::nullopt, std::nullopt); }), "Give each section a title.");
}

TEST(LessonOrder, AppendLesson) {
    WendlorinCollection c = course();
    c.appendLesson(CollectionLesson("new", "New", {{"t", std::nullopt, "en"}}));
    EXPECT_EQ(c.lessons.back().section, "more");
    EXPECT_EQ(JSONWriter::stringify(c.lessons.back().json()),
              R"({"id":"new","title":"New","section":"more","tutorials":[{"tutorial":"t","language":"en"}]})");
    EXPECT_EQ(c.order().lessons().back(), "new");

    WendlorinCollection flat = WendlorinCollection::fromJSON(parse(R"({"version": 1, "title": "C", "lessons": []})"));
    flat.appendLesson(CollectionLesson("a", "A", {}));
    EXPECT_FALSE(flat.lessons.back().section);
}

TEST(LessonOrder, SectionIDs) {
    EXPECT_EQ(WendlorinCollection::sectionID("Lesson plans", {}), "section-plans");
    EXPECT_EQ(WendlorinCollection::sectionID("2024", {}), "section-2024");
    EXPECT_EQ(WendlorinCollection::sectionID("Basics", {"basics"}), "basics-2");
    // A title without letters or digits gives "lesson", which is no "lesson-" id.
    EXPECT_EQ(WendlorinCollection::sectionID("???", {}), "lesson");
}

} // namespace
} // namespace DodedaZid::LevelsTests
