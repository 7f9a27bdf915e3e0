// The publication manifest: its written form, reading with the keyed reader's messages,
// the format and schema checks, and the file lists of a package.
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Publication/Publication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(WENDLORIN_FIXTURES) / "publication" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Publication::Brand plainBrand() {
    Publication::Brand brand;
    brand.name = "Acme";
    brand.colors.primary = "#1e2a44";
    brand.web = {"#111111", "#ffffff", "#eeeeee", "#000000", "#222222", "#ffffff"};
    return brand;
}

// The smallest readable manifest, as a JSON value to change case by case.
JSONValue minimalManifest() {
    return JSONParser::parse(R"({"format": "wendlorin.publication", "schemaVersion": 1, "kind": "video", "title": "T",
        "madeWith": {"app": "Wendlorin", "version": "1"},
        "brand": {"name": "B", "colors": {"primary": "#000000"}, "web": {"mark": "a", "markText": "b",
                  "markOnDark": "c", "markTextOnDark": "d", "header": "e", "headerText": "f"}},
        "chapters": [], "transcript": [], "steps": [], "pictures": {}})");
}

std::string withMember(const std::string& key, const std::optional<std::string>& value) {
    JSONValue manifest = minimalManifest();
    if (value)
        manifest.objectValue()->set(key, JSONParser::parse(*value));
    else
        manifest.objectValue()->remove(key);
    return JSONWriter::stringify(manifest);
}

// A record read from JSON text and written back compact with sorted keys and plain "/".
template <class Record>
std::string roundTrip(const std::string& text) {
    const Record record = Record::fromJSON(JSONParser::parse(text), "$");
    return JSONWriter::encode(record.json(), {.sortedKeys = true, .prettyPrinted = false, .escapeSlashes = false});
}

} // namespace

TEST(Publication, NewManifestIsWrittenWithItsTenKeysInTheEncoderForm) {
    const Publication publication(Publication::Kind::video, "Export a report", Publication::MadeWith("2.3.1"),
                                  plainBrand());
    EXPECT_EQ(publication.encoded(), R"({
  "brand" : {
    "colors" : {
      "primary" : "#1e2a44"
    },
    "name" : "Acme",
    "web" : {
      "header" : "#222222",
      "headerText" : "#ffffff",
      "mark" : "#111111",
      "markOnDark" : "#eeeeee",
      "markText" : "#ffffff",
      "markTextOnDark" : "#000000"
    }
  },
  "chapters" : [

  ],
  "format" : "wendlorin.publication",
  "kind" : "video",
  "madeWith" : {
    "app" : "Wendlorin",
    "version" : "2.3.1"
  },
  "pictures" : {

  },
  "schemaVersion" : 1,
  "steps" : [

  ],
  "title" : "Export a report",
  "transcript" : [

  ]
})");
    EXPECT_EQ(Publication::decode(publication.encoded()), publication);
}

