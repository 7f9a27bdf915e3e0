#include "SceneTestSupport.h"

#include "DodedaZid/Model/Scene.h"
#include "DodedaZid/Model/SceneRecordingPlan.h"

using namespace DodedaZid;
using SceneTests::compact;
using SceneTests::failure;
using SceneTests::parse;

namespace {

const std::string newSceneText = R"({
  "version": 2,
  "id": "intro",
  "revision": 1,
  "title": "Intro",
  "instructions": "",
  "fixture": {
    "path": "",
    "entry": "",
    "reset": ""
  },
  "requiredState": "",
  "resultState": "",
  "enabled": true,
  "silent": false,
  "selectedTakeId": null,
  "range": {
    "startSeconds": 0,
    "endSeconds": null
  },
  "narration": [],
  "edit": {
    "mode": "fit",
    "openingHoldSeconds": 0.35,
    "endingHoldSeconds": 0.25,
    "speechLeadSeconds": 0.12,
    "speechGapSeconds": 0.2,
    "allowLongHolds": false,
    "openingFrameSeconds": null,
    "endingFrameSeconds": null,
    "holds": [],
    "cuts": [],
    "shots": []
  },
  "notes": ""
})";

// The new scene's document with further members (a text of "key": value pairs).
std::string sceneWith(const std::string& members) {
    const JSONValue base = Scene("intro", "Intro").json();
    std::string text = compact(base);
    return text.substr(0, text.size() - 1) + "," + members + "}";
}

Scene readScene(const std::string& text) {
    return Scene::fromJSON(parse(text), "$");
}

const std::string graphic = compact(Graphic("title", 4, Background("brand")).json());
const std::string overlay = compact(Overlay("o1", "panel", OverlayStart::ofScene(0), 3.6).json());
const std::string transition = compact(Transition("fade").json());

std::string annotations(int count, bool repeatId) {
    std::string list = "[";
    for (int i = 0; i < count; ++i) {
        const std::string id = repeatId && i == count - 1 ? "a1" : "a" + std::to_string(i);
        list += std::string(i ? "," : "") + R"({"id":")" + id + R"(","type":"box","target":{"action":"e"},"at":{"seconds":1}})";
    }
    return list + "]";
}

std::string privateAreas(int count) {
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += std::string(i ? "," : "") + R"({"take":"t","rect":[1,2,3,4]})";
    return list + "]";
}

} // namespace

TEST(SceneDocument, ANewSceneIsWrittenWithItsFifteenKeys) {
    const Scene scene("intro", "Intro");
    EXPECT_EQ(JSONWriter::pretty(scene.json()), newSceneText);
    EXPECT_EQ(readScene(newSceneText), scene);
    EXPECT_FALSE(scene.isTitleScene());
    EXPECT_EQ(scene.pointer(), std::nullopt);
}

TEST(SceneDocument, WriteReadWriteIsIdenticalForEveryOptionalState) {
    const std::vector<std::string> members = {
        R"("kind":"title","graphic":)" + graphic + R"(,"overlays":[],"transition":)" + transition +
            R"(,"pointer":"hidden","beatSeconds":0.5)",
        R"("kind":"recording","overlays":[)" + overlay +
            R"(],"pointer":"shown","beatSeconds":20,"framing":{"shots":[]},"annotations":[],"private":[])",
        R"("cameraEdits":{"off":[{"event":"e1"}],"shots":[{"at":{"event":"e2"},"view":"window"}]},"annotations":[{"id":"a1","type":"box","target":{"action":"e"},"at":{"seconds":1}}],"private":[{"take":"t","rect":[1,2,3,4],"always":true}])",
        R"("steps":[],"take":{"area":"window"})",
        R"("start":{})",
        R"("steps":[{"do":"hold","what":"Look"}])",
        R"("selectedTakeId":"take-1","range":{"startSeconds":1.5,"endSeconds":9,"startOrigin":"auto","endOrigin":"auto"},"narration":[{"id":"n1","text":"Hi","anchor":{"type":"output","seconds":1},"removed":false,"audioPath":null,"voiceId":null}])",
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m);
        const Scene scene = readScene(sceneWith(m));
        const std::string written = JSONWriter::pretty(scene.json());
        const Scene again = readScene(written);
        EXPECT_EQ(again, scene);
        EXPECT_EQ(JSONWriter::pretty(again.json()), written);
    }
}

