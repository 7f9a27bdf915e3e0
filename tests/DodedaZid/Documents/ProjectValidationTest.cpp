#include "DodedaZid/Documents/ProjectValidation.h"

#include "DocumentsTestSupport.h"

#include <gtest/gtest.h>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

// A valid tutorial folder: one scene "intro" that selects the complete take "t1" (events
// e1 and e2), whose movie is present.
class Project {
public:
    Project() {
        write("tutorial.json", tutorialDocument({"intro"}));
        write("scenes/intro/scene.json", sceneDocument("intro", "t1"));
        write("scenes/intro/takes/t1.json",
              takeDocument("intro", "t1", "recordings/t1.mov", "complete", {"e1", "e2"}));
        writeText(root() / "recordings/t1.mov", "movie");
    }

    fs::path root() const { return folder_.path() / "tutorial"; }
    fs::path outside() const { return folder_.path() / "outside"; }
    void write(const std::string& path, const JSONValue& value) const { writeJSON(root() / path, value); }
    JSONValue read(const std::string& path) const { return readJSON(root() / path); }
    // Applies a JSON Patch to a document of the folder.
    void patch(const std::string& path, const std::string& operations) const {
        write(path, patched(read(path), operations));
    }
    ProjectValidation check() const { return ProjectValidation::run(root().string()); }

private:
    WendlorinTests::TemporaryFolder folder_;
};

TEST(ProjectValidation, AValidFolderPassesWithItsCounts) {
    Project project;
    const ProjectValidation result = project.check();
    EXPECT_EQ(result.errors, std::vector<std::string>{});
    EXPECT_EQ(result.warnings, std::vector<std::string>{});
    EXPECT_EQ(result.sceneCount, 1);
    EXPECT_EQ(result.takeCount, 1);
    EXPECT_FALSE(result.documentation);
    EXPECT_NO_THROW(result.require());
}

struct Case {
    std::string name;
    std::function<void(const Project&)> change;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::int64_t scenes = 1;
    std::int64_t takes = 1;
};

