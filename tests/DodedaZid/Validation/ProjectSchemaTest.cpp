#include "DodedaZid/Validation/ProjectSchema.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Validation/NativeSchemaAdditions.h"
#include "DodedaZid/Validation/SchemaValidator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace DodedaZid {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::StrEq;
using testing::ThrowsMessage;

// A tutorial that sets every member the schema knows, each within its limits.
constexpr const char* fullTutorial = R"({
  "format": "quillory-scenes", "version": 2, "id": "tutorial-1a2b3c4d5e6f",
  "title": "Saving a page", "description": "How to save.", "goal": "A saved page.",
  "fixture": {"path": "fixture", "entry": "index.html", "reset": "git checkout ."},
  "sceneOrder": ["intro", "save"],
  "voice": {
    "voiceId": "v1", "choice": {"provider": "system", "voice": "en-us", "name": "English"},
    "modelId": "m1", "speed": 1, "stability": 0.5, "similarity": 0.75, "style": 0, "speakerBoost": true,
    "continuity": "scene", "pronunciationDictionaries": [{"id": "d1", "versionId": "v2", "name": "Names"}]
  },
  "output": {
    "fps": "30000/1001", "width": 1920, "height": 1080, "format": "mp4", "bitrate": 20000000,
    "size": {"width": 1921, "height": 1080},
    "framing": {"zoom": true, "background": {"image": "brand/bg.png"}, "amount": 0.02,
                "pointer": {"style": "white-arrow", "size": 1.5, "motion": true, "textCursor": false, "hideWhenIdle": true},
                "corners": 12, "style": "promo", "zoomsOff": [{"scene": "intro", "event": "click:save.1", "take": "take-1"}]},
    "annotations": true, "annotationsOff": [{"scene": "intro", "annotation": "a1"}],
    "transition": {"type": "circle", "durationSeconds": 0.5, "color": "#00FF00", "direction": "up-left",
                   "target": {"rect": [1, 2, 3, 4]}},
    "blackOut": false, "ending": {"pauseSeconds": 3, "fadeToBlack": true},
    "cutsOnBeats": true, "madeWithMark": false, "keyPresses": true,
    "keyPressesOff": [{"scene": "save", "keyPress": "⌘S"}]
  },
  "publish": {"title": "Saving", "description": "d", "summary": "s", "tags": ["save"],
              "chapters": [{"sceneId": "intro", "title": "Start"}]},
  "quality": {"reduceUncovered": true, "staticKeepSeconds": 0.6, "readingKeepSeconds": 1.5, "maxWaitSeconds": 2.5,
              "maxSpeed": 8, "maxSilentStaticSeconds": 2, "maxOpeningSilenceSeconds": 1, "requireListening": true,
              "requireAlignmentEvidence": false, "allowDeadAirScenes": ["intro"], "speedRampSeconds": 0.3},
  "projectPurpose": "documentation", "featureIds": ["save-page"],
  "music": {"path": "music/bed.wav", "gainDb": -12, "duckDb": -8, "fadeInSeconds": 1, "fadeOutSeconds": 2,
            "startSeconds": 0, "outroStartSeconds": null, "crossfadeSeconds": 1, "bpm": 120, "beatsPerBar": 4,
            "targetLufs": -16, "beatGrid": {"bpm": 120, "firstBeatSeconds": 0.25, "confidence": 0.9}},
  "madeFrom": {"tutorial": "tutorial-0", "script": {"intro": "abc"}, "scenes": {"intro": "def"}},
  "brand": "my-brand", "language": "pt-BR",
  "audio": {"targetLufs": null, "music": "requested", "musicLevel": {"belowVoiceDb": 12, "raiseDb": 0},
            "appSound": {"play": true, "gainDb": 0, "duckDb": -12}}
})";