TEST(Publication, FixtureWithEveryRecordReadsAndWritesBackByteIdentical) {
    // The fixture was written by an earlier process: this one must give the same bytes.
    const std::string stored = fixture("manifest.json");
    ASSERT_FALSE(stored.empty());
    const Publication publication = Publication::decode(stored);
    EXPECT_EQ(publication.encoded(), stored);
    EXPECT_EQ(Publication::decode(publication.encoded()), publication);
    // The loosely written source of the fixture reads to the same manifest.
    EXPECT_EQ(Publication::decode(fixture("manifest-source.json")), publication);

    // Spot checks of what the fixture carries.
    EXPECT_EQ(publication.documentKind, Publication::DocumentKind::guide);
    EXPECT_EQ(publication.brand.fonts->title->weight, 700);
    EXPECT_EQ(publication.video->madeWithMark, false);
    const auto& picture = publication.pictures.at("p-a");
    EXPECT_EQ(picture.highlights->at(0).kind, Publication::HighlightKind::drag);
    EXPECT_EQ(picture.highlights->at(0).item, 2);
    EXPECT_THAT(picture.annotations->value.objectValue()->keys(), ElementsAre("2", "10", "01", "a", "b"));
    EXPECT_EQ(publication.pictures.at("p-c").agent, Publication::AgentPictures{});
    EXPECT_EQ(publication.steps[0].beats->at(0).input->withheld, false);
    EXPECT_EQ(publication.agentSheets->at(0).steps, (std::vector<std::int64_t>{1, 2}));
    EXPECT_NE(stored.find(R"("url" : "https://example.com/a/b?c=d&e=f")"), std::string::npos);
}

TEST(Publication, ReadingRefusesMalformedManifestsWithTheKeyPath) {
    struct Case {
        std::string name;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"foreign format", withMember("format", R"("x")"), "This is not a Wendlorin publication (format x)."},
        {"format with a blank", withMember("format", R"("wendlorin.publication ")"),
         "This is not a Wendlorin publication (format wendlorin.publication )."},
        {"newer schema", withMember("schemaVersion", "2"),
         "This publication uses schema version 2; this Wendlorin reads up to 1."},
        {"schema beyond exact integers", withMember("schemaVersion", "1e300"), "$.schemaVersion: must be an integer."},
        {"schema with a fraction", withMember("schemaVersion", "1.5"), "$.schemaVersion: must be an integer."},
        {"no pictures", withMember("pictures", std::nullopt), "$.pictures: must be an object."},
        {"null title", withMember("title", "null"), "$.title: must be string."},
        {"summary of the wrong type", withMember("summary", "3"), "$.summary: must be string or null."},
        {"unknown kind", withMember("kind", R"("Video")"), R"($.kind: must be "video" or "documentation".)"},
        {"unknown document kind", withMember("documentKind", R"("note")"),
         R"($.documentKind: must be "guide", "feature" or "bug".)"},
        {"maker without version", withMember("madeWith", R"({"app": "Wendlorin"})"), "$.madeWith.version: must be string."},
        {"brand without web", withMember("brand", R"({"name": "B", "colors": {"primary": "#000"}})"),
         "$.brand.web: must be an object."},
        {"font weight as text",
         withMember("brand", R"({"name": "B", "colors": {"primary": "#0"}, "web": {"mark": "a", "markText": "b",
             "markOnDark": "c", "markTextOnDark": "d", "header": "e", "headerText": "f"},
             "fonts": {"title": {"family": "Inter", "weight": "700"}}})"),
         "$.brand.fonts.title.weight: must be an integer."},
        {"image width as text", withMember("thumbnail", R"({"file": "a.jpg", "width": "1920"})"),
         "$.thumbnail.width: must be a number or null."},
        {"video without captions", withMember("video", R"({"file": "v.mp4", "width": 1, "height": 1, "duration": 1})"),
         "$.video.captions: must be an array."},
        {"step without title", withMember("steps", R"([{"id": "a"}, {"id": "b"}])"), "$.steps[0].title: must be string."},
        {"step pictures with a number", withMember("steps", R"([{"id": "a", "title": "A", "pictures": ["p", 3]}])"),
         "$.steps[0].pictures[1]: must be string."},
        {"highlight item 2.5",
         withMember("pictures", R"({"p": {"id": "p", "clean": {"file": "c.png"}, "alt": "",
             "highlights": [{"rect": {"x": 0, "y": 0, "width": 1, "height": 1}, "item": 2.5}]}})"),
         "$.pictures.p.highlights[0].item: must be an integer."},
        {"highlight item 1e300",
         withMember("pictures", R"({"p": {"id": "p", "clean": {"file": "c.png"}, "alt": "",
             "highlights": [{"rect": {"x": 0, "y": 0, "width": 1, "height": 1}, "item": 1e300}]}})"),
         "$.pictures.p.highlights[0].item: must be an integer."},
        {"highlight kind Outline",
         withMember("pictures", R"({"p": {"id": "p", "clean": {"file": "c.png"}, "alt": "",
             "highlights": [{"rect": {"x": 0, "y": 0, "width": 1, "height": 1}, "kind": "Outline"}]}})"),
         R"($.pictures.p.highlights[0].kind: must be "outline", "verticalSpan", "insertion" or "drag".)"},
        {"picture without alt", withMember("pictures", R"({"p": {"id": "p", "clean": {"file": "c.png"}}})"),
         "$.pictures.p.alt: must be string."},
        {"close-up without crop",
         withMember("pictures", R"({"p": {"id": "p", "clean": {"file": "c.png"}, "alt": "",
             "agent": {"closeUp": {"file": "c.png", "width": 1, "height": 1}}}})"),
         "$.pictures.p.agent.closeUp.crop: must be an object."},
        {"agent sheet steps with a fraction",
         withMember("agentSheets", R"([{"file": "s.png", "width": 1, "height": 1, "steps": [1, 1.5]}])"),
         "$.agentSheets[0].steps[1]: must be an integer."},
        {"arrangement without rows", withMember("blocks", R"([{"text": "t", "arrangements": [{"label": "L"}]}])"),
         "$.blocks[0].arrangements[0].rows: must be an array."},
        {"recording without duration", withMember("recordings", R"({"t": {"file": "r.mp4", "width": 1, "height": 1}})"),
         "$.recordings.t.duration: must be a finite number."},
        {"not an object", "[]", "$: must be an object."},
        {"not JSON", "{", "Invalid JSON at byte 1: expected a key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { Publication::decode(c.text); }, ThrowsMessage<StudioError>(StrEq(c.message)));
    }

    // The format check comes first: a foreign format with a newer schema names the format.
    JSONValue both = minimalManifest();
    both.objectValue()->set("format", "x");
    both.objectValue()->set("schemaVersion", 2);
    EXPECT_THAT([&] { Publication::decode(JSONWriter::stringify(both)); },
                ThrowsMessage<StudioError>(StrEq("This is not a Wendlorin publication (format x).")));
}

