#include "GraphicsKit/Brand/BrandKit.h"
#include "GraphicsKit/Templates/TemplatePackage.h"
#include "KitFixtures.h"
#include "tests/Support/TemporaryFolder.h"

#include "PlatformKit/Files/FileIO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

using namespace GraphicsKit;
using DodedaZid::JSONValue;
using WendlorinTests::minimalKitJSON;
using WendlorinTests::setAt;

namespace {

const std::string dash = "\xE2\x80\x93";
const std::string transitionList =
    "cut, fade, dip, wipe, blur, circle, window, stripes, split, blinds, columns, mosaic, halftone, blocks, tiles, "
    "letterbox, sheet, rings, panel, push, zoom";

std::vector<std::string> problemsOf(const BrandKit& kit, const std::optional<std::filesystem::path>& folder = {}) {
    try {
        kit.validate(folder);
    } catch (const BrandKitError& error) {
        return error.problems();
    }
    return {};
}

std::vector<std::string> problemsOf(const JSONValue& document) { return problemsOf(BrandKit::read(document)); }

void writePNG(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(4 * width * height, 200);
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr));
}

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

void writePackage(const std::filesystem::path& folder, const std::string& kind, const std::string& fields = "[]",
                  const std::string& sample = "{}") {
    writeText(folder / "template.json", R"({"format":"bramel-template","version":1,"id":"pkg","name":"Package",
      "kind":")" + kind + R"(","defaultDuration":3,"fields":)" + fields + R"(,"sample":)" + sample + "}");
    writeText(folder / "index.html", "<html></html>");
}