TEST(ProjectValidation, ScenesTakesAndTheirReferences) {
    const std::vector<Case> cases = {
        {"a scene document with another id is not counted and its takes are not read",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json", R"([{"op":"replace","path":"/id","value":"other"}])");
             writeText(p.root() / "scenes/intro/takes/broken.json", "{");
         },
         {"Scene ID mismatch: intro"},
         {},
         0,
         0},
        {"a missing scene document",
         [](const Project& p) { fs::remove(p.root() / "scenes/intro/scene.json"); },
         {"scenes/intro/scene.json: file is missing."},
         {},
         0,
         0},
        {"a scene that breaks the scene rules",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json", R"([{"op":"replace","path":"/revision","value":"x"}])");
         },
         {"scenes/intro/scene.json: $.revision: must be an integer."},
         {},
         0,
         0},
        {"a take file named after another id",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json", takeDocument("intro", "t1", "recordings/t1.mov"));
         },
         {"Take identity mismatch: scenes/intro/takes/t2.json"},
         {},
         1,
         1},
        {"a take of another scene",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json", takeDocument("main", "t2", "recordings/t1.mov"));
         },
         {"Take identity mismatch: scenes/intro/takes/t2.json"},
         {},
         1,
         1},
        {"a take record that is not JSON",
         [](const Project& p) { writeText(p.root() / "scenes/intro/takes/t2.json", "{\"id\": "); },
         {"scenes/intro/takes/t2.json: Invalid JSON at byte 7: unexpected end"},
         {},
         1,
         1},
        {"the selected complete take lost its movie: no selected-take error besides",
         [](const Project& p) { fs::remove(p.root() / "recordings/t1.mov"); },
         {"Complete take media is missing: recordings/t1.mov"},
         {},
         1,
         0},
        {"an unused complete take lost its movie",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json", takeDocument("intro", "t2", "recordings/t2.mov"));
         },
         {},
         {"scenes/intro/takes/t2.json: its recording recordings/t2.mov is gone and the scene does not use "
          "the take; "
          "the record is left out. Delete it, or keep it if the recording comes back."},
         1,
         1},
        {"a take still recording needs no movie yet",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json",
                     takeDocument("intro", "t2", "recordings/t2.mov", "recording"));
         },
         {},
         {},
         1,
         2},
        {"a take whose movie lies behind a folder link that leaves the project",
         [](const Project& p) {
             fs::create_directories(p.outside());
             writeText(p.outside() / "t2.mov", "movie");
             fs::create_directory_symlink(p.outside(), p.root() / "elsewhere");
             p.write("scenes/intro/takes/t2.json", takeDocument("intro", "t2", "elsewhere/t2.mov"));
         },
         {"Path escapes project via symlink: elsewhere/t2.mov"},
         {},
         1,
         1},
        {"a selected take without a record",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json",
                     R"([{"op":"replace","path":"/selectedTakeId","value":"t9"}])");
         },
         {"intro: selected take is missing"},
         {},
         1,
         1},
        {"narration audio: missing, removed, present",
         [](const Project& p) {
             writeText(p.root() / "voices/here.wav", "wave");
             p.patch("scenes/intro/scene.json", R"([{"op":"add","path":"/narration","value":[
                 {"id":"l1","text":"One.","anchor":null,"removed":false,"audioPath":"voices/gone.wav"},
                 {"id":"l2","text":"Two.","anchor":null,"removed":true,"audioPath":"voices/gone-too.wav"},
                 {"id":"l3","text":"Three.","anchor":null,"removed":false,"audioPath":"voices/here.wav"}]}])");
         },
         {"Narration audio is missing: voices/gone.wav"},
         {},
         1,
         1},
        {"narration anchored at an event the selected take lacks",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json", R"([{"op":"add","path":"/narration","value":[
                 {"id":"l1","text":"One.","anchor":{"type":"event","eventId":"e1","offsetSeconds":0},"removed":false,"audioPath":null},
                 {"id":"l2","text":"Two.","anchor":{"type":"event","eventId":"e9","offsetSeconds":0},"removed":false,"audioPath":null}]}])");
         },
         {"intro: missing narration event"},
         {},
         1,
         1},
        {"narration anchored at an event of a take a manual shot shows",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json",
                     takeDocument("intro", "t2", "recordings/t1.mov", "complete", {"e7"}));
             p.patch("scenes/intro/scene.json", R"([
                 {"op":"add","path":"/narration","value":[
                     {"id":"l1","text":"One.","anchor":{"type":"event","eventId":"e7","offsetSeconds":0},"removed":false,"audioPath":null}]},
                 {"op":"replace","path":"/edit/mode","value":"manual"},
                 {"op":"add","path":"/edit/shots","value":[
                     {"id":"s1","type":"play","startSeconds":0,"endSeconds":1,"take":"t2"}]}])");
         },
         {},
         {},
         1,
         2},
        {"a manual shot that shows a take without a record",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json", R"([
                 {"op":"replace","path":"/edit/mode","value":"manual"},
                 {"op":"add","path":"/edit/shots","value":[
                     {"id":"s1","type":"play","startSeconds":0,"endSeconds":1,"take":"t7"}]}])");
         },
         {"intro: shot s1 shows take t7, which is missing"},
         {},
         1,
         1},
        {"a framing shot at the start of a take the scene neither selects nor shows",
         [](const Project& p) {
             p.write("scenes/intro/takes/t2.json", takeDocument("intro", "t2", "recordings/t1.mov"));
             p.patch("scenes/intro/scene.json", R"([{"op":"add","path":"/framing","value":{"canvas":"brand",
                 "shots":[{"at":{"event":"start","take":"t2"},"view":"canvas"}]}}])");
         },
         {},
         {"intro: framing shot 1 is keyed to take t2, which the scene does not show; it is left out"},
         1,
         2},
        {"framing shots keyed to events and a focus the take lacks, and to a missing take",
         [](const Project& p) {
             p.patch("scenes/intro/scene.json", R"([{"op":"add","path":"/framing","value":{"canvas":"brand",
                 "shots":[{"at":{"event":"e1"},"view":{"focus":"e2"}},
                          {"at":{"event":"e8"},"view":"canvas"},
                          {"at":{"event":"e1"},"view":{"focus":"e9"}},
                          {"at":{"event":"e1","take":"t5"},"view":"canvas"}]}}])");
         },
         {"intro: framing shot 4 is keyed to take t5, which is missing"},
         {"intro: framing shot 2: event e8 is not in take t1; the shot is left out",
          "intro: framing shot 3: focus event e9 is not in take t1; the recording fills the frame instead"},
         1,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        c.change(project);
        const ProjectValidation result = project.check();
        EXPECT_EQ(result.errors, c.errors);
        EXPECT_EQ(result.warnings, c.warnings);
        EXPECT_EQ(result.sceneCount, c.scenes);
        EXPECT_EQ(result.takeCount, c.takes);
    }
}