TEST(Publication, ReadingKeepsWhatTheTablesAllowAndDropsTheRest) {
    for (const std::string version : {"0", "-3", "1"}) {
        SCOPED_TRACE(version);
        EXPECT_NO_THROW(Publication::decode(withMember("schemaVersion", version)));
    }
    // null reads as absent and is not written back; unknown keys are dropped.
    JSONValue manifest = minimalManifest();
    manifest.objectValue()->set("summary", nullptr);
    manifest.objectValue()->set("comment", "dropped");
    manifest.objectValue()->set("documentKind", "bug");
    const Publication publication = Publication::decode(JSONWriter::stringify(manifest));
    EXPECT_FALSE(publication.summary);
    EXPECT_EQ(publication.documentKind, Publication::DocumentKind::bug);
    const std::string written = publication.encoded();
    EXPECT_EQ(written.find("summary"), std::string::npos);
    EXPECT_EQ(written.find("comment"), std::string::npos);
}

TEST(Publication, RecordsWriteRequiredKeysAlwaysAndOptionalOnesWhenSet) {
    struct Case {
        std::string name;
        std::function<std::string(const std::string&)> roundTrip;
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"image with file only", roundTrip<Publication::Image>, R"({"file": "a.png"})", R"({"file":"a.png"})"},
        {"image titled false, width null", roundTrip<Publication::Image>,
         R"({"file": "a.png", "titled": false, "width": null})", R"({"file":"a.png","titled":false})"},
        {"app with null version", roundTrip<Publication::App>, R"({"name": "A", "version": null, "x": 1})",
         R"({"name":"A"})"},
        {"checked window", roundTrip<Publication::Checked>, R"({"on": "someday", "window": {"width": 1440, "height": 900}})",
         R"({"on":"someday","window":{"height":900,"width":1440}})"},
        {"video with null poster", roundTrip<Publication::Video>,
         R"({"file": "v.mp4", "width": 1920, "height": 1080, "duration": 1.5, "poster": null, "captions": []})",
         R"({"captions":[],"duration":1.5,"file":"v.mp4","height":1080,"width":1920})"},
        {"chapter without intro", roundTrip<Publication::Chapter>, R"({"id": "a", "title": "A", "start": 0, "note": "x"})",
         R"({"id":"a","start":0,"title":"A"})"},
        {"transcript line ending before it starts", roundTrip<Publication::TranscriptLine>,
         R"({"start": 5, "end": 2, "text": "t"})", R"({"end":2,"start":5,"text":"t"})"},
        {"step with empty options", roundTrip<Publication::Step>, R"({"id": "a", "title": "", "options": [], "source": "s"})",
         R"({"id":"a","options":[],"title":""})"},
        {"arrangement with one empty row", roundTrip<Publication::Arrangement>,
         R"({"label": "L", "rows": [[]], "moving": null})", R"({"label":"L","rows":[[]]})"},
        {"empty before", roundTrip<Publication::Before>, R"({})", R"({})"},
        {"start link with slashes", roundTrip<Publication::StartLink>, R"({"label": "Go", "url": "https://a.example/b/c"})",
         R"({"label":"Go","url":"https://a.example/b/c"})"},
        {"beat with its three keys", roundTrip<Publication::Beat>, R"({"id": "s-1", "kind": "click", "text": "", "picture": null})",
         R"({"id":"s-1","kind":"click","text":""})"},
        {"empty input", roundTrip<Publication::Beat::Input>, R"({})", R"({})"},
        {"rectangle", roundTrip<Publication::Rect>, R"({"x": 10, "y": 20, "width": 30, "height": 40})",
         R"({"height":40,"width":30,"x":10,"y":20})"},
        {"beat recording without done and end", roundTrip<Publication::BeatRecording>, R"({"id": "t", "at": 1.25})",
         R"({"at":1.25,"id":"t"})"},
        {"highlight vertical span", roundTrip<Publication::Highlight>,
         R"({"rect": {"x": 0, "y": 0, "width": 1, "height": 2}, "kind": "verticalSpan", "item": 2})",
         R"({"item":2,"kind":"verticalSpan","rect":{"height":2,"width":1,"x":0,"y":0}})"},
        {"target without note", roundTrip<Publication::Target>, R"({"label": "OK", "note": "x"})", R"({"label":"OK"})"},
        {"picture with caption null and example false", roundTrip<Publication::Picture>,
         R"({"id": "p", "clean": {"file": "c.png"}, "alt": "A", "caption": null, "example": false})",
         R"({"alt":"A","clean":{"file":"c.png"},"example":false,"id":"p"})"},
        {"controls with empty list", roundTrip<Publication::PictureControls>, R"({"width": 10, "height": 5, "controls": []})",
         R"({"controls":[],"height":5,"width":10})"},
        {"control with frame only, enabled false", roundTrip<Publication::Control>,
         R"({"frame": {"x": 1, "y": 2, "width": 3, "height": 4}, "enabled": false})",
         R"({"enabled":false,"frame":{"height":4,"width":3,"x":1,"y":2}})"},
        {"empty fonts", roundTrip<Publication::Brand::Fonts>, R"({})", R"({})"},
        {"gradient with no stops", roundTrip<Publication::Brand::Gradient>, R"({"angle": 90, "stops": []})",
         R"({"angle":90,"stops":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.roundTrip(c.text), c.written);
    }
}

TEST(Publication, ConstructedRecordsEqualWhatTheyReadBack) {
    Publication::Picture picture("p", Publication::Image{"c.png", 800, 600, std::nullopt}, "Alt");
    EXPECT_EQ(Publication::Picture::fromJSON(picture.json(), "$"), picture);
    const Publication::Brand::Gradient gradient(45, {{"#000000", 0}, {"#ffffff", 1}});
    ASSERT_EQ(gradient.stops.size(), 2u);
    EXPECT_EQ(gradient.stops[1].color, "#ffffff");
    EXPECT_EQ(Publication::MadeWith("2.3.1").json(), JSONValue::object({{"app", "Wendlorin"}, {"version", "2.3.1"}}));
    // An absent "withheld" differs from false.
    EXPECT_NE(Publication::Beat::Input{}, (Publication::Beat::Input{std::nullopt, std::nullopt, false}));
    // Free-form values: numbers by value, objects whatever their key order, kinds apart.
    EXPECT_EQ(RawJSON::fromJSON(JSONParser::parse(R"({"a": 3, "b": [1]})"), "$"),
              RawJSON::fromJSON(JSONParser::parse(R"({"b": [1.0], "a": 3.0})"), "$"));
    EXPECT_NE(RawJSON(JSONValue(1)), RawJSON(JSONValue(true)));
    EXPECT_NE(RawJSON(JSONValue("true")), RawJSON(JSONValue(true)));
    EXPECT_THAT(RawJSON::fromJSON(JSONParser::parse(R"({"4294967295": 1, "4294967294": 2, "b": 3})"), "$")
                    .value.objectValue()
                    ->keys(),
                ElementsAre("4294967294", "4294967295", "b"));
}

TEST(Publication, NumbersThatAreNotFiniteCannotBeWritten) {
    Publication publication(Publication::Kind::video, "T", Publication::MadeWith("1"), plainBrand());
    publication.brand.corners = std::numeric_limits<double>::infinity();
    EXPECT_THAT([&] { (void)publication.encoded(); }, ThrowsMessage<StudioError>(StrEq("The number Infinity cannot be encoded as JSON.")));
}

TEST(Publication, FileListsPutTheBrandFirstWithoutRepeatsAndPicturesInKeyOrder) {
    Publication publication(Publication::Kind::documentation, "T", Publication::MadeWith("1"), plainBrand());
    publication.brand.fonts = Publication::Brand::Fonts{Publication::Brand::Font{"Inter", 700, "font.woff2"},
                                                        Publication::Brand::Font{"Inter", 400, "font.woff2"}};
    publication.brand.logo = Publication::Image{.file = "logo.svg"};
    publication.brand.logoOnLight = Publication::Image{.file = "logo.svg"};
    publication.brand.icon = Publication::Image{.file = "shared.png"};
    EXPECT_THAT(publication.brand.fileNames(), ElementsAre("font.woff2", "logo.svg", "shared.png"));

    publication.thumbnail = Publication::Image{.file = "thumb.jpg"};
    publication.video = Publication::Video{"v.mp4", 1920, 1080, 10, "thumb.jpg", {{"en", "English", "c.vtt"}}, {}};
    publication.pictures.emplace("b", Publication::Picture("b", Publication::Image{.file = "b.png"}, ""));
    Publication::Picture a("a", Publication::Image{.file = "thumb.jpg"}, "");
    a.annotated = Publication::Image{.file = "a-annotated.png"};
    a.controls = "a-controls.json";
    a.agent = Publication::AgentPictures{};
    publication.pictures.emplace("a", a);
    Publication::Picture c("c", Publication::Image{.file = "shared.png"}, "");
    c.agent = Publication::AgentPictures{Publication::Image{.file = "c-marked.png"},
                                         Publication::CloseUp{"c-close.png", 1, 1, {}}};
    publication.pictures.emplace("c", c);
    publication.recordings = std::map<std::string, Publication::Recording>{{"t2", {"r2.mp4", 1, 1, 1}},
                                                                           {"t1", {"r1.mp4", 1, 1, 1}}};
    publication.agentSheets = std::vector<Publication::AgentSheet>{{"sheet.png", 1, 1, {1}}};

    EXPECT_THAT(publication.contentFileNames(),
                ElementsAre("thumb.jpg", "v.mp4", "c.vtt", "a-annotated.png", "a-controls.json", "b.png", "shared.png",
                            "c-marked.png", "c-close.png", "r1.mp4", "r2.mp4", "sheet.png"));
    EXPECT_THAT(publication.fileNames(),
                ElementsAre("font.woff2", "logo.svg", "shared.png", "thumb.jpg", "v.mp4", "c.vtt", "a-annotated.png",
                            "a-controls.json", "b.png", "c-marked.png", "c-close.png", "r1.mp4", "r2.mp4", "sheet.png"));
    EXPECT_THAT(publication.brandOnlyFileNames(), ElementsAre("font.woff2", "logo.svg"));

    const Publication empty(Publication::Kind::video, "T", Publication::MadeWith("1"), plainBrand());
    EXPECT_TRUE(empty.fileNames().empty());
}

TEST(Publication, OptionsMergeFieldByField) {
    const Publication::Options mine{true, std::nullopt, false};
    const Publication::Options theirs{false, true, std::nullopt};
    EXPECT_EQ(mine.merging(theirs), (Publication::Options{false, true, false}));
    EXPECT_EQ(Publication::Options{}.merging(Publication::Options{}), Publication::Options{});
}