TEST(BrandKitValidation, ListsEveryProblemInRuleOrder) {
    JSONValue document = minimalKitJSON();
    setAt(document, "corners.radius", 500);
    setAt(document, "id", "Harbor");
    setAt(document, "format", "other");
    EXPECT_EQ(problemsOf(document),
              (std::vector<std::string>{"format must be \"bramel-brand-kit\".",
                                        "id must be 1" + dash + "64 lowercase letters, digits or dashes.",
                                        "corners.radius must be 0" + dash + "200 design pixels."}));

    document = minimalKitJSON();
    setAt(document, "version", 2);
    setAt(document, "name", " \t ");
    setAt(document, "colors.gradient.stops", DodedaZid::JSONParser::parse(R"([{"color":"#000","offset":1.5}])"));
    setAt(document, "colors.panelGradient",
          DodedaZid::JSONParser::parse(R"({"angle":0,"stops":[{"color":"#000","offset":0},{"color":"#000","offset":0.6},
            {"color":"#000","offset":0.4},{"color":"#000","offset":1}]})"));
    setAt(document, "colors.scrim", JSONValue::array({"#000"}));
    setAt(document, "fonts.title.family", " ");
    setAt(document, "fonts.body.weight", 950);
    setAt(document, "logo", DodedaZid::JSONParser::parse(R"({"file":"/abs/logo.png","width":2881,"height":10})"));
    setAt(document, "icon", "icon.gif");
    setAt(document, "source", std::string(2001, 'x'));
    setAt(document, "design", "aurora");
    setAt(document, "thumbnail.layout", "panel");
    setAt(document, "thumbnail.heading", std::string(91, 'h'));
    setAt(document, "thumbnail.panelSlant", 1600.5);
    setAt(document, "thumbnail.openArea", DodedaZid::JSONParser::parse(R"({"x":-100,"y":0,"width":0,"height":5})"));
    setAt(document, "transition.type", "slide");
    setAt(document, "transition.seconds", 5.01);
    setAt(document, "transition.suggested", JSONValue::array({"nope"}));
    setAt(document, "lowerThird.kickerGap", 121);
    setAt(document, "cursor.size", 4);
    setAt(document, "cursor.smoothing", 1.1);
    setAt(document, "cursor.style", "White-Arrow");
    setAt(document, "keyPresses.position", "bottom-center");
    setAt(document, "keyPresses.style", "boxes");
    setAt(document, "keyPresses.font", "serif");
    setAt(document, "keyPresses.size", 2.5);
    setAt(document, "canvas.padding", 0.26);
    setAt(document, "canvas.background", "Gradient");
    setAt(document, "canvas.video", "movie.webm");
    setAt(document, "annotations.motion", "slide");
    setAt(document, "annotations.fontWeight", 99);
    setAt(document, "annotations.outlineWidth", 8.5);
    setAt(document, "templates", DodedaZid::JSONParser::parse(R"({"Title":"t","intro":"../t"})"));
    EXPECT_EQ(problemsOf(document),
              (std::vector<std::string>{
                  "version must be 1.",
                  "name must be 1" + dash + "120 characters.",
                  "colors.gradient needs 2" + dash + "8 stops.",
                  "colors.gradient.stops[0].offset must be between 0 and 1.",
                  "colors.panelGradient.stops must be in increasing offset order.",
                  "colors.scrim needs exactly two colours (centre, edge).",
                  "fonts.title.family is empty.",
                  "fonts.body.weight must be 100" + dash + "900.",
                  "logo width and height must be positive design pixels within 2880 \xC3\x97 1620.",
                  "icon must be a PNG (decision 0323).",
                  "source must be at most 2000 characters.",
                  "thumbnail.layout must be one of window, glow, stage, own.",
                  "thumbnail.heading must be at most 90 characters.",
                  "thumbnail.panelSlant must be 0" + dash + "1600 design pixels.",
                  "thumbnail.openArea must be a rectangle with a positive width and height, in design pixels.",
                  "transition.type must be one of " + transitionList + ".",
                  "transition.seconds must be 0" + dash + "5.",
                  "transition.suggested must name two or three different transitions.",
                  "transition.suggested: nope is not a transition; one of " + transitionList + ".",
                  "lowerThird.kickerGap must be 0" + dash + "120 design pixels.",
                  "cursor.size must be 0.5 to 3 times the recorded cursor.",
                  "cursor.smoothing must be 0 (as recorded) to 1.",
                  "cursor.style must be one of system, arrow, white-arrow, hand, touch.",
                  "keyPresses.position must be one of bottom, bottom-left, bottom-right, top, top-left, top-right.",
                  "keyPresses.style must be keys or label.",
                  "keyPresses.font must be system or brand.",
                  "keyPresses.size must be 0.5 to 2 times the default.",
                  "canvas.padding must be 0 to 0.25 of the video's height.",
                  "canvas.background is gradient, background, surface, image, video or a colour such as #1E2A44.",
                  "canvas.video must be an MP4, MOV or M4V movie.",
                  "annotations.outlineWidth must be 0" + dash + "8 pixels.",
                  "annotations.fontWeight must be 100" + dash + "900.",
                  "annotations.motion must be draw, fade or none.",
                  "templates: \xE2\x80\x9CTitle\xE2\x80\x9D must be 1" + dash + "64 lowercase letters, digits or dashes.",
                  "templates.intro: ../t must be a folder inside the kit folder.",
                  "/abs/logo.png: files must be relative paths inside the kit folder.",
              }));
}

TEST(BrandKitValidation, BoundariesThatPass) {
    struct Case {
        const char* key;
        JSONValue value;
    };
    const std::vector<Case> cases = {
        {"corners.radius", 200}, {"corners.radius", 0}, {"transition.seconds", 5},
        {"transition.suggested", JSONValue::array({"fade", "fade"})},  // refused: checked below
        {"cursor.size", 0.5}, {"cursor.size", 3}, {"keyPresses.size", 2}, {"canvas.padding", 0.25},
        {"canvas.background", "#1E2A44"}, {"canvas.background", "white"}, {"canvas.background", "rgba(1,2,3,0.5)"},
        {"canvas.video", "clip.MOV"}, {"thumbnail.heading", std::string(90, 'h')},
        {"thumbnail.openArea", DodedaZid::JSONParser::parse(R"({"x":-100,"y":0,"width":1,"height":1})")},
        {"lowerThird.kickerGap", 120}, {"name", std::string(120, 'n')}, {"name", "\n"},
        {"annotations.fontWeight", 450}, {"annotations.padding", 2}, {"annotations.highlightOpacity", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value.description());
        JSONValue document = minimalKitJSON();
        setAt(document, c.key, c.value);
        if (std::string(c.key) == "transition.suggested")
            EXPECT_EQ(problemsOf(document),
                      (std::vector<std::string>{"transition.suggested must name two or three different transitions."}));
        else if (std::string(c.key) == "canvas.video")
            EXPECT_EQ(problemsOf(document), (std::vector<std::string>{}));
        else
            EXPECT_EQ(problemsOf(document), (std::vector<std::string>{}));
    }
    // 45 characters outside the Basic Multilingual Plane are 90 UTF-16 units; 46 are too many.
    std::string emoji;
    for (int i = 0; i < 45; ++i)
        emoji += "\xF0\x9F\x98\x80";
    JSONValue document = minimalKitJSON();
    setAt(document, "thumbnail.heading", emoji);
    EXPECT_TRUE(problemsOf(document).empty());
    setAt(document, "thumbnail.heading", emoji + "\xF0\x9F\x98\x80");
    EXPECT_EQ(problemsOf(document), (std::vector<std::string>{"thumbnail.heading must be at most 90 characters."}));
    // Names and sources count graphemes: 120 accented letters in decomposed form pass.
    std::string decomposed;
    for (int i = 0; i < 120; ++i)
        decomposed += "e\xCC\x81";
    setAt(document, "thumbnail.heading", "ok");
    setAt(document, "name", decomposed);
    EXPECT_TRUE(problemsOf(document).empty());
}

TEST(BrandKitValidation, CanvasSuggestedAndLayoutRules) {
    struct Case {
        std::vector<std::pair<std::string, JSONValue>> set;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {{{"canvas.background", "image"}}, {"canvas.background image needs canvas.image, a picture of the kit."}},
        {{{"canvas.background", "video"}}, {"canvas.background video needs canvas.video, a movie of the kit."}},
        {{{"canvas.video", "clip"}}, {"canvas.video must be an MP4, MOV or M4V movie."}},
        {{{"transition.suggested", JSONValue::array({"fade"})}},
         {"transition.suggested must name two or three different transitions."}},
        {{{"transition.suggested", JSONValue::array({})}},
         {"transition.suggested must name two or three different transitions."}},
        {{{"transition.suggested", JSONValue::array({"fade", "spin"})}},
         {"transition.suggested: spin is not a transition; one of " + transitionList + "."}},
        {{{"transition.suggested", JSONValue::array({"fade", "cut"})}, {"transition.type", "fade"}}, {}},
        {{{"design", "aurora"}, {"thumbnail.layout", "own"}},
         {"thumbnail.layout own needs thumbnail.template (a layered thumbnail template in the kit folder)."}},
        {{{"thumbnail.template", "t.json"}, {"thumbnail.layout", "own"}}, {}},
        {{{"thumbnail.template", "t.json"}, {"thumbnail.layout", "glow"}},
         {"thumbnail.layout must be one of panel, band, picture, own."}},
        {{{"cursor.size", 4}, {"keyPresses.style", "boxes"}},
         {"cursor.size must be 0.5 to 3 times the recorded cursor.", "keyPresses.style must be keys or label."}},
        {{{"thumbnail.heading", std::string(91, 'x')}, {"lowerThird.kickerGap", 500}},
         {"thumbnail.heading must be at most 90 characters.", "lowerThird.kickerGap must be 0" + dash + "120 design pixels."}},
    };
    for (const auto& c : cases) {
        JSONValue document = minimalKitJSON();
        std::string trace;
        for (const auto& [key, value] : c.set) {
            setAt(document, key, value);
            trace += key + "=" + value.description() + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(problemsOf(document), c.problems);
    }
}

TEST(BrandKitValidation, SafeRelativePaths) {
    for (const char* path : {"a/b.png", "logo.png", "a/.hidden"})
        EXPECT_TRUE(BrandKit::isSafeRelativePath(path)) << path;
    for (const char* path : {"", "/abs", "~/x", "a//b", "a/", "./a", "a/../b", "..", "a\\b"})
        EXPECT_FALSE(BrandKit::isSafeRelativePath(path)) << path;
    EXPECT_FALSE(BrandKit::isSafeRelativePath(std::string("logo.png\0/../../etc/passwd", 26)));

    // A NUL inside a referenced path is refused rather than cut short at the system call.
    WendlorinTests::TemporaryFolder folder;
    writeText(folder / "logo.png", "x");
    auto kit = WendlorinTests::minimalKit();
    kit.logo = BrandLogo{std::string("logo.png\0.svg", 13), 10, 10, std::nullopt};
    EXPECT_EQ(problemsOf(kit, folder.path()),
              (std::vector<std::string>{std::string("logo.png\0.svg", 13) +
                                        ": files must be relative paths inside the kit folder."}));
}

TEST(BrandKitValidation, TabIconsReadThroughTheirPNGHeader) {
    WendlorinTests::TemporaryFolder folder;
    writePNG(folder / "wide.png", 40, 32);
    writePNG(folder / "wider.png", 41, 32);
    writePNG(folder / "small.png", 31, 31);
    writePNG(folder / "icon.PNG", 64, 64);
    writeText(folder / "fake.png", "GIF89a not a png");
    EXPECT_EQ(BrandKit::iconProblem(folder / "wide.png"), std::nullopt);
    EXPECT_EQ(BrandKit::iconProblem(folder / "icon.PNG"), std::nullopt);
    EXPECT_EQ(BrandKit::iconProblem(folder / "wider.png"),
              "The tab icon must be square; wider.png is 41 \xC3\x97 32 pixels.");
    EXPECT_EQ(BrandKit::iconProblem(folder / "small.png"),
              "The tab icon must be at least 32 pixels; small.png is 31 \xC3\x97 31.");
    EXPECT_EQ(BrandKit::iconProblem(folder / "fake.png"), "fake.png is not a readable PNG.");
    EXPECT_EQ(BrandKit::iconProblem(folder / "icon.gif"), "The tab icon must be a PNG.");
    std::filesystem::create_directory(folder / "dir.png");
    EXPECT_EQ(BrandKit::iconProblem(folder / "dir.png"), "dir.png is not a readable PNG.");

    auto kit = WendlorinTests::minimalKit();
    kit.icon = "small.png";
    EXPECT_EQ(problemsOf(kit, folder.path()),
              (std::vector<std::string>{"The tab icon must be at least 32 pixels; small.png is 31 \xC3\x97 31."}));
    EXPECT_EQ(problemsOf(kit), (std::vector<std::string>{}));  // no folder: no file is opened
    kit.icon = "gone.png";
    EXPECT_EQ(problemsOf(kit, folder.path()), (std::vector<std::string>{"gone.png is missing from the kit folder."}));
}

TEST(BrandKitValidation, LoadingReportsUnreadableAndInvalidKits) {
    WendlorinTests::TemporaryFolder temporary;
    const auto harbor = temporary.path() / "harbor";
    std::filesystem::create_directory(harbor);
    try {
        BrandKit::load(harbor);
        ADD_FAILURE();
    } catch (const BrandKitError& error) {
        EXPECT_EQ(error.problems(),
                  (std::vector<std::string>{"brand.json could not be read in harbor: No such file or directory"}));
    }
    auto expectLoad = [&](const std::string& text, std::vector<std::string> problems) {
        writeText(harbor / "brand.json", text);
        try {
            BrandKit::load(harbor);
            EXPECT_TRUE(problems.empty());
        } catch (const BrandKitError& error) {
            EXPECT_EQ(error.problems(), problems);
        }
    };
    JSONValue document = minimalKitJSON();
    document.objectValue()->remove("corners");
    expectLoad(document.description(), {"brand.json is not a valid brand kit: missing corners"});
    document = minimalKitJSON();
    setAt(document, "colors.primary", "#12");
    expectLoad(document.description(),
               {"brand.json is not a valid brand kit: colors.primary: \xE2\x80\x9C#12\xE2\x80\x9D is not a colour. Use "
                "#rrggbb or rgba(r, g, b, a)."});
    document = minimalKitJSON();
    setAt(document, "version", 2);
    setAt(document, "logo", DodedaZid::JSONParser::parse(R"({"file":"logo.png","width":10,"height":10})"));
    expectLoad(document.description(), {"version must be 1.", "logo.png is missing from the kit folder."});

    // An oversized file is refused whole rather than read into memory.
    {
        std::ofstream big(harbor / "brand.json");
        big << std::string(16 * 1024 * 1024 + 1, ' ');
    }
    try {
        BrandKit::load(harbor);
        ADD_FAILURE();
    } catch (const BrandKitError& error) {
        EXPECT_EQ(error.problems(), (std::vector<std::string>{"brand.json could not be read in harbor: File too large"}));
    }

    // A FIFO where brand.json belongs is refused without waiting for a writer.
    std::filesystem::remove(harbor / "brand.json");
    ASSERT_EQ(::mkfifo((harbor / "brand.json").c_str(), 0600), 0);
    EXPECT_THROW(BrandKit::load(harbor), BrandKitError);
}

TEST(BrandKitValidation, TemplatePackagesInTheirRoles) {
    WendlorinTests::TemporaryFolder temporary;
    const auto kitFolder = temporary.path();
    writePackage(kitFolder / "t" / "lower", "scene");
    writePackage(kitFolder / "t" / "caption", "caption");
    writePackage(kitFolder / "t" / "title", "overlay",
                 R"([{"name":"heading","type":"text","required":true},{"name":"badge","type":"text","required":true},
                     {"name":"tone","type":"text","required":true,"default":"warm"}])",
                 R"({"heading":"Hello","badge":"new"})");
    writePackage(kitFolder / "t" / "intro", "scene");
    std::filesystem::create_directories(kitFolder / "t" / "empty");
    writeText(kitFolder / "t" / "broken" / "template.json", R"({"format":"bramel-template"})");

    auto kit = WendlorinTests::minimalKit();
    kit.templates = std::map<std::string, std::string>{{"lower-third", "t/lower"}, {"panel", "t/caption"},
                                                       {"title", "t/title"},       {"intro", "t/intro"},
                                                       {"end", "t/empty"},         {"list", "t/broken"}};
    EXPECT_EQ(kit.templateProblems(kitFolder),
              (std::vector<std::string>{
                  "templates.end (t/empty): template.json could not be read in empty.",
                  "templates.list (t/broken): template.json is not a valid template description: missing version",
                  "templates.lower-third: lower-third is drawn over footage, so its template must be an overlay "
                  "(transparent around the graphic).",
                  "templates.panel: a brand template draws a scene or an overlay, not a caption.",
                  "templates.title: the field \xE2\x80\x9C" "badge\xE2\x80\x9D is required, but scenes give title only "
                  "heading, lines, note, size, logo, exit, template, durationSeconds; make it optional or give it a "
                  "default.",
              }));
    EXPECT_EQ(kit.templateProblems(std::nullopt), (std::vector<std::string>{}));

    EXPECT_EQ(kit.templateFiles(kitFolder),
              (std::vector<std::string>{"t/caption/index.html", "t/caption/template.json", "t/intro/index.html",
                                        "t/intro/template.json", "t/lower/index.html", "t/lower/template.json",
                                        "t/title/index.html", "t/title/template.json"}));
    kit.templates = std::map<std::string, std::string>{{"a", "../shared"}, {"b", "/abs"}, {"c", "~/x"},
                                                       {"d", "a//b"},      {"e", "t/"},   {"f", "t\\intro"}};
    EXPECT_TRUE(kit.templateFiles(kitFolder).empty());

    std::map<std::string, std::string> many;
    for (int i = 0; i < 25; ++i)
        many["t" + std::to_string(i)] = "t/intro";
    kit.templates = many;
    const auto problems = kit.templateProblems(kitFolder);
    EXPECT_EQ(problems, (std::vector<std::string>{"templates may name at most 24 templates."}));
}