// A scene that sets every member the schema knows, the recording plan included.
constexpr const char* fullScene = R"({
  "version": 2, "id": "intro", "revision": 1, "title": "Intro", "instructions": "Click Save.",
  "fixture": {"path": "fixture", "entry": "index.html", "reset": ""},
  "requiredState": "", "resultState": "", "enabled": true, "silent": false, "selectedTakeId": "take-1",
  "range": {"startSeconds": 0, "endSeconds": null, "startOrigin": "auto", "endOrigin": "auto"},
  "narration": [
    {"id": "voice-1", "text": "Hello.", "anchor": null, "removed": false, "audioPath": null},
    {"id": "voice-2", "text": "Save.", "anchor": {"type": "source", "seconds": 1}, "removed": false,
     "holdsResult": true, "audioPath": "voices/voice-2.wav", "voiceId": null},
    {"id": "voice-3", "text": "Now.", "anchor": {"type": "output", "seconds": 2}, "removed": true, "audioPath": null},
    {"id": "voice-4", "text": "Click save now.",
     "anchor": {"type": "event", "eventId": "e1", "offsetSeconds": -1, "word": "", "occurrence": 50},
     "removed": false, "cues": [{"eventId": "e2", "word": "now", "occurrence": 1, "offsetSeconds": 0.5}],
     "audioPath": null, "voiceId": "v1"}
  ],
  "edit": {
    "mode": "manual", "openingHoldSeconds": 0.5, "endingHoldSeconds": 1, "speechLeadSeconds": 0.2,
    "speechGapSeconds": 0.3, "maxHoldSeconds": 8, "allowLongHolds": false, "openingFrameSeconds": null,
    "endingFrameSeconds": 4.5,
    "holds": [{"id": "hold-1", "atSeconds": 1, "durationSeconds": 0, "frameSeconds": null, "origin": "auto"}],
    "cuts": [{"id": "cut-1", "startSeconds": 1, "endSeconds": 2, "action": "freeze", "origin": "auto"}],
    "shots": [
      {"id": "shot-1", "type": "play", "startSeconds": 0, "endSeconds": 2, "removed": false, "speed": 16, "take": "take-2"},
      {"id": "shot-2", "type": "hold", "atSeconds": 2, "durationSeconds": 0.00001, "removed": true, "take": "take-1"}
    ],
    "omittedNarration": ["voice-3"],
    "speed": [{"startSeconds": 1, "endSeconds": 3, "speed": 2, "origin": "auto"}],
    "speedRampSeconds": 0
  },
  "notes": "",
  "kind": "title",
  "graphic": {
    "template": "lower-third", "fields": {"anything": [1, {"x": null}]}, "heading": "Hi", "lines": ["a", "b", "c"],
    "kicker": "k", "note": "n", "url": "example.com", "items": [{"text": "one", "at": 1}],
    "rows": [{"items": [{"name": "Git", "path": "M0 0h24v24H0z", "color": "#F05032", "at": 0, "outAt": 5}],
              "at": 0, "outAt": 5, "y": 1620}],
    "title": "t", "chips": [{"text": "c", "at": 600}], "pace": 3, "size": 60, "exit": true, "logo": "large",
    "position": "top-right", "scrim": false, "headingAt": 0, "headingOutAt": 1, "titleAt": 2,
    "durationSeconds": 0.5,
    "background": {"type": "image", "color": "#000000", "path": "pictures/bg.png", "dim": 1, "blur": 60}
  },
  "overlays": [
    {"id": "overlay-1", "template": "title", "fields": {}, "start": {"type": "scene", "seconds": 14400},
     "durationSeconds": 0.3},
    {"id": "overlay-2", "template": "pkg-1", "lines": [], "start": {"type": "narration", "narrationId": "voice-1",
     "offsetSeconds": -600, "word": "Hello", "occurrence": 0}, "durationSeconds": 600}
  ],
  "pointer": "hidden", "beatSeconds": 2,
  "transition": {"type": "zoom", "target": "pointer"},
  "framing": {
    "canvas": {"background": {"gradient": ["#ABCDEF", "#000000"], "angle": -360}, "padding": 0.25, "shadow": true,
               "fill": false},
    "cursor": {"size": 3, "hideWhenIdle": true, "clickEffect": false, "smoothing": 0},
    "style": "lively", "motionBlur": 0.5,
    "regions": [{"event": "e1", "role": "result", "rect": [1, 2], "take": "take-1"}],
    "shots": [
      {"at": {"event": "click:save.1", "offset": -600, "take": "take-1"}, "view": "canvas", "move": "glide",
       "duration": 0.1, "follow": "work", "sharpness": "close"},
      {"at": {"event": "e2"}, "view": {"rect": [0, 0, 100, -100000]}},
      {"at": {"event": "e3"}, "view": {"focus": "e3.field"}}
    ]
  },
  "cameraEdits": {"off": [{"event": "e1", "take": "take-1", "wide": true}],
                  "shots": [{"at": {"event": "e1"}, "view": "window"}]},
  "annotations": [
    {"id": "a1", "type": "callout", "text": "Here", "target": {"action": "e1", "take": "take-1"},
     "from": [1, 2], "label": [3, 4], "side": "above",
     "at": {"narration": "voice-1", "word": "Hello", "occurrence": 0, "end": true, "offset": 0.5},
     "until": {"event": "e2", "take": "take-1", "offset": -1}, "color": "#FFFFFF", "fontSize": 10, "dim": true,
     "outset": [4, 4, -4, 4]},
    {"id": "a2", "type": "box", "target": {"changed": "e2", "part": 100}, "at": {"lands": "e2", "offset": 1},
     "until": {"seconds": 14400}},
    {"id": "a3", "type": "drag", "target": {"rect": [0, 0, 10, 10]}, "at": {"seconds": 0}}
  ],
  "private": [
    {"take": "take-1", "rect": [1, 2, 3], "from": {"event": "e1", "offset": 600}, "until": {"seconds": 1e9},
     "always": false, "note": "mail address"}
  ],
  "steps": [
    {"do": "click", "target": {"text": "Save", "at": [0.5, 0.5], "index": 0}, "what": "Save the page",
     "then": {"text": "Saved", "event": "page.saved", "newTab": true}, "waitMs": 5000, "line": "voice-4",
     "pacing": {"speed": 1}},
    {"do": "drag", "target": {"selector": ".item"}, "via": [{"label": "Folder"}], "staged": true,
     "dropWhen": {"selector": ".mark"}, "by": [10, 20]},
    {"do": "dialog", "steps": [{"do": "click", "target": {"identifier": "OK"}, "over": {"text": "list"}}]},
    {"do": "menu", "path": ["File", "Export…"], "tool": "recording_hold", "arguments": {"hold": 1}}
  ],
  "start": {"continues": true,
            "setup": [{"do": "open", "url": "http://127.0.0.1/", "unless": {"url": "/"}, "path": "demo/a.jpg"}],
            "requires": {"control": "Save", "fields": {"Name": "x"}}},
  "take": {"appSound": true, "area": "page", "width": 64, "height": 16384, "dragMode": "html5",
           "pacing": {"typing_wpm": 80}, "cursorStart": [1, "any"], "prepare": {"a": 1}, "start": {"b": 2},
           "apps": ["Finder"], "windows": [{"frame": {"x": 0, "y": 0}}, {"app": "Finder", "frame": {}}]}
})";

constexpr const char* fullTake = R"({
  "version": 2, "id": "take-1", "sceneId": "intro", "status": "complete", "path": "scenes/intro/takes/take-1.mov",
  "inputKey": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
  "capturedAt": "2024-05-01T10:00:00Z", "timeline": "recorded-media", "actionOnly": false,
  "openingReadySeconds": 0.5, "resultReadySeconds": null, "startingState": "", "endingState": "",
  "events": [
    {"id": "e1", "seconds": 1.25, "type": "action", "label": "Click Save", "holdable": true,
     "cursor": {"x": 10, "y": 100000, "space": "video-pixels"}},
    {"id": "e2", "seconds": 86400, "type": "checkpoint", "label": "", "holdable": false, "cursor": null}
  ],
  "notes": ""
})";