TEST(SceneDocument, KeyOrderPutsPointerBeforeBeatSeconds) {
    const Scene scene = readScene(sceneWith(
        R"("take":{"area":"window"},"start":{},"steps":[],"private":[],"annotations":[],"cameraEdits":{"off":[{"event":"e"}]},"framing":{"shots":[]},"beatSeconds":2,"pointer":"shown","transition":)" +
        transition + R"(,"overlays":[],"graphic":)" + graphic + R"(,"kind":"title")"));
    const JSONValue written = scene.json();
    std::string keys;
    for (const auto& key : written.objectValue()->keys())
        keys += key + " ";
    EXPECT_EQ(keys,
              "version id revision title instructions fixture requiredState resultState enabled silent selectedTakeId range "
              "narration edit notes kind graphic overlays transition pointer beatSeconds framing cameraEdits annotations "
              "private steps start take ");
    EXPECT_TRUE(scene.isTitleScene());
}

TEST(SceneDocument, UnsetValuesReadAsUnsetAndAreLeftOut) {
    const Scene scene = readScene(
        sceneWith(R"("graphic":null,"transition":null,"framing":null,"cameraEdits":null,"kind":null,"beatSeconds":null,"pointer":null)"));
    EXPECT_EQ(scene, Scene("intro", "Intro"));
    EXPECT_EQ(JSONWriter::pretty(scene.json()), newSceneText);

    const Scene emptyEdits = readScene(sceneWith(R"("cameraEdits":{"off":[],"shots":[]})"));
    EXPECT_EQ(emptyEdits.cameraEditsBox, nullptr);
    EXPECT_EQ(JSONWriter::pretty(emptyEdits.json()), newSceneText);

    const Scene emptyLists = readScene(sceneWith(R"("overlays":[])"));
    ASSERT_TRUE(emptyLists.overlays.has_value());
    EXPECT_TRUE(emptyLists.overlays->empty());
    EXPECT_NE(emptyLists, Scene("intro", "Intro"));
}