TEST(ProjectValidation, ATutorialThatDoesNotReadIsTheOnlyError) {
    const std::vector<std::pair<std::string, std::function<void(const Project&)>>> cases = {
        {"tutorial.json: file is missing.", [](const Project& p) { fs::remove(p.root() / "tutorial.json"); }},
        {"tutorial.json: exceeds 8 MiB",
         [](const Project& p) { writeText(p.root() / "tutorial.json", std::string(9'000'000, ' ')); }},
        {"tutorial.json: Invalid JSON at byte 1: expected a key",
         [](const Project& p) { writeText(p.root() / "tutorial.json", "{"); }},
        {"tutorial.json: $.title: must be string.",
         [](const Project& p) {
             p.patch("tutorial.json", R"([{"op":"replace","path":"/title","value":3}])");
         }},
        {"tutorial.json: output.size: The video's width and height must be even numbers of pixels.",
         [](const Project& p) {
             p.patch("tutorial.json",
                     R"([{"op":"add","path":"/output/size","value":{"width":1921,"height":1080}}])");
         }},
    };
    for (const auto& [error, change] : cases) {
        SCOPED_TRACE(error);
        Project project;
        change(project);
        // Documentation and a broken scene would add problems of their own if looked at.
        writeText(project.root() / "documentation/index.json", "{");
        fs::remove(project.root() / "scenes/intro/scene.json");
        const ProjectValidation result = project.check();
        EXPECT_EQ(result.errors, std::vector<std::string>{error});
        EXPECT_EQ(result.warnings, std::vector<std::string>{});
        EXPECT_EQ(result.sceneCount, 0);
        EXPECT_EQ(result.takeCount, 0);
        EXPECT_FALSE(result.documentation);
    }
}

TEST(ProjectValidation, RequireNamesTheFirstErrorAndCountsTheRest) {
    Project missing;
    fs::remove(missing.root() / "tutorial.json");
    EXPECT_EQ(failure([&] { missing.check().require(); }),
              "This folder is not a tutorial project: it has no tutorial.json. Create one with "
              "studio_init_tutorial, "
              "or pass the folder that has tutorial.json.");

    Project three;
    three.write("tutorial.json", tutorialDocument({"intro", "b", "c"}));
    EXPECT_EQ(
        failure([&] { three.check().require(); }),
        "The project is not valid: scenes/b/scene.json: file is missing. (and 1 more; studio_validate lists "
        "them all)");
    three.patch("scenes/intro/scene.json", R"([{"op":"replace","path":"/selectedTakeId","value":"t9"}])");
    EXPECT_EQ(
        failure([&] { three.check().require(); }),
        "The project is not valid: intro: selected take is missing (and 2 more; studio_validate lists them "
        "all)");

    Project one;
    one.patch("scenes/intro/scene.json", R"([{"op":"replace","path":"/selectedTakeId","value":"t9"}])");
    EXPECT_EQ(failure([&] { one.check().require(); }),
              "The project is not valid: intro: selected take is missing");
}

