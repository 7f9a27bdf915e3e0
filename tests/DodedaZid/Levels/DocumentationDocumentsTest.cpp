#include "DodedaZid/Documents/DocumentationDocuments.h"
#include "DodedaZid/Documents/JSONPatch.h"

#include "LevelsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::LevelsTests {
namespace {

using Kind = DocumentationDocuments::Kind;

const std::string digest(64, 'a');

JSONValue validImage() {
    return parse(R"({
      "version": 1, "id": "hero", "revision": 1, "title": "Hero", "purpose": "Show the menu", "featureIds": ["menu"],
      "platform": "desktop", "caption": "The menu", "alt": "A menu",
      "capturePlan": {"requiredState": "", "setup": "", "expectedResult": "", "fixture": "", "targetHints": "", "appVersion": null,
                      "appState": {"Signed in": "yes"}},
      "sources": [{
        "id": "shot", "path": "source/documentation/shot.png", "sha256": ")" + digest + R"(", "width": 1280, "height": 800, "scale": 2,
        "capturedAt": "2024-01-01T00:00:00Z", "appVersion": "1.0", "platform": "desktop",
        "target": {"kind": "window", "identity": "w", "application": "App", "urlOrigin": "", "logicalWidth": 640, "logicalHeight": 400},
        "contextKey": ")" + digest + R"(",
        "provenance": {"project": "p", "sceneId": "s", "takeId": "t", "sourceSeconds": null, "cursorIncluded": false},
        "controls": [[0, 0, 10, 10]], "controlLabels": ["OK"]
      }],
      "sourceId": "shot",
      "crop": {"x": 0, "y": 0, "width": 1280, "height": 800},
      "annotations": [{"id": "a1", "type": "arrow", "x": 10, "y": 10, "width": 20, "height": 20, "endX": 110, "endY": 60,
                       "text": "", "target": "", "color": null, "fontSize": null,
                       "targetBounds": {"x": 100, "y": 50, "width": 20, "height": 10}}],
      "exportWidth": 800,
      "review": null,
      "exports": {"key": ")" + digest + R"(", "master": {"path": "output/documentation/hero.png", "width": 800, "height": 500,
                  "bytes": 1000, "sha256": ")" + digest + R"("}, "article": null, "displayWidth": 800, "createdAt": "now"}
    })");
}

// The valid image with one patch applied.
JSONValue image(const std::string& patch) { return JSONPatch::apply(parse(patch), validImage()); }

std::string imageFailure(const std::string& patch) {
    const JSONValue document = image(patch);
    return failure([&] { DocumentationDocuments::validate(Kind::image, document, "$"); });
}

TEST(DocumentationDocuments, PathsKindsAndIDs) {
    EXPECT_EQ(DocumentationDocuments::indexPath, "documentation/index.json");
    EXPECT_EQ(DocumentationDocuments::imagePath("hero"), "documentation/images/hero.json");
    EXPECT_EQ(DocumentationDocuments::articlePath("intro"), "documentation/articles/intro.json");
    EXPECT_EQ(parseDocumentationKind("index"), Kind::index);
    EXPECT_EQ(parseDocumentationKind("article"), Kind::article);
    EXPECT_FALSE(parseDocumentationKind("Index"));
    EXPECT_EQ(toString(Kind::image), "image");
    EXPECT_TRUE(DocumentationDocuments::isID("a"));
    EXPECT_TRUE(DocumentationDocuments::isID("a" + std::string(79, '-')));
    EXPECT_FALSE(DocumentationDocuments::isID("a" + std::string(80, '-')));
    EXPECT_FALSE(DocumentationDocuments::isID("1a"));
    EXPECT_FALSE(DocumentationDocuments::isID("a\n"));
    EXPECT_TRUE(DocumentationDocuments::openedStates().contains("popover"));
    EXPECT_FALSE(DocumentationDocuments::openedStates().contains("window"));
}