TEST(BrandKitValidation, TemplatePackageFilesStayInside) {
    WendlorinTests::TemporaryFolder temporary;
    writePackage(temporary / "pkg", "overlay");
    writeText(temporary / "outside.css", "body{}");
    writeText(temporary / "pkg" / ".DS_Store", "x");
    std::filesystem::create_symlink(temporary / "outside.css", temporary / "pkg" / "shared.css");
    try {
        TemplatePackage::load(temporary / "pkg");
        ADD_FAILURE();
    } catch (const TemplateError& error) {
        EXPECT_EQ(error.problems(), (std::vector<std::string>{"shared.css points outside the package."}));
    }
    std::filesystem::remove(temporary / "pkg" / "shared.css");
    EXPECT_EQ(TemplatePackage::load(temporary / "pkg").files(),
              (std::vector<std::string>{"index.html", "template.json"}));
}

TEST(BrandKitValidation, Warnings) {
    auto kit = WendlorinTests::minimalKit();  // white background, near-black text, no logo
    EXPECT_EQ(kit.warnings(),
              (std::vector<std::string>{"No logo: templates that show a logo will leave it out."}));
    kit.colors.text = BrandColor::white;
    kit.colors.primary = BrandColor::fromCSS("#ffff00");
    kit.colors.secondary = BrandColor::black;
    kit.colors.background = BrandColor::black;
    kit.logo = BrandLogo{"logo.png", 100, 50, true};
    EXPECT_EQ(kit.warnings(),
              (std::vector<std::string>{
                  "Text on primary has a contrast ratio of 1.1:1; titles need at least 3:1 to stay readable.",
                  "The logo is the \"Your logo\" placeholder: tutorials leave it out until it is replaced with a real logo.",
                  "The brand has light surfaces but no logoOnLight: a light logo may not show on them."}));
    kit.lowerThird = LowerThirdStyle{std::nullopt, std::nullopt, std::nullopt, BrandColor::fromCSS("#ffff00")};
    kit.logoOnLight = kit.logo;
    kit.logo->placeholder.reset();
    const auto withLowerThird = kit.warnings();
    EXPECT_THAT(withLowerThird, testing::Contains("Lower-third text on background has a contrast ratio of 1.0:1; "
                                                  "labels need at least 3:1 to stay readable."));
}

} // namespace