// One change to a document: the member at the path (keys and array indexes) set to the
// value given as JSON text, or removed when the text is empty.
struct Change {
    std::vector<std::string> path;
    std::string value;
};

JSONValue& member(JSONValue& root, const std::vector<std::string>& path, std::size_t count) {
    JSONValue* at = &root;
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* array = at->arrayValue())
            at = &array->at(std::stoul(path[i]));
        else
            at = at->objectValue()->get(path[i]);
        if (!at)
            throw std::runtime_error("no member " + path[i]);
    }
    return *at;
}

JSONValue changed(const char* documentText, const std::vector<Change>& changes) {
    JSONValue document = JSONParser::parse(documentText);
    for (const auto& change : changes) {
        JSONValue& parent = member(document, change.path, change.path.size() - 1);
        const std::string& last = change.path.back();
        if (auto* array = parent.arrayValue()) {
            array->at(std::stoul(last)) = JSONParser::parse(change.value);
        } else if (change.value.empty()) {
            parent.objectValue()->remove(last);
        } else {
            parent.objectValue()->set(last, JSONParser::parse(change.value));
        }
    }
    return document;
}

struct SchemaCase {
    std::string name;
    std::vector<Change> changes;
    std::string message; // empty: accepted
};

void expectOutcomes(ProjectSchema schema, const char* document, const std::vector<SchemaCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JSONValue value = changed(document, c.changes);
        if (c.message.empty())
            EXPECT_NO_THROW(SchemaValidator::validate(value, schema));
        else
            EXPECT_THAT([&] { SchemaValidator::validate(value, schema); },
                        ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

std::string quotedList(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words)
        out += (out.empty() ? "\"" : ", \"") + word + "\"";
    return out;
}

std::vector<std::string> keysOf(const JSONValue& object) { return object.objectValue()->keys(); }

const JSONValue& at(const JSONValue& root, std::initializer_list<std::string> path) {
    const JSONValue* value = &root;
    for (const auto& key : path) {
        value = (*value)[key];
        if (!value)
            throw std::runtime_error("no member " + key);
    }
    return *value;
}

std::string repeatedArray(const std::string& element, std::size_t count) {
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i)
        out += (i ? "," : "") + element;
    return out + "]";
}

TEST(ProjectSchema, CasesAndWords) {
    EXPECT_THAT(ProjectSchema::allCases(), ElementsAre(ProjectSchema::tutorial, ProjectSchema::scene, ProjectSchema::take));
    for (const auto schema : ProjectSchema::allCases())
        EXPECT_EQ(parseProjectSchema(toString(schema)), ProjectSchema(schema));
    EXPECT_EQ(toString(ProjectSchema::tutorial), "tutorial");
    EXPECT_EQ(parseProjectSchema("Tutorial"), std::nullopt);
    EXPECT_EQ(parseProjectSchema("takes"), std::nullopt);
    EXPECT_EQ(ProjectSchema::transitionIDs.size(), 21u);
    EXPECT_EQ(ProjectSchema::transitionIDs.front(), "cut");
    EXPECT_EQ(ProjectSchema::transitionIDs.back(), "zoom");
    EXPECT_THAT(ProjectSchema::graphicTemplateIDs,
                ElementsAre("panel", "title", "end", "lower-third", "list", "logos", "thumbnail"));
}

TEST(ProjectSchema, RootsHoldTheSchemaHeader) {
    for (const auto schema : ProjectSchema::allCases()) {
        const std::string word(toString(schema));
        SCOPED_TRACE(word);
        const JSONValue& document = ProjectSchema(schema).document();
        EXPECT_THAT(keysOf(document), ElementsAre("$schema", "$id", "title", "type", "properties", "required",
                                                  "additionalProperties"));
        EXPECT_EQ(*document["$schema"], JSONValue("https://json-schema.org/draft/2020-12/schema"));
        const std::string id = *document["$id"]->stringValue();
        EXPECT_TRUE(id.ends_with("/schema/v2/" + word + ".schema.json")) << id;
        EXPECT_EQ(*document["title"], JSONValue(word));
        EXPECT_EQ(*document["additionalProperties"], JSONValue(false));
        EXPECT_EQ(at(document, {"properties", "version"}), JSONParser::parse(R"({"const":2})"));
    }
}

TEST(ProjectSchema, TransitionTypesAreTheListInItsOrder) {
    JSONValue::Array expected;
    for (const auto word : ProjectSchema::transitionIDs)
        expected.emplace_back(word);
    const JSONValue words(expected);
    EXPECT_EQ(at(ProjectSchema(ProjectSchema::tutorial).document(),
                 {"properties", "output", "properties", "transition", "properties", "type", "enum"}),
              words);
    EXPECT_EQ(at(ProjectSchema(ProjectSchema::scene).document(), {"properties", "transition", "properties", "type", "enum"}),
              words);
}

TEST(ProjectSchema, IsMadeOnceForTheWholeProcess) {
    for (const auto schema : ProjectSchema::allCases()) {
        std::vector<const JSONValue*> seen(16, nullptr);
        {
            std::vector<std::jthread> threads;
            for (std::size_t i = 0; i < seen.size(); ++i)
                threads.emplace_back([&, i] { seen[i] = &ProjectSchema(schema).document(); });
        }
        const std::set<const JSONValue*> distinct(seen.begin(), seen.end());
        EXPECT_EQ(distinct.size(), 1u);
        EXPECT_EQ(*seen.front(), ProjectSchema(schema).document());
    }
}

// ---- The take record ----

TEST(TakeSchema, AcceptsAFullRecord) { EXPECT_NO_THROW(SchemaValidator::validate(JSONParser::parse(fullTake), ProjectSchema::take)); }

