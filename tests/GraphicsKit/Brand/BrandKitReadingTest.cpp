#include "GraphicsKit/Brand/BrandKit.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "KitFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace GraphicsKit;
using DodedaZid::JSONValue;
using WendlorinTests::minimalKitJSON;
using WendlorinTests::setAt;

namespace {

std::string readingFault(const std::string& text) {
    try {
        BrandKit::fromJSONText(text);
    } catch (const KitReadingFault& fault) {
        return BrandKit::describe(fault);
    }
    return "read without a fault";
}

std::string readingFaultOf(const JSONValue& document) { return readingFault(DodedaZid::JSONWriter::stringify(document)); }

TEST(BrandKitReading, StopsAtTheFirstFaultWithItsPath) {
    struct Case {
        std::string what;
        std::function<void(JSONValue&)> change;
        std::string description;
    };
    const std::vector<Case> cases = {
        {"no corners", [](JSONValue& d) { d.objectValue()->remove("corners"); }, "missing corners"},
        {"no name and no corners",
         [](JSONValue& d) {
             d.objectValue()->remove("corners");
             d.objectValue()->remove("name");
         },
         "missing name"},
        {"name a number", [](JSONValue& d) { setAt(d, "name", 5); }, "wrong type at name"},
        {"colors null", [](JSONValue& d) { setAt(d, "colors", nullptr); }, "wrong type at colors"},
        {"no gradient", [](JSONValue& d) { d.objectValue()->get("colors")->objectValue()->remove("gradient"); },
         "missing colors.gradient"},
        {"offset as text",
         [](JSONValue& d) {
             setAt(d, "colors.gradient.stops",
                   DodedaZid::JSONParser::parse(R"([{"color":"#000","offset":0},{"color":"#fff","offset":"1"}])"));
         },
         "wrong type at colors.gradient.stops[1].offset"},
        {"stop without colour",
         [](JSONValue& d) {
             setAt(d, "colors.gradient.stops", DodedaZid::JSONParser::parse(R"([{"color":"#000","offset":0},{"offset":1}])"));
         },
         "missing colors.gradient.stops[1].color"},
        {"short primary", [](JSONValue& d) { setAt(d, "colors.primary", "#12"); },
         "colors.primary: \xE2\x80\x9C#12\xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a)."},
        {"scrim colour", [](JSONValue& d) { setAt(d, "colors.scrim", JSONValue::array({"#fff", 3})); },
         "wrong type at colors.scrim[1]"},
        {"bad scrim text", [](JSONValue& d) { setAt(d, "colors.scrim", JSONValue::array({"teal-ish"})); },
         "colors.scrim[0]: \xE2\x80\x9Cteal-ish\xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a)."},
        {"fractional weight", [](JSONValue& d) { setAt(d, "fonts.title.weight", 400.5); },
         "fonts.title.weight: must be a whole number."},
        {"weight beyond exact integers", [](JSONValue& d) { setAt(d, "fonts.body.weight", 1e300); },
         "fonts.body.weight: must be a whole number."},
        {"version with a fraction", [](JSONValue& d) { setAt(d, "version", 1.5); }, "version: must be a whole number."},
        {"design in capitals", [](JSONValue& d) { setAt(d, "design", "Editorial"); },
         "design: \xE2\x80\x9C" "Editorial\xE2\x80\x9D is not one of the sixteen designs."},
        {"radius as text", [](JSONValue& d) { setAt(d, "corners.radius", "24"); }, "wrong type at corners.radius"},
        {"label shadow as text", [](JSONValue& d) { setAt(d, "annotations.labelShadow", "yes"); },
         "wrong type at annotations.labelShadow"},
        {"colour read before font size",
         [](JSONValue& d) {
             setAt(d, "annotations.fontSize", "big");
             setAt(d, "annotations.color", "nope");
         },
         "annotations.color: \xE2\x80\x9Cnope\xE2\x80\x9D is not a colour. Use #rrggbb or rgba(r, g, b, a)."},
        {"alternate colour", [](JSONValue& d) { setAt(d, "annotations.alternate.color", 1); },
         "wrong type at annotations.alternate.color"},
        {"open area without height",
         [](JSONValue& d) { setAt(d, "thumbnail.openArea", DodedaZid::JSONParser::parse(R"({"x":0,"y":0,"width":5})")); },
         "missing thumbnail.openArea.height"},
        {"suggested element", [](JSONValue& d) { setAt(d, "transition.suggested", JSONValue::array({"fade", 2})); },
         "wrong type at transition.suggested[1]"},
        {"templates value", [](JSONValue& d) { setAt(d, "templates.intro", 3); }, "wrong type at templates.intro"},
        {"draft as text", [](JSONValue& d) { setAt(d, "draft", "true"); }, "wrong type at draft"},
        {"cursor size", [](JSONValue& d) { setAt(d, "cursor.size", "big"); }, "wrong type at cursor.size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JSONValue document = minimalKitJSON();
        c.change(document);
        EXPECT_EQ(readingFaultOf(document), c.description);
    }
    // Numbers beyond the doubles, which the parser reads as infinities: the kit could not be
    // written with them again.
    std::string text = DodedaZid::JSONWriter::stringify(minimalKitJSON());
    const std::string radius = R"("radius":24)";
    EXPECT_EQ(readingFault(std::string(text).replace(text.find(radius), radius.size(), R"("radius":-2e999)")),
              "corners.radius: must be a number within the doubles.");
    const std::string offset = R"("offset":1)";
    EXPECT_EQ(readingFault(std::string(text).replace(text.find(offset), offset.size(), R"("offset":1.0E777)")),
              "colors.gradient.stops[1].offset: must be a number within the doubles.");
    EXPECT_EQ(readingFault("[1, 2]"), "wrong type at ");
    EXPECT_THAT(readingFault(""), testing::StartsWith(": Invalid JSON at byte 0"));
    EXPECT_THAT(readingFault(std::string(100000, '[')), testing::StartsWith(": Invalid JSON"));
}

TEST(BrandKitReading, ReadsOptionalSectionsAsUnsetAndKeepsWhatIsGiven) {
    JSONValue document = minimalKitJSON();
    setAt(document, "icon", nullptr);
    setAt(document, "version", 2);
    setAt(document, "format", "other");
    setAt(document, "draft", false);
    setAt(document, "annotations", DodedaZid::JSONObject{});
    setAt(document, "canvas.padding", nullptr);
    setAt(document, "annotations.motion", "slide");
    const auto kit = BrandKit::read(document);
    EXPECT_FALSE(kit.icon);
    EXPECT_EQ(kit.version, 2);
    EXPECT_EQ(kit.format, "other");
    EXPECT_EQ(kit.draft, std::optional<bool>(false));
    EXPECT_FALSE(kit.isDraft());
    EXPECT_FALSE(kit.logo || kit.artwork || kit.design || kit.cursor || kit.keyPresses || kit.templates);
    ASSERT_TRUE(kit.canvas);
    EXPECT_EQ(*kit.canvas, BrandCanvas{});
    EXPECT_EQ(kit.annotationMotion(), "slide");
    EXPECT_EQ(BrandKit::read(minimalKitJSON()).annotationMotion(), "draw");

    auto unsetDraft = kit;
    unsetDraft.draft.reset();
    EXPECT_FALSE(unsetDraft.isDraft());
    EXPECT_NE(unsetDraft, kit);
}

TEST(BrandKitReading, ConstructorSetsFormatAndVersion) {
    const auto read = WendlorinTests::minimalKit();
    const BrandKit kit(read.id, read.name, read.colors, read.fonts, std::nullopt, std::nullopt, read.corners,
                       read.transition, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(kit.format, "bramel-brand-kit");
    EXPECT_EQ(kit.version, 1);
    EXPECT_FALSE(kit.icon || kit.keyPresses);
    EXPECT_EQ(kit, read);
    EXPECT_EQ(kit.hash(), read.hash());
}

TEST(BrandKitReading, DerivedColours) {
    JSONValue document = minimalKitJSON();
    const auto kit = BrandKit::read(document);
    const auto panel = kit.colors.resolvedPanelGradient();
    EXPECT_EQ(panel.angle, 135);
    ASSERT_EQ(panel.stops.size(), 3u);
    EXPECT_EQ(panel.stops[0].color.css(), "#24478f");
    EXPECT_EQ(panel.stops[0].offset, 0);
    EXPECT_EQ(panel.stops[1].color.css(), "#3366cc");
    EXPECT_EQ(panel.stops[1].offset, 0.45);
    EXPECT_EQ(panel.stops[2].color.css(), "#527dd4");
    EXPECT_EQ(panel.stops[2].offset, 1);
    const auto scrim = kit.colors.resolvedScrim();
    ASSERT_EQ(scrim.size(), 2u);
    EXPECT_EQ(scrim[0].css(), "rgba(194,209,240,0.93)");
    EXPECT_EQ(scrim[1].css(), "rgba(255,255,255,0.97)");
    EXPECT_EQ(kit.colors.resolvedBand().css(), "rgba(255,136,0,0.9)");
    EXPECT_EQ(kit.colors.resolvedDim().css(), "#808080");

    setAt(document, "colors.scrim", JSONValue::array({"#000", "#111", "#222"}));
    setAt(document, "colors.band", "rgba(0,0,0,0.5)");
    setAt(document, "colors.dim", "rgba(16,32,48,0.4)");
    const auto changed = BrandKit::read(document);
    EXPECT_EQ(changed.colors.resolvedScrim(), scrim);
    EXPECT_EQ(changed.colors.resolvedBand().css(), "rgba(0,0,0,0.5)");
    EXPECT_EQ(changed.colors.resolvedDim().css(), "#102030");
}

TEST(BrandKitReading, DerivedKitValues) {
    JSONValue document = minimalKitJSON();
    setAt(document, "fonts.title.file", "fonts/Inter.ttf");
    setAt(document, "fonts.body.file", "fonts/Inter.ttf");
    setAt(document, "logo", DodedaZid::JSONParser::parse(R"({"file":"logo.png","width":600,"height":150})"));
    setAt(document, "icon", "");
    setAt(document, "canvas.video", "logo.png");
    setAt(document, "templates", DodedaZid::JSONParser::parse(R"({"intro2":"b","intro10":"a","end":"b"})"));
    setAt(document, "thumbnail.heading", "  \n ");
    setAt(document, "thumbnail.design", "aurora");
    setAt(document, "lowerThird.text", "#ff0000");
    setAt(document, "name", "Straße");
    auto kit = BrandKit::read(document);
    EXPECT_EQ(kit.referencedFiles(), (std::vector<std::string>{"fonts/Inter.ttf", "logo.png", ""}));
    EXPECT_EQ(kit.templateFolders(), (std::vector<std::string>{"b", "a"}));  // by id: end, intro10, intro2
    EXPECT_EQ(kit.thumbnailHeading(), "STRASSE TUTORIAL");
    EXPECT_EQ(kit.thumbnailDesign(), BrandDesign::aurora);
    kit.design = BrandDesign::swiss;
    EXPECT_EQ(kit.thumbnailDesign(), BrandDesign::swiss);
    const auto lower = kit.lowerThirdColors();
    EXPECT_EQ(lower.text.css(), "#ff0000");
    EXPECT_EQ(lower.primary, kit.colors.primary);
    EXPECT_EQ(lower.secondary, kit.colors.secondary);
    kit.thumbnail->heading = " Ship it ";
    EXPECT_EQ(kit.thumbnailHeading(), "Ship it");
}

TEST(BrandKitReading, EqualityIgnoresMemberOrderAndUnicodeForm) {
    JSONValue a = minimalKitJSON();
    JSONValue b = minimalKitJSON();
    setAt(a, "templates", DodedaZid::JSONParser::parse(R"({"x":"one","y":"two"})"));
    setAt(b, "templates", DodedaZid::JSONParser::parse(R"({"y":"two","x":"one"})"));
    setAt(a, "name", "Caf\xC3\xA9");
    setAt(b, "name", "Cafe\xCC\x81");
    const auto first = BrandKit::read(a);
    const auto second = BrandKit::read(b);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hash(), second.hash());
    auto negativeZero = first;
    negativeZero.corners.radius = -0.0;
    auto zero = first;
    zero.corners.radius = 0;
    EXPECT_EQ(negativeZero, zero);
    EXPECT_EQ(negativeZero.hash(), zero.hash());
    auto nan = first;
    nan.corners.radius = std::nan("");
    EXPECT_NE(nan, nan);
}

TEST(BrandKitReading, DesignNamesAndSummaries) {
    ASSERT_EQ(allBrandDesigns.size(), 16u);
    EXPECT_EQ(toString(allBrandDesigns.front()), "editorial");
    EXPECT_EQ(toString(allBrandDesigns.back()), "fernhale");
    EXPECT_EQ(parseBrandDesign("noir"), BrandDesign::noir);
    EXPECT_EQ(parseBrandDesign("Noir"), std::nullopt);
    EXPECT_THAT(std::string(summary(BrandDesign::aurora)), testing::StartsWith("drifting fields of light"));
}

TEST(BrandKitReading, KeyPathTextAndErrorText) {
    EXPECT_EQ(BrandKit::path({std::string("colors"), std::string("gradient"), std::string("stops"), std::size_t{1},
                              std::string("offset")}),
              "colors.gradient.stops[1].offset");
    EXPECT_EQ(BrandKit::path({}), "");
    EXPECT_EQ(BrandKit::path({std::string("colors"), std::string("scrim"), std::size_t{0}}), "colors.scrim[0]");
    EXPECT_EQ(BrandKitError({"a", "b"}).message(), "a\nb");
    EXPECT_EQ(BrandKit::describe(std::runtime_error("plain")), "plain");
}

} // namespace