TEST(ProjectValidation, TheJSONForm) {
    Project empty;
    empty.write("tutorial.json", tutorialDocument({}));
    EXPECT_EQ(JSONWriter::stringify(empty.check().json()),
              R"({"valid":true,"version":2,"scenes":0,"takes":0,"documentation":false,"errors":[],)"
              R"("note":"Read-only schema/path checks passed. Media decoding/timing is not checked here."})");

    Project broken;
    broken.write("tutorial.json", tutorialDocument({"intro", "gone"}));
    broken.write("scenes/intro/takes/t2.json", takeDocument("intro", "t2", "recordings/t2.mov"));
    EXPECT_EQ(
        JSONWriter::stringify(broken.check().json()),
        R"({"valid":false,"version":2,"scenes":1,"takes":1,"documentation":false,)"
        R"("errors":["scenes/gone/scene.json: file is missing."],)"
        R"("warnings":["scenes/intro/takes/t2.json: its recording recordings/t2.mov is gone and the scene does )"
        R"(not use the take; the record is left out. Delete it, or keep it if the recording comes back."],)"
        R"("note":"Fix these problems; the Studio refuses to open or compile an invalid project."})");
}

// An image document of the documentation whose one original is at sourcePath.
JSONValue documentationImage(const std::string& id, const std::string& sourcePath) {
    const std::string digest(64, 'a');
    return parse(R"({
      "version": 1, "id": ")" +
                 id + R"(", "revision": 1, "title": "Menu", "purpose": "Show the menu", "featureIds": [],
      "platform": "desktop", "caption": "The menu", "alt": "A menu",
      "capturePlan": {"requiredState": "", "setup": "", "expectedResult": "", "fixture": "", "targetHints": "",
                      "appVersion": null},
      "sources": [{
        "id": "shot", "path": ")" +
                 sourcePath + R"(", "sha256": ")" + digest + R"(", "width": 1280, "height": 800,
        "scale": 2, "capturedAt": "2024-01-01T00:00:00Z", "appVersion": "1.0", "platform": "desktop",
        "target": {"kind": "window", "identity": "w", "application": "App", "urlOrigin": "", "logicalWidth": 640,
                   "logicalHeight": 400},
        "contextKey": ")" +
                 digest + R"(",
        "provenance": {"project": "p", "sceneId": "s", "takeId": "t", "sourceSeconds": null, "cursorIncluded": false}
      }],
      "sourceId": "shot", "crop": null, "annotations": [], "exportWidth": 800, "review": null, "exports": null
    })");
}

TEST(ProjectValidation, DocumentationDocuments) {
    Project project;
    project.write(
        "documentation/index.json",
        parse(R"({"version": 1, "imageIds": ["menu", "toolbar", "lost", "renamed"], "articleIds": []})"));
    project.write("documentation/images/menu.json",
                  documentationImage("menu", "source/documentation/menu.png"));
    project.write("documentation/images/toolbar.json",
                  documentationImage("toolbar", "source/documentation/toolbar.png"));
    project.write("documentation/images/renamed.json",
                  documentationImage("other", "source/documentation/renamed.png"));
    writeText(project.root() / "source/documentation/toolbar.png", "png");
    writeText(project.root() / "source/documentation/renamed.png", "png");

    const ProjectValidation result = project.check();
    EXPECT_TRUE(result.documentation);
    EXPECT_EQ(result.errors,
              (std::vector<std::string>{"Screenshot original is missing: source/documentation/menu.png",
                                        "documentation/images/lost.json: file is missing.",
                                        "Documentation identity mismatch: renamed"}));

    project.patch("documentation/index.json", R"([{"op":"replace","path":"/version","value":2}])");
    EXPECT_EQ(project.check().errors,
              std::vector<std::string>{"documentation/index.json: $.version: must be 1."});

    // A dangling link counts as documentation that is there.
    fs::remove(project.root() / "documentation/index.json");
    fs::create_symlink(project.root() / "documentation/nowhere.json",
                       project.root() / "documentation/index.json");
    const ProjectValidation dangling = project.check();
    EXPECT_TRUE(dangling.documentation);
    EXPECT_EQ(dangling.errors, std::vector<std::string>{"documentation/index.json: file is missing."});
}

} // namespace
} // namespace DodedaZid::DocumentsTests