TEST(SceneDocument, RefusesWithThePathOfTheFirstFault) {
    const std::vector<SceneTests::Refusal> cases = {
        {"[]", "$: must be an object."},
        {"{}", "$.version: must be an integer."},
        {sceneWith(R"("version":2.5)"), "$.version: must be an integer."},
        {sceneWith(R"("revision":"1")"), "$.revision: must be an integer."},
        {sceneWith(R"("fixture":null)"), "$.fixture: must be an object."},
        {sceneWith(R"("silent":null)"), "$.silent: must be boolean."},
        {sceneWith(R"("selectedTakeId":3)"), "$.selectedTakeId: must be string or null."},
        {sceneWith(R"("range":[])"), "$.range: must be an object."},
        {sceneWith(R"("range":{"endSeconds":3})"), "$.range.startSeconds: must be a finite number."},
        {sceneWith(R"("range":{"startSeconds":0,"endOrigin":1})"), "$.range.endOrigin: must be string or null."},
        {sceneWith(R"("narration":{})"), "$.narration: must be an array."},
        {sceneWith(R"("narration":[{"id":"a","text":"x","removed":false},{"id":"b"}])"), "$.narration[1].text: must be string."},
        {sceneWith(R"("edit":{"mode":"manual"})"), "$.edit.openingHoldSeconds: must be a finite number."},
        {sceneWith(R"("kind":1)"), "$.kind: must be string or null."},
        {sceneWith(R"("graphic":"title")"), "$.graphic: must be an object."},
        {sceneWith(R"("overlays":null)"), "$.overlays: must be an array."},
        {sceneWith(R"("overlays":[)" + overlay + R"(,3])"), "$.overlays[1]: must be an object."},
        {sceneWith(R"("transition":[])"), "$.transition: must be an object."},
        {sceneWith(R"("beatSeconds":0.49)"), "$.beatSeconds: between 0.5 and 20 seconds."},
        {sceneWith(R"("beatSeconds":20.01)"), "$.beatSeconds: between 0.5 and 20 seconds."},
        {sceneWith(R"("beatSeconds":1e400)"), "$.beatSeconds: between 0.5 and 20 seconds."},
        {sceneWith(R"("pointer":"Hidden")"), "$.pointer: \"shown\" or \"hidden\"."},
        {sceneWith(R"("pointer":true)"), "$.pointer: must be string or null."},
        {sceneWith(R"("framing":3)"), "$.framing: must be an object."},
        {sceneWith(R"("cameraEdits":{"off":[{"event":""}]})"), "$.cameraEdits.off[0].event: the event of the automatic zoom to leave out."},
        {sceneWith(R"("annotations":null)"), "$.annotations: must be an array."},
        {sceneWith(R"("annotations":[{"id":"a","type":"box","target":{"action":"e"}}])"), "$.annotations[0].at: must be an object."},
        {sceneWith(R"("annotations":)" + annotations(61, true)), "$.annotations: at most 60."},
        {sceneWith(R"("annotations":)" + annotations(60, true)), "$.annotations: the id a1 is used twice."},
        {sceneWith(R"("private":null)"), "$.private: must be an array."},
        {sceneWith(R"("private":[{"take":"t","rect":[1,2,3,4]},{"take":"t","rect":[1,2,3,4],"from":{"seconds":-1}}])"),
         "$.private[1].from.seconds: 0 or more."},
        {sceneWith(R"("private":)" + privateAreas(101)), "$.private: at most 100."},
        // The recording plan is read last and names the scene rather than a path.
        {sceneWith(R"("private":[{"take":"t"}],"steps":1)"),
         "$.private[0].rect: [x, y, width, height] in the recording's pixels, with a width and height."},
        {sceneWith(R"("take":{},"steps":1)"), "Scene intro: \"steps\" must be a list of steps."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(failure([&] { readScene(c.text); }), c.message);
    }
    EXPECT_EQ(readScene(sceneWith(R"("private":)" + privateAreas(100))).privateAreas->size(), 100u);
    EXPECT_EQ(readScene(sceneWith(R"("annotations":)" + annotations(60, false))).annotations->size(), 60u);

    // A broken narration part is reported before a missing edit.
    JSONValue document = parse(sceneWith(R"("narration":[{"id":"a"}])"));
    document.objectValue()->remove("edit");
    EXPECT_EQ(failure([&] { Scene::fromJSON(document, "$"); }), "$.narration[0].text: must be string.");
    document.objectValue()->set("narration", JSONValue::Array{});
    EXPECT_EQ(failure([&] { Scene::fromJSON(document, "$"); }), "$.edit: must be an object.");
}

TEST(SceneDocument, DerivedPropertiesAndIndependentCopies) {
    Scene scene("s", "S");
    scene.setPointer("hidden");
    EXPECT_TRUE(scene.hidesPointer());
    EXPECT_EQ(scene.pointer(), std::optional<std::string>("hidden"));
    scene.setPointer("HIDDEN");
    EXPECT_EQ(scene.pointer(), std::optional<std::string>("shown"));
    EXPECT_FALSE(scene.hidesPointer());
    scene.setPointer(std::nullopt);
    EXPECT_EQ(scene.pointerHidden, std::nullopt);

    CameraEdits edits;
    edits.off.push_back(CameraEdits::Off{"e1", std::nullopt, false});
    scene.setCameraEdits(edits);
    const Scene copy = scene;
    CameraEdits more = edits;
    more.off.push_back(CameraEdits::Off{"e2", std::nullopt, true});
    scene.setCameraEdits(more);
    EXPECT_EQ(copy.cameraEdits()->off.size(), 1u);
    EXPECT_EQ(scene.cameraEdits()->off.size(), 2u);
    EXPECT_NE(scene, copy);
    scene.setCameraEdits(CameraEdits{});
    EXPECT_EQ(scene.cameraEditsBox, nullptr);
    EXPECT_EQ(scene.cameraEdits(), std::nullopt);
    EXPECT_EQ(copy.cameraEdits()->off.size(), 1u);

    // Setting one part of the recording plan keeps the others in a new plan.
    Scene planned("s", "S");
    planned.setTake(SceneTake{});
    const Scene before = planned;
    planned.setSteps(std::vector<SceneStep>{});
    EXPECT_TRUE(planned.take().has_value());
    EXPECT_TRUE(planned.steps().has_value());
    EXPECT_FALSE(before.steps().has_value());
    planned.setSteps(std::nullopt);
    planned.setTake(std::nullopt);
    EXPECT_EQ(planned.recordingPlan, nullptr);
    EXPECT_EQ(JSONWriter::pretty(planned.json()), JSONWriter::pretty(Scene("s", "S").json()));

    // Two scenes holding equal edits in different boxes are equal.
    Scene a("s", "S");
    Scene b("s", "S");
    a.setCameraEdits(edits);
    b.setCameraEdits(edits);
    EXPECT_EQ(a, b);
}