TEST(DocumentationDocuments, AValidImagePasses) {
    EXPECT_NO_THROW(DocumentationDocuments::validate(Kind::image, validImage(), "$"));
    const std::vector<std::string> passing = {
        // Exactly 80 megapixels.
        R"([{"op":"replace","path":"/sources/0/width","value":10000},{"op":"replace","path":"/sources/0/height","value":8000}])",
        R"([{"op":"replace","path":"/sourceId","value":null},{"op":"replace","path":"/crop","value":null},)"
        R"({"op":"replace","path":"/annotations/0/targetBounds","value":null}])",
        // Bounds that end at the picture's edges; an end point on the edge of the bounds.
        R"([{"op":"replace","path":"/annotations/0/targetBounds","value":{"x":1270,"y":790,"width":10,"height":10}},)"
        R"({"op":"replace","path":"/annotations/0/endX","value":1280},{"op":"replace","path":"/annotations/0/endY","value":790}])",
        R"([{"op":"replace","path":"/annotations/0/type","value":"magnifier"},)"
        R"({"op":"add","path":"/annotations/0/fromBounds","value":{"x":1,"y":1,"width":1,"height":1}}])",
        R"([{"op":"replace","path":"/annotations/0/type","value":"drag"}])",
        R"([{"op":"remove","path":"/sources/0/controls"},{"op":"replace","path":"/sources/0/controlLabels","value":[]}])",
        R"([{"op":"remove","path":"/capturePlan/appState"}])",
        R"([{"op":"add","path":"/reader","value":{"action":"click","shows":"menu","trigger":{"control":"File","shownIn":"this"}}},)"
        R"({"op":"add","path":"/display","value":null}])",
        R"([{"op":"replace","path":"/review","value":{"key":")" + digest + R"(","at":"now","evidence":"seen","checks":{"any":1}}}])",
        R"([{"op":"add","path":"/exports/madeWithMark","value":true}])",
    };
    for (const std::string& patch : passing) {
        SCOPED_TRACE(patch);
        EXPECT_NO_THROW(DocumentationDocuments::validate(Kind::image, image(patch), "$"));
    }
}

TEST(DocumentationDocuments, ImageRulesBeyondTheSchema) {
    struct Case {
        std::string patch;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"([{"op":"copy","from":"/sources/0","path":"/sources/-"}])", "Duplicate sources IDs"},
        {R"([{"op":"copy","from":"/annotations/0","path":"/annotations/-"}])", "Duplicate annotations IDs"},
        {R"([{"op":"replace","path":"/sources/0/width","value":10001},{"op":"replace","path":"/sources/0/height","value":8000}])",
         "Image exceeds 80 megapixels or has fractional dimensions"},
        {R"([{"op":"replace","path":"/sources/0/width","value":1280.5}])", "Image exceeds 80 megapixels or has fractional dimensions"},
        {R"([{"op":"replace","path":"/sources/0/path","value":"source/shot.png"}])", "Originals must be immutable documentation sources"},
        {R"([{"op":"replace","path":"/sourceId","value":"other"}])", "Selected image source is missing"},
        {R"([{"op":"replace","path":"/sourceId","value":null}])", "Crop is outside the original screenshot"},
        {R"([{"op":"replace","path":"/crop/width","value":1281}])", "Crop is outside the original screenshot"},
        {R"([{"op":"replace","path":"/crop","value":null},{"op":"replace","path":"/sourceId","value":null}])",
         "Target bounds are outside the original screenshot"},
        {R"([{"op":"replace","path":"/annotations/0/targetBounds/y","value":791}])", "Target bounds are outside the original screenshot"},
        {R"([{"op":"replace","path":"/annotations/0/endX","value":121}])", "Arrow target must be inside its target bounds"},
        {R"([{"op":"replace","path":"/annotations/0/endY","value":49}])", "Arrow target must be inside its target bounds"},
        {R"([{"op":"add","path":"/sources/0/appState","value":{"1st": "x"}}])",
         "appState name \"1st\" must be letters, digits, spaces, - and _ (at most 40)"},
        {R"([{"op":"replace","path":"/sources/0/controlLabels","value":["OK","Cancel"]}])",
         "controlLabels must name each of the original's controls"},
        {R"([{"op":"remove","path":"/sources/0/controls"}])", "controlLabels must name each of the original's controls"},
        {R"([{"op":"add","path":"/sources/0/controlRoles","value":[]}])", "controlRoles must give each of the original's controls its role"},
        {R"([{"op":"replace","path":"/exports/master/path","value":"output/hero.png"}])", "Invalid documentation export path"},
        {R"([{"op":"replace","path":"/exports/article","value":{"path":"x/a.png","width":1,"height":1,"bytes":1,"sha256":")" + digest +
             R"("}}])",
         "Invalid documentation export path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        EXPECT_EQ(imageFailure(c.patch), c.message);
    }
}

TEST(DocumentationDocuments, SchemasRefuseWithTheMembersPath) {
    struct Case {
        std::string patch;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"([{"op":"remove","path":"/sourceId"}])", "$.sourceId: is required."},
        {R"([{"op":"replace","path":"/exportWidth","value":700}])", "$.exportWidth: choose 600, 800, 1000."},
        {R"([{"op":"add","path":"/sources/0/controls/-","value":[1,2,3,4,5]}])", "$.sources[0].controls[1]: has too many items."},
        {R"([{"op":"add","path":"/extra","value":1}])", "$.extra: is not a supported field."},
        {R"([{"op":"replace","path":"/annotations/0/type","value":"star"}])",
         "$.annotations[0].type: choose \"arrow\", \"callout\", \"box\", \"highlight\", \"label\", \"badge\", \"redaction\", "
         "\"magnifier\", \"drag\"."},
        {R"([{"op":"add","path":"/reader","value":{"action":"tap","shows":"menu"}}])", "$.reader: does not match an allowed value."},
        {R"([{"op":"replace","path":"/sources/0/path","value":"../shot.png"}])",
         "$.sources[0].path: must be a safe project-relative path, never a URL, absolute path or traversal."},
        {R"([{"op":"replace","path":"/version","value":2}])", "$.version: must be 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patch);
        EXPECT_EQ(imageFailure(c.patch), c.message);
    }
    JSONValue labels = validImage();
    labels = JSONPatch::apply(parse(R"([{"op":"replace","path":"/sources/0/controlLabels","value":[]}])"), labels);
    labels.objectValue()->get("sources")->arrayValue()->at(0).objectValue()->set("controlLabels",
                                                                                 JSONValue(JSONValue::Array(2001, JSONValue("x"))));
    EXPECT_EQ(failure([&] { DocumentationDocuments::validate(Kind::image, labels, "$"); }), "$.sources[0].controlLabels: has too many items.");
}

