#include "DodedaZid/Documents/ProjectLevel.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

WendlorinProject project(const std::string& text) { return WendlorinProject::fromJSON(parse(text)); }

TEST(WendlorinProject, ReadsTheFileKeepingItsWholeSource) {
    const std::string text = R"({"version": 1.0, "title": " Acme ", "zeta": [1], "about": {"kind": "internal"},
        "profile": "any text", "brand": "acme", "online": {"url": "https://x"},
        "editions": [{"key": "pro", "title": "Pro"}, {"key": "lite", "title": "Lite", "from": "pro"}], "alpha": true})";
    const WendlorinProject read = project(text);
    EXPECT_EQ(read.title, " Acme ");
    EXPECT_EQ(JSONWriter::stringify(read.about), R"({"kind":"internal"})");
    EXPECT_FALSE(read.guideTemplate);
    EXPECT_EQ(read.profile, "any text");
    EXPECT_EQ(read.settings.brand, "acme");
    ASSERT_EQ(read.editions.size(), 2u);
    EXPECT_EQ(read.edition("lite")->from, "pro");
    EXPECT_EQ(read.edition("Lite"), nullptr);
    EXPECT_EQ(JSONWriter::stringify(read.online), R"({"url":"https://x"})");
    // Every member, those this record does not model and their order included.
    EXPECT_EQ(JSONWriter::stringify(read.source), JSONWriter::stringify(parse(text)));
}

TEST(WendlorinProject, GuideTemplateFromTheFileOrTheKindOfWork) {
    struct Case {
        std::string document;
        std::optional<std::string> guide;
    };
    const std::vector<Case> cases = {
        {R"({"version": 1, "title": "P", "template": "training"})", "training"},
        {R"({"version": 1, "title": "P", "about": {"kind": "client"}})", "handover"},
        {R"({"version": 1, "title": "P", "about": {"kind": "product"}})", "software-help"},
        {R"({"version": 1, "title": "P", "about": {"kind": "hobby"}})", std::nullopt},
        // A template that is not a string leaves the decision to the kind of work.
        {R"({"version": 1, "title": "P", "template": 3, "about": {"kind": "client"}})", "handover"},
        {R"({"version": 1, "title": "P", "template": "handover", "about": {"kind": "product"}})", "handover"},
        // Neither "about" of another kind nor "online" of another kind is an error.
        {R"({"version": 1, "title": "P", "about": "client", "online": [], "editions": {"key": "x"}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        const WendlorinProject read = project(c.document);
        EXPECT_EQ(read.guideTemplate, c.guide);
        EXPECT_TRUE(read.editions.empty());
    }
}

TEST(WendlorinProject, RefusesWithTheFilesName) {
    struct Case {
        std::string document;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"([])", "wendlorin-project.json must be an object."},
        {R"({})", "wendlorin-project.json needs version 1."},
        {R"({"version": 2, "title": "P"})", "wendlorin-project.json needs version 1."},
        {R"({"version": "1", "title": "P"})", "wendlorin-project.json needs version 1."},
        {R"({"version": 1, "title": "   "})", "wendlorin-project.json needs a title."},
        {R"({"version": 1, "title": 5})", "wendlorin-project.json needs a title."},
        {R"({"version": 1, "title": "P", "template": "Training"})",
         "wendlorin-project.json: template is handover, training, software-help, or left out for anything else."},
        {R"({"version": 1, "title": "P", "rules": [{"id": "a", "text": "x"}, {"id": "a", "text": "y"}]})",
         "wendlorin-project.json: rules: a is listed twice."},
        {R"({"version": 1, "title": "P", "output": {"fps": 30}})",
         "wendlorin-project.json: output: size, framing, annotations, keyPresses, blackOut, transition, ending; never fps, the "
         "frame rate is the person's, from Settings (decision 0191)."},
        {R"({"version": 1, "title": "P", "editions": [{"key": "pro", "title": ""}]})", "wendlorin-project.json: editions[0] (pro): a title."},
        {R"({"version": 1, "title": "P", "editions": [{"key": "pro", "title": "Pro"}, {"key": "pro", "title": "Again"}]})",
         "wendlorin-project.json: edition pro is listed twice."},
        // Repeats are tested before sources.
        {R"({"version": 1, "title": "P", "editions": [{"key": "a", "title": "A"}, {"key": "a", "title": "A"},
            {"key": "b", "title": "B", "from": "zzz"}]})",
         "wendlorin-project.json: edition a is listed twice."},
        {R"({"version": 1, "title": "P", "editions": [{"key": "b", "title": "B", "from": "zzz"}]})",
         "wendlorin-project.json: edition b is made from zzz, which is not an edition."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(failure([&] { project(c.document); }), c.message);
    }
    // An edition may be made from itself.
    EXPECT_NO_THROW(project(R"({"version": 1, "title": "P", "editions": [{"key": "a", "title": "A", "from": "a"}]})"));
}

} // namespace
} // namespace DodedaZid::LevelsTests