TEST(TakeSchema, RefusesWithTheFirstFailure) {
    const std::string digest(64, 'a');
    expectOutcomes(
        ProjectSchema::take, fullTake,
        {
            {"no notes", {{{"notes"}, ""}}, "$.notes: is required."},
            {"extra member", {{{"extra"}, "1"}}, "$.extra: is not a supported field."},
            {"timeline output", {{{"timeline"}, R"("output")"}}, R"($.timeline: must be "recorded-media".)"},
            {"version 3", {{{"version"}, "3"}}, "$.version: must be 2."},
            {"status", {{{"status"}, R"("done")"}}, R"($.status: choose "recording", "complete", "failed".)"},
            {"inputKey null", {{{"inputKey"}, "null"}}, ""},
            {"inputKey lower hex", {{{"inputKey"}, "\"" + digest + "\""}}, ""},
            {"inputKey upper hex", {{{"inputKey"}, "\"" + std::string(64, 'A') + "\""}},
             "$.inputKey: does not match an allowed value."},
            {"cursor without space", {{{"events", "0", "cursor"}, R"({"x":1,"y":2})"}},
             "$.events[0].cursor: does not match an allowed value."},
            {"event type",
             {{{"events"}, repeatedArray(R"({"id":"e","seconds":0,"type":"state","label":"","holdable":false})", 4)},
              {{"events", "3", "type"}, R"("click")"}},
             R"($.events[3].type: choose "action", "state", "verified", "checkpoint".)"},
            {"event seconds", {{{"events", "0", "seconds"}, "86400.5"}}, "$.events[0].seconds: must be at most 86400."},
            {"event without label", {{{"events", "0", "label"}, ""}}, "$.events[0].label: is required."},
            {"10000 events", {{{"events"}, repeatedArray(R"({"id":"e","seconds":0,"type":"state","label":"","holdable":false})", 10000)}}, ""},
            {"10001 events", {{{"events"}, repeatedArray("0", 10001)}}, "$.events: has too many items."},
            {"path traversal", {{{"path"}, R"("scenes/../../x.mov")"}},
             "$.path: must be a safe project-relative path, never a URL, absolute path or traversal."},
            {"id format", {{{"id"}, R"("take 1")"}}, "$.id: has an invalid format."},
            {"capturedAt length", {{{"capturedAt"}, "\"" + std::string(101, '1') + "\""}},
             "$.capturedAt: must be at most 100 characters."},
            {"opening ready", {{{"openingReadySeconds"}, "-0.5"}}, "$.openingReadySeconds: does not match an allowed value."},
            {"not an object", {{{"events"}, "{}"}}, "$.events: must be an array."},
        });
    EXPECT_THAT([] { SchemaValidator::validate(JSONValue(JSONValue::Array{}), ProjectSchema::take); },
                ThrowsMessage<StudioError>(StrEq("$: must be an object.")));
}

// ---- The tutorial ----

TEST(TutorialSchema, AcceptsAFullAndAMinimalDocument) {
    EXPECT_NO_THROW(SchemaValidator::validate(JSONParser::parse(fullTutorial), ProjectSchema::tutorial));
    const JSONValue minimal = changed(fullTutorial, {{{"quality"}, ""}, {{"projectPurpose"}, ""}, {{"featureIds"}, ""},
                                                     {{"music"}, ""}, {{"madeFrom"}, ""}, {{"brand"}, ""},
                                                     {{"language"}, ""}, {{"audio"}, ""}});
    EXPECT_NO_THROW(SchemaValidator::validate(minimal, ProjectSchema::tutorial));
}