TEST(DocumentationDocuments, IndexAndArticle) {
    const JSONValue index = parse(R"({"version": 1, "imageIds": ["hero"], "articleIds": []})");
    EXPECT_NO_THROW(DocumentationDocuments::validate(Kind::index, index, "$"));
    const std::vector<std::string> passing = {
        R"([{"op":"add","path":"/site","value":null}])",
        R"([{"op":"add","path":"/site","value":{"columnWidth":700}}])",
        R"([{"op":"add","path":"/brand","value":{"id":"b","version":1,"font":"Documentation Open Sans","color":"#112233",)"
        R"("textColor":"#ffffff","fontSize":14,"strokeWidth":2,"badgeSize":24,"arrowSize":10,"padding":4,"labelColor":"#000000"}}])",
    };
    for (const std::string& patch : passing)
        EXPECT_NO_THROW(DocumentationDocuments::validate(Kind::index, JSONPatch::apply(parse(patch), index), "$")) << patch;
    EXPECT_EQ(failure([&] {
                  DocumentationDocuments::validate(Kind::index, JSONPatch::apply(parse(R"([{"op":"add","path":"/site","value":{"width":1}}])"), index),
                                                   "doc");
              }),
              "doc.site: does not match an allowed value.");
    EXPECT_EQ(failure([&] {
                  DocumentationDocuments::validate(Kind::index, parse(R"({"version": 1, "imageIds": ["a", "a"], "articleIds": []})"), "$");
              }),
              "$.imageIds: items must be unique.");

    const JSONValue article = parse(R"({"version": 1, "id": "intro", "revision": 2, "title": "Intro", "featureIds": [],
        "markdown": "# Intro", "relatedTutorials": [{"title": "T", "url": "https://x"}],
        "exports": {"key": ")" + digest + R"(", "path": "output/documentation/intro.html", "createdAt": "now"}})");
    EXPECT_NO_THROW(DocumentationDocuments::validate(Kind::article, article, "$"));
    EXPECT_EQ(failure([&] {
                  DocumentationDocuments::validate(Kind::article, JSONPatch::apply(parse(R"([{"op":"add","path":"/exports/size","value":1}])"), article),
                                                   "$");
              }),
              "$.exports: does not match an allowed value.");
    EXPECT_EQ(failure([&] {
                  DocumentationDocuments::validate(Kind::article, JSONPatch::apply(parse(R"([{"op":"replace","path":"/revision","value":0}])"), article),
                                                   "$");
              }),
              "$.revision: must be at least 1.");
}

TEST(DocumentationDocuments, AppState) {
    const auto check = [](const std::string& text) {
        const JSONValue value = parse(text);
        DocumentationDocuments::validateAppState(&value);
    };
    EXPECT_NO_THROW(DocumentationDocuments::validateAppState(nullptr));
    EXPECT_NO_THROW(check("null"));
    EXPECT_NO_THROW(check(R"({")" + std::string(40, 'a') + R"(": "x", "A b_c-d": ")" + std::string(200, 'v') + R"("})"));
    EXPECT_EQ(failure([&] { check("[]"); }), "appState must be an object of names and text values");
    EXPECT_EQ(failure([&] { check(R"({")" + std::string(41, 'a') + R"(": "x"})"); }),
              "appState name \"" + std::string(41, 'a') + "\" must be letters, digits, spaces, - and _ (at most 40)");
    EXPECT_EQ(failure([&] { check(R"({"Mode": ")" + std::string(201, 'v') + R"("})"); }),
              "appState Mode must be text of at most 200 characters");
    EXPECT_EQ(failure([&] { check(R"({"Mode": 1})"); }), "appState Mode must be text of at most 200 characters");
    std::string many = "{";
    for (int i = 0; i < 31; ++i)
        many += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\": \"v\"";
    EXPECT_EQ(failure([&] { check(many + "}"); }), "appState has at most 30 entries");
}

} // namespace
} // namespace DodedaZid::LevelsTests