TEST(TutorialSchema, RefusesWithTheFirstFailure) {
    const std::string fps = quotedList({"24", "25", "30", "50", "60", "24000/1001", "30000/1001", "60000/1001"});
    std::vector<std::string> transitions(ProjectSchema::transitionIDs.begin(), ProjectSchema::transitionIDs.end());
    expectOutcomes(
        ProjectSchema::tutorial, fullTutorial,
        {
            {"format", {{{"format"}, R"("quillory")"}}, R"($.format: must be "quillory-scenes".)"},
            {"required before format", {{{"format"}, R"("quillory")"}, {{"publish"}, ""}}, "$.publish: is required."},
            {"fps as a number", {{{"output", "fps"}, "30"}}, "$.output.fps: choose " + fps + "."},
            {"framing zoom yes", {{{"output", "framing"}, R"({"zoom":"yes"})"}},
             "$.output.framing: does not match an allowed value."},
            {"framing auto", {{{"output", "framing"}, R"("auto")"}}, ""},
            {"framing on", {{{"output", "framing"}, R"("on")"}}, "$.output.framing: does not match an allowed value."},
            {"scene order twice", {{{"sceneOrder"}, R"(["intro","intro"])"}}, "$.sceneOrder: items must be unique."},
            {"scene order 500", {{{"sceneOrder"}, repeatedArray(R"("a")", 500)}}, "$.sceneOrder: items must be unique."},
            {"scene order 501", {{{"sceneOrder"}, repeatedArray(R"("a")", 501)}}, "$.sceneOrder: has too many items."},
            {"scene order id", {{{"sceneOrder", "1"}, R"("9lives")"}}, "$.sceneOrder[1]: has an invalid format."},
            {"speed high", {{{"voice", "speed"}, "1.25"}}, "$.voice.speed: must be at most 1.2."},
            {"speed low", {{{"voice", "speed"}, "0.69"}}, "$.voice.speed: must be at least 0.7."},
            {"continuity", {{{"voice", "continuity"}, R"("always")"}},
             R"($.voice.continuity: choose "off", "scene", "tutorial".)"},
            {"voice choice provider", {{{"voice", "choice"}, R"({"voice":"x"})"}}, "$.voice.choice.provider: is required."},
            {"dictionaries", {{{"voice", "pronunciationDictionaries"}, repeatedArray(R"({"id":"d"})", 4)}},
             "$.voice.pronunciationDictionaries: has too many items."},
            {"odd size passes", {{{"output", "size"}, R"({"width":1921,"height":1080})"}}, ""},
            {"fractional width", {{{"output", "size"}, R"({"width":319.5,"height":1080})"}},
             "$.output.size.width: must be an integer."},
            {"small width", {{{"output", "size"}, R"({"width":318,"height":1080})"}},
             "$.output.size.width: must be at least 320."},
            {"brand upper case", {{{"brand"}, R"("My-Brand")"}}, "$.brand: has an invalid format."},
            {"brand", {{{"brand"}, R"("my-brand")"}}, ""},
            {"language yue", {{{"language"}, R"("yue")"}}, ""},
            {"language EN", {{{"language"}, R"("EN")"}}, "$.language: has an invalid format."},
            {"language en_US", {{{"language"}, R"("en_US")"}}, "$.language: has an invalid format."},
            {"language length", {{{"language"}, "\"en" + std::string(34, 'x').replace(0, 1, "-") + "\""}},
             "$.language: must be at most 35 characters."},
            {"madeFrom members unchecked", {{{"madeFrom"}, R"({"tutorial":"t","script":{"intro":5}})"}}, ""},
            {"madeFrom needs tutorial", {{{"madeFrom"}, R"({"script":{}})"}}, "$.madeFrom.tutorial: is required."},
            {"madeFrom script object", {{{"madeFrom", "script"}, "[]"}}, "$.madeFrom.script: must be an object."},
            {"music path", {{{"music", "path"}, R"("../song.wav")"}},
             "$.music.path: must be a safe project-relative path, never a URL, absolute path or traversal."},
            {"music path required", {{{"music", "path"}, ""}}, "$.music.path: is required."},
            {"music bpm null", {{{"music", "bpm"}, "null"}}, ""},
            {"music bpm", {{{"music", "bpm"}, "301"}}, "$.music.bpm: does not match an allowed value."},
            {"beats per bar", {{{"music", "beatsPerBar"}, "4.5"}}, "$.music.beatsPerBar: must be an integer."},
            {"beat grid", {{{"music", "beatGrid", "confidence"}, "1.5"}}, "$.music.beatGrid.confidence: must be at most 1."},
            {"music extra", {{{"music", "volume"}, "1"}}, "$.music.volume: is not a supported field."},
            {"audio music", {{{"audio", "music"}, R"("maybe")"}}, R"($.audio.music: choose "requested", "optional", "none".)"},
            {"audio level", {{{"audio", "musicLevel", "belowVoiceDb"}, "7"}}, "$.audio.musicLevel.belowVoiceDb: must be at least 8."},
            {"audio empty", {{{"audio"}, "{}"}}, ""},
            {"app sound", {{{"audio", "appSound", "duckDb"}, "1"}}, "$.audio.appSound.duckDb: must be at most 0."},
            {"transition type", {{{"output", "transition", "type"}, R"("spin")"}},
             "$.output.transition.type: choose " + quotedList(transitions) + "."},
            {"transition target", {{{"output", "transition", "target"}, R"({"rect":[1,2,3,4,5]})"}},
             "$.output.transition.target: does not match an allowed value."},
            {"transition colour", {{{"output", "transition", "color"}, R"("#00FF0")"}},
             "$.output.transition.color: has an invalid format."},
            {"key presses off", {{{"output", "keyPressesOff", "0"}, R"({"scene":"intro"})"}},
             "$.output.keyPressesOff[0].keyPress: is required."},
            {"cuts on beats", {{{"output", "cutsOnBeats"}, "1"}}, "$.output.cutsOnBeats: must be boolean."},
            {"chapters", {{{"publish", "chapters", "0", "title"}, "\"" + std::string(101, 'x') + "\""}},
             "$.publish.chapters[0].title: must be at most 100 characters."},
            {"tags", {{{"publish", "tags"}, R"([1])"}}, "$.publish.tags[0]: must be string."},
            {"quality", {{{"quality", "allowDeadAirScenes"}, ""}}, "$.quality.allowDeadAirScenes: is required."},
            {"max speed", {{{"quality", "maxSpeed"}, "0.5"}}, "$.quality.maxSpeed: must be at least 1."},
            {"purpose", {{{"projectPurpose"}, R"("demo")"}}, R"($.projectPurpose: choose "tutorial", "documentation".)"},
            {"pointer style", {{{"output", "framing", "pointer", "style"}, R"("cross")"}},
             "$.output.framing: does not match an allowed value."},
            {"ending", {{{"output", "ending"}, R"({"fadeToBlack":true})"}}, "$.output.ending.pauseSeconds: is required."},
            {"unknown root member", {{{"scenes"}, "[]"}}, "$.scenes: is not a supported field."},
        });
}

TEST(TutorialSchema, AdditionsStandLastInTheirObjects) {
    const JSONValue& document = ProjectSchema(ProjectSchema::tutorial).document();
    EXPECT_THAT(keysOf(*document["properties"]),
                ElementsAre("format", "version", "id", "title", "description", "goal", "fixture", "sceneOrder", "voice",
                            "output", "publish", "quality", "projectPurpose", "featureIds", "music", "madeFrom", "brand",
                            "language", "audio"));
    EXPECT_THAT(keysOf(at(document, {"properties", "music", "properties"})),
                ElementsAre("path", "gainDb", "duckDb", "fadeInSeconds", "fadeOutSeconds", "startSeconds",
                            "outroStartSeconds", "crossfadeSeconds", "bpm", "beatsPerBar", "targetLufs", "beatGrid"));
    EXPECT_THAT(keysOf(at(document, {"properties", "output", "properties"})),
                ElementsAre("fps", "width", "height", "format", "bitrate", "size", "framing", "annotations",
                            "annotationsOff", "transition", "blackOut", "ending", "cutsOnBeats", "madeWithMark",
                            "keyPresses", "keyPressesOff"));
    const JSONValue ignored("Ignored by Wendlorin: the music's level is the person's choice, in the app's Settings > "
                            "Music or for this tutorial in audio.musicLevel.");
    EXPECT_EQ(at(document, {"properties", "music", "properties", "gainDb", "description"}), ignored);
    EXPECT_EQ(at(document, {"properties", "music", "properties", "duckDb", "description"}), ignored);
    // The required lists are not changed.
    EXPECT_EQ(JSONWriter::stringify(*document["required"]),
              R"(["format","version","id","title","description","goal","fixture","sceneOrder","voice","output","publish"])");
}

TEST(NativeSchemaAdditions, LeaveOtherValuesUnchanged) {
    for (const char* text : {"null", "[1]", R"({"type":"object"})", R"({"properties":[]})"}) {
        SCOPED_TRACE(text);
        const JSONValue value = JSONParser::parse(text);
        EXPECT_EQ(NativeSchemaAdditions::tutorial(value), value);
        EXPECT_EQ(NativeSchemaAdditions::scene(value), value);
    }
    // Without music or output objects only the root members are added.
    const JSONValue tutorial = NativeSchemaAdditions::tutorial(JSONParser::parse(R"({"properties":{"music":{"type":"object"}}})"));
    EXPECT_THAT(keysOf(*tutorial["properties"]), ElementsAre("music", "madeFrom", "brand", "language", "audio"));
    EXPECT_EQ(at(tutorial, {"properties", "music"}), JSONParser::parse(R"({"type":"object"})"));
}

TEST(NativeSchemaAdditions, SceneMembersReplaceInPlaceOrAppend) {
    const JSONValue scene = NativeSchemaAdditions::scene(
        JSONParser::parse(R"({"title":"scene","properties":{"a":{},"start":1,"b":{}},"required":["a"]})"));
    EXPECT_THAT(keysOf(scene), ElementsAre("title", "properties", "required"));
    EXPECT_THAT(keysOf(*scene["properties"]), ElementsAre("a", "start", "b", "steps", "take"));
    EXPECT_TRUE(at(scene, {"properties", "start"}).isObject());
    EXPECT_EQ(JSONWriter::stringify(*scene["required"]), R"(["a"])");
    EXPECT_EQ(NativeSchemaAdditions::take(), at(ProjectSchema(ProjectSchema::scene).document(), {"properties", "take"}));
    EXPECT_EQ(at(NativeSchemaAdditions::take(), {"properties", "pacing", "description"}),
              JSONValue("Pacing for every step of the take, by the recorder's names: speed, motion_style, "
                        "curve_strength, action_start_delay_ms, approach_delay_ms, post_action_delay_ms, typing_wpm, "
                        "caret_steps_per_second. A step's own pacing wins for that step."));
}

// ---- The scene ----

TEST(SceneSchema, AcceptsAFullAndAMinimalDocument) {
    EXPECT_NO_THROW(SchemaValidator::validate(JSONParser::parse(fullScene), ProjectSchema::scene));
    std::vector<Change> removals;
    for (const char* key : {"kind", "graphic", "overlays", "pointer", "beatSeconds", "transition", "framing",
                            "cameraEdits", "annotations", "private", "steps", "start", "take"})
        removals.push_back({{key}, ""});
    EXPECT_NO_THROW(SchemaValidator::validate(changed(fullScene, removals), ProjectSchema::scene));
}

TEST(SceneSchema, RootMembersEndWithTheRecordingPlan) {
    const JSONValue& document = ProjectSchema(ProjectSchema::scene).document();
    EXPECT_THAT(keysOf(*document["properties"]),
                ElementsAre("version", "id", "revision", "title", "instructions", "fixture", "requiredState",
                            "resultState", "enabled", "silent", "selectedTakeId", "range", "narration", "edit", "notes",
                            "kind", "graphic", "overlays", "pointer", "beatSeconds", "transition", "framing",
                            "cameraEdits", "annotations", "private", "steps", "start", "take"));
    const std::vector<std::string> graphicFields = {
        "template", "fields", "heading", "lines", "kicker", "note", "url", "items", "rows", "title",
        "chips", "pace", "size", "exit", "logo", "position", "scrim", "headingAt", "headingOutAt", "titleAt"};
    std::vector<std::string> graphic = graphicFields;
    graphic.insert(graphic.end(), {"durationSeconds", "background"});
    std::vector<std::string> overlay = {"id"};
    overlay.insert(overlay.end(), graphicFields.begin(), graphicFields.end());
    overlay.insert(overlay.end(), {"start", "durationSeconds"});
    EXPECT_THAT(keysOf(at(document, {"properties", "graphic", "properties"})), ElementsAreArray(graphic));
    EXPECT_THAT(keysOf(at(document, {"properties", "overlays", "items", "properties"})), ElementsAreArray(overlay));
    EXPECT_THAT(keysOf(at(document, {"properties", "start", "properties"})), ElementsAre("continues", "setup", "requires"));
}

TEST(SceneSchema, RefusesWithTheFirstFailure) {
    expectOutcomes(
        ProjectSchema::scene, fullScene,
        {
            {"no notes", {{{"notes"}, ""}}, "$.notes: is required."},
            {"kind video", {{{"kind"}, R"("video")"}}, R"($.kind: choose "recording", "title".)"},
            {"revision 0", {{{"revision"}, "0"}}, "$.revision: must be at least 1."},
            {"selected take", {{{"selectedTakeId"}, R"("take 1")"}}, "$.selectedTakeId: does not match an allowed value."},
            {"range end", {{{"range", "endSeconds"}, "-1"}}, "$.range.endSeconds: does not match an allowed value."},
            {"range origin", {{{"range", "startOrigin"}, R"("manual")"}}, R"($.range.startOrigin: choose "auto".)"},
            {"play shot with atSeconds",
             {{{"edit", "shots", "0"}, R"({"id":"s1","type":"play","startSeconds":1,"endSeconds":2,"atSeconds":1})"}},
             "$.edit.shots[0]: does not match exactly one allowed shape."},
            {"hold shot of zero", {{{"edit", "shots", "1", "durationSeconds"}, "0"}},
             "$.edit.shots[1]: does not match exactly one allowed shape."},
            {"hold of zero passes", {{{"edit", "holds", "0", "durationSeconds"}, "0"}}, ""},
            {"cut action", {{{"edit", "cuts", "0", "action"}, R"("drop")"}},
             R"($.edit.cuts[0].action: choose "remove", "keep", "freeze", "trim".)"},
            {"edit mode", {{{"edit", "mode"}, ""}}, "$.edit.mode: is required."},
            {"edit speed", {{{"edit", "speed", "0", "speed"}, "17"}}, "$.edit.speed[0].speed: must be at most 16."},
            {"anchor without offset", {{{"narration", "0", "anchor"}, R"({"type":"event","eventId":"e1"})"}},
             "$.narration[0].anchor: does not match an allowed value."},
            {"anchor word empty", {{{"narration", "3", "anchor", "word"}, R"("")"}}, ""},
            {"cue word empty", {{{"narration", "3", "cues", "0", "word"}, R"("")"}}, ""},
            {"cues", {{{"narration", "3", "cues"}, repeatedArray(R"({"eventId":"e","word":"w"})", 9)}},
             "$.narration[3].cues: has too many items."},
            {"audio path", {{{"narration", "1", "audioPath"}, R"("/tmp/a.wav")"}},
             "$.narration[1].audioPath: does not match an allowed value."},
            {"narration removed", {{{"narration", "0", "removed"}, ""}}, "$.narration[0].removed: is required."},
            {"private rect of three", {{{"private", "0", "rect"}, "[1,2,3]"}}, ""},
            {"private rect of five", {{{"private", "0", "rect"}, "[1,2,3,4,5]"}}, "$.private[0].rect: has too many items."},
            {"region rect of two", {{{"framing", "regions", "0", "rect"}, "[1,2]"}}, ""},
            {"region rect of five", {{{"framing", "regions", "0", "rect"}, "[1,2,3,4,5]"}},
             "$.framing.regions[0].rect: has too many items."},
            {"graphic duration", {{{"graphic", "durationSeconds"}, "0.4"}}, "$.graphic.durationSeconds: must be at least 0.5."},
            {"overlay duration", {{{"overlays", "0", "durationSeconds"}, "0.4"}}, ""},
            {"overlay too short", {{{"overlays", "0", "durationSeconds"}, "0.2"}},
             "$.overlays[0].durationSeconds: must be at least 0.3."},
            {"overlay start", {{{"overlays", "0", "start", "seconds"}, "14401"}},
             "$.overlays[0].start: does not match an allowed value."},
            {"graphic fields", {{{"graphic", "fields"}, R"({"a":[null,true],"b":{"c":"d"}})"}}, ""},
            {"overlay fields", {{{"overlays", "1", "fields"}, R"({"x":1e300})"}}, ""},
            {"graphic lines", {{{"graphic", "lines"}, R"(["a","b","c","d"])"}}, "$.graphic.lines: has too many items."},
            {"graphic template", {{{"graphic", "template"}, R"("Lower_Third")"}}, "$.graphic.template: has an invalid format."},
            {"graphic background path", {{{"graphic", "background", "path"}, R"("a/.hidden.png")"}},
             "$.graphic.background.path: must be a safe project-relative path, never a URL, absolute path or "
             "traversal."},
            {"row item path", {{{"graphic", "rows", "0", "items", "0", "path"}, ""}},
             "$.graphic.rows[0].items[0].path: is required."},
            {"row y", {{{"graphic", "rows", "0", "y"}, "1621"}}, "$.graphic.rows[0].y: must be at most 1620."},
            {"canvas colour", {{{"framing", "canvas"}, R"({"background":"#ABCDEF"})"}}, ""},
            {"canvas colour too long", {{{"framing", "canvas"}, R"({"background":"#ABCDEFF"})"}},
             "$.framing.canvas: does not match an allowed value."},
            {"canvas brand", {{{"framing", "canvas"}, R"("brand")"}}, ""},
            {"motion blur", {{{"framing", "motionBlur"}, "true"}}, ""},
            {"motion blur range", {{{"framing", "motionBlur"}, "1.5"}}, "$.framing.motionBlur: does not match an allowed value."},
            {"framing shots required", {{{"framing", "shots"}, ""}}, "$.framing.shots: is required."},
            {"camera shot view", {{{"framing", "shots", "0", "view"}, R"("screen")"}},
             "$.framing.shots[0].view: does not match an allowed value."},
            {"camera shot duration", {{{"framing", "shots", "0", "duration"}, "5.5"}},
             "$.framing.shots[0].duration: must be at most 5."},
            {"camera shot event", {{{"cameraEdits", "shots", "0", "at", "event"}, R"("1e")"}},
             "$.cameraEdits.shots[0].at.event: has an invalid format."},
            {"camera edits off", {{{"cameraEdits", "off", "0", "take"}, "1"}}, "$.cameraEdits.off[0].take: must be string."},
            {"annotation at seconds", {{{"annotations", "0", "at"}, R"({"seconds":14400.5})"}},
             "$.annotations[0].at: does not match an allowed value."},
            {"annotation type", {{{"annotations", "1", "type"}, R"("circle")"}},
             R"($.annotations[1].type: choose "callout", "arrow", "box", "highlight", "label", "badge", "drag".)"},
            {"annotation target", {{{"annotations", "1", "target"}, R"({"changed":"e2","part":101})"}},
             "$.annotations[1].target: does not match an allowed value."},
            {"annotation outset", {{{"annotations", "0", "outset"}, "[1,2]"}}, ""},
            {"annotation font", {{{"annotations", "0", "fontSize"}, "9"}}, "$.annotations[0].fontSize: must be at least 10."},
            {"private from seconds", {{{"private", "0", "from"}, R"({"seconds":1e9})"}}, ""},
            {"private from negative", {{{"private", "0", "from"}, R"({"seconds":-1})"}},
             "$.private[0].from: does not match an allowed value."},
            {"private take", {{{"private", "0", "take"}, ""}}, "$.private[0].take: is required."},
            {"transition type", {{{"transition", "type"}, R"("Cut")"}},
             "$.transition.type: choose " +
                 quotedList(std::vector<std::string>(ProjectSchema::transitionIDs.begin(), ProjectSchema::transitionIDs.end())) +
                 "."},
            {"pointer", {{{"pointer"}, R"("none")"}}, R"($.pointer: choose "shown", "hidden".)"},
            {"beat", {{{"beatSeconds"}, "20.5"}}, "$.beatSeconds: must be at most 20."},
            {"unknown member", {{{"annotation"}, "[]"}}, "$.annotation: is not a supported field."},
        });
}

TEST(SceneSchema, RecordingPlanMembers) {
    const std::string step = R"({"do":"click"})";
    expectOutcomes(
        ProjectSchema::scene, fullScene,
        {
            {"80 steps", {{{"steps"}, repeatedArray(step, 80)}}, ""},
            {"81 steps", {{{"steps"}, repeatedArray(step, 81)}}, "$.steps: has too many items."},
            {"step without do", {{{"steps", "0", "do"}, ""}}, "$.steps[0].do: is required."},
            {"recorded open", {{{"steps", "0", "do"}, R"("open")"}},
             R"($.steps[0].do: choose "click", "point", "type", "enter", "press", "scroll", "hold", "drag", "menu", "dialog", "choose-file", "move", "circle", "action".)"},
            {"setup point", {{{"start", "setup", "0", "do"}, R"("point")"}},
             R"($.start.setup[0].do: choose "open", "click", "type", "enter", "press", "scroll", "hold", "drag", "menu", "dialog", "choose-file", "action".)"},
            {"unknown step member", {{{"steps", "0", "unless"}, "{}"}}, "$.steps[0].unless: is not a supported field."},
            {"setup over", {{{"start", "setup", "0", "over"}, R"({"text":"x"})"}},
             "$.start.setup[0].over: is not a supported field."},
            {"dialog in dialog", {{{"steps", "2", "steps", "0", "steps"}, "[]"}},
             "$.steps[2].steps[0].steps: is not a supported field."},
            {"tool in dialog", {{{"steps", "2", "steps", "0", "tool"}, R"("click")"}},
             "$.steps[2].steps[0].tool: is not a supported field."},
            {"empty dialog passes", {{{"steps", "2", "steps"}, "[]"}}, ""},
            {"dialog steps", {{{"steps", "2", "steps"}, repeatedArray(step, 21)}}, "$.steps[2].steps: has too many items."},
            {"setup tool", {{{"start", "setup", "0", "tool"}, R"("hover")"}},
             R"($.start.setup[0].tool: choose "click", "move", "drag", "scroll", "type", "press".)"},
            {"new tab false", {{{"steps", "0", "then", "newTab"}, "false"}}, "$.steps[0].then.newTab: must be true."},
            {"new tab in unless", {{{"start", "setup", "0", "unless", "newTab"}, "true"}},
             "$.start.setup[0].unless.newTab: is not a supported field."},
            {"event in requires", {{{"start", "requires", "event"}, R"("page.saved")"}},
             "$.start.requires.event: is not a supported field."},
            {"empty condition", {{{"steps", "0", "then"}, "{}"}}, ""},
            {"by of one", {{{"steps", "1", "by"}, "[1]"}}, ""},
            {"by of three", {{{"steps", "1", "by"}, "[1,2,3]"}}, "$.steps[1].by: has too many items."},
            {"target point", {{{"steps", "0", "target"}, R"({"point":[0.5,1.5]})"}},
             "$.steps[0].target.point[1]: must be at most 1."},
            {"target at word", {{{"steps", "0", "target", "at"}, R"("middle")"}},
             "$.steps[0].target.at: does not match an allowed value."},
            {"target at pair", {{{"steps", "0", "target", "at"}, "[0,1]"}}, ""},
            {"target member", {{{"steps", "0", "target", "name"}, R"("Save")"}},
             "$.steps[0].target.name: is not a supported field."},
            {"via target", {{{"steps", "1", "via", "0"}, R"({"index":10000})"}}, "$.steps[1].via[0].index: must be at most 9999."},
            {"menu path too long", {{{"steps", "3", "path"}, R"(["1","2","3","4","5","6","7"])"}},
             "$.steps[3].path: does not match an allowed value."},
            {"ms", {{{"steps", "0", "ms"}, "0"}}, "$.steps[0].ms: must be at least 1."},
            {"start member", {{{"start", "continue"}, "true"}}, "$.start.continue: is not a supported field."},
            {"start continues", {{{"start", "continues"}, R"("yes")"}}, "$.start.continues: must be boolean."},
            {"setup of 81", {{{"start", "setup"}, repeatedArray(R"({"do":"hold"})", 81)}}, "$.start.setup: has too many items."},
            {"any cursor start", {{{"take", "cursorStart"}, "null"}}, ""},
            {"window without frame", {{{"take", "windows", "0"}, R"({"app":"Finder"})"}}, "$.take.windows[0].frame: is required."},
            {"window with only frame", {{{"take", "windows"}, R"([{"frame":{"x":1}}])"}}, ""},
            {"take area", {{{"take", "area"}, R"("screen")"}}, R"($.take.area: choose "page", "window".)"},
            {"take width", {{{"take", "width"}, "63"}}, "$.take.width: must be at least 64."},
            {"take member", {{{"take", "fps"}, "30"}}, "$.take.fps: is not a supported field."},
            {"apps", {{{"take", "apps"}, repeatedArray(R"("a")", 9)}}, "$.take.apps: has too many items."},
        });
}

} // namespace
} // namespace DodedaZid
