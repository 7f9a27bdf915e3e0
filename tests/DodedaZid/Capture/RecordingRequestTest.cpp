#include "DodedaZid/Capture/RecordingRequest.h"

#include "DodedaZid/Capture/Hooks.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/Model/Domain.h"
#include "tests/DodedaZid/Documents/DocumentsTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace DodedaZid::DocumentsTests {
namespace {

namespace fs = std::filesystem;

constexpr double preparedAt = 1767323045.25; // 2026-01-02T03:04:05.25Z

// A valid tutorial folder with the scenes intro and outro.
class Project {
public:
    Project() {
        writeJSON(root() / "tutorial.json", tutorialDocument({"intro", "outro"}));
        writeJSON(root() / "scenes/intro/scene.json", sceneDocument("intro"));
        writeJSON(root() / "scenes/outro/scene.json", sceneDocument("outro"));
    }
    fs::path root() const { return fs::canonical(folder_.path()); }
    void brief() const { writeText(root() / ".production/teaching-brief.json", "{}\n"); }
    void editScene(const std::string& key, const JSONValue& value) const {
        JSONValue scene = readJSON(root() / "scenes/intro/scene.json");
        scene.objectValue()->set(key, value);
        writeJSON(root() / "scenes/intro/scene.json", scene);
    }
    RecordingRequest::Prepared prepare(TutorialReviewChecker* checker = nullptr,
                                       const std::optional<std::string>& output = {}) const {
        return RecordingRequest::prepare(root().string(), "intro", output, checker, preparedAt);
    }

private:
    OwnEnvironment environment_;
    WendlorinTests::TemporaryFolder folder_;
};

// The planned review's status as the project would answer it.
class Checker : public TutorialReviewChecker {
public:
    explicit Checker(std::string status) : status_(std::move(status)) {}
    std::string reviewStatus(const std::string& projectRoot, const std::string& phase) override {
        asked.emplace_back(projectRoot + " " + phase);
        if (status_ == "throw")
            throw StudioError("The review cannot be read.");
        return status_;
    }
    std::vector<std::string> asked;

private:
    std::string status_;
};

std::string key(const JSONObject& tutorial, const JSONObject& scene) {
    return *RecordingRequest::request(tutorial, scene).get("inputKey")->stringValue();
}

} // namespace

TEST(RecordingRequest, RequestObjectAndInputKey) {
    const JSONObject tutorial = *parse(R"({"id":"t","fixture":{"path":"/app","reset":false,"entry":"index"}})").objectValue();
    const JSONObject scene = *parse(R"({"id":"intro","revision":3,"instructions":null,"fixture":{"path":"","entry":"main"},
        "requiredState":{"a":1,"b":[1,2]},"narration":{"text":"Hi"}})").objectValue();
    const JSONObject request = RecordingRequest::request(tutorial, scene);
    EXPECT_EQ(request.keys(), (std::vector<std::string>{"version", "sceneId", "revision", "inputKey", "instructions", "fixture",
                                                        "requiredState", "resultState", "capturePolicy", "timeline", "narration"}));
    EXPECT_EQ(JSONWriter::stringify(*request.get("fixture")), R"({"path":"/app","entry":"main","reset":false})");
    EXPECT_TRUE(request.get("resultState")->isNull());
    const std::string intent = JSONWriter::stringify(parse(
        R"({"capturePolicy":"action-only","fixture":{"entry":"main","path":"/app","reset":false},"instructions":null,)"
        R"("requiredState":{"a":1,"b":[1,2]},"resultState":null,"sceneId":"intro","timeline":"recorded-media"})"));
    EXPECT_EQ(*request.get("inputKey")->stringValue(), sha256Hex(intent));

    const auto changed = [&](const std::string& member, const std::string& value) {
        JSONObject edited = scene;
        edited.set(member, parse(value));
        return key(tutorial, edited);
    };
    const std::string original = key(tutorial, scene);
    EXPECT_EQ(changed("narration", R"({"text":"Hello there"})"), original);
    EXPECT_EQ(changed("revision", "4"), original);
    EXPECT_EQ(changed("requiredState", R"({"b":[1,2],"a":1})"), original);
    EXPECT_NE(changed("instructions", R"("Open it")"), original);
    EXPECT_NE(changed("resultState", "{}"), original);
    EXPECT_NE(changed("fixture", R"({"reset":true})"), original);
    // A scene fixture that is not an object leaves the tutorial's; no fixture anywhere is null.
    EXPECT_EQ(JSONWriter::stringify(*RecordingRequest::request(tutorial, *parse(R"({"fixture":"x"})").objectValue()).get("fixture")),
              R"({"path":"/app","entry":"index","reset":false})");
    EXPECT_EQ(JSONWriter::stringify(*RecordingRequest::request(JSONObject{}, JSONObject{}).get("fixture")),
              R"({"path":null,"entry":null,"reset":null})");
}

TEST(RecordingRequest, FilesAreNumberedAndNeverReplaced) {
    Project project;
    const auto first = project.prepare();
    EXPECT_EQ(first.requestFile, (project.root() / ".production/requests/intro-001.json").string());
    EXPECT_EQ(first.plannedReview, "not-required");
    const JSONValue written = readJSON(first.requestFile);
    EXPECT_EQ(written.objectValue()->keys(),
              (std::vector<std::string>{"adapterVersion", "tutorialId", "request", "preparedAt", "plannedReview"}));
    EXPECT_EQ(*written["tutorialId"], JSONValue("tutorial-abc"));
    EXPECT_EQ(*written["preparedAt"], JSONValue("2026-01-02T03:04:05.250000+00:00"));
    EXPECT_EQ(*(*written["request"])["inputKey"], JSONValue(first.inputKey));
    EXPECT_TRUE(readText(first.requestFile).ends_with("}\n"));
    EXPECT_NE(readText(first.requestFile).find("\"adapterVersion\": 1,"), std::string::npos);

    EXPECT_EQ(project.prepare().requestFile, (project.root() / ".production/requests/intro-002.json").string());
    // A revision change keeps the input key, an instructions change does not.
    project.editScene("revision", 7);
    const auto third = project.prepare();
    EXPECT_EQ(fs::path(third.requestFile).filename(), "intro-003.json");
    EXPECT_EQ(third.inputKey, first.inputKey);
    fs::remove(project.root() / ".production/requests/intro-002.json");
    project.editScene("instructions", "Open the other report.");
    const auto again = project.prepare();
    EXPECT_EQ(fs::path(again.requestFile).filename(), "intro-002.json");
    EXPECT_NE(again.inputKey, first.inputKey);

    const std::string before = readText(first.requestFile);
    EXPECT_EQ(failure([&] { project.prepare(nullptr, ".production/requests/intro-001.json"); }),
              "Request file already exists: " + first.requestFile + ". Prepare into a new file name.");
    EXPECT_EQ(failure([&] { project.prepare(nullptr, first.requestFile); }),
              "Request file already exists: " + first.requestFile + ". Prepare into a new file name.");
    EXPECT_EQ(readText(first.requestFile), before);

    const auto notes = project.prepare(nullptr, "notes/r.json");
    EXPECT_EQ(notes.requestFile, (project.root() / "notes/r.json").string());
    EXPECT_TRUE(fs::is_regular_file(project.root() / "notes/r.json"));
    EXPECT_EQ(failure([&] { project.prepare(nullptr, "/tmp/outside.json"); }),
              "The request file must be inside the project folder: /tmp/outside.json");
    EXPECT_FALSE(fs::exists("/tmp/outside.json"));
    EXPECT_FALSE(failure([&] { project.prepare(nullptr, "../climbs.json"); }).empty());
    EXPECT_FALSE(fs::exists(project.root().parent_path() / "climbs.json"));
}

TEST(RecordingRequest, RacingPreparationsLetOneWin) {
    Project project;
    std::vector<std::string> outcomes(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            try {
                outcomes[i] = project.prepare(nullptr, "race.json").requestFile;
            } catch (const StudioError& error) {
                outcomes[i] = error.message();
            }
        });
    for (auto& thread : threads)
        thread.join();
    const std::string file = (project.root() / "race.json").string();
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{file, "Request file already exists: " + file + ". Prepare into a new file name."}));
}

TEST(RecordingRequest, PlannedReviewGate) {
    const std::string steps = "studio_tutorial_context {phase: planned}, then studio_submit_tutorial_review";
    const std::string retake = "A scene that was recorded before is recorded again without a new review while its "
                               "instructions, fixture and states are the ones it was recorded for; this scene has no such request.";
    {
        Project project;
        Checker checker("stale");
        EXPECT_EQ(project.prepare(&checker).plannedReview, "not-required");
        EXPECT_TRUE(checker.asked.empty());
        project.brief();
        const auto unchecked = project.prepare();
        EXPECT_EQ(unchecked.plannedReview, "not-checked");
        EXPECT_EQ(unchecked.warnings, (std::vector<std::string>{
                                          "The planned whole-script review was not checked (no review checker given). Make sure "
                                          "analysis/tutorial-review-planned.json is current before recording."}));
        Checker current("current");
        const auto answer = project.prepare(&current).json();
        EXPECT_EQ(current.asked, (std::vector<std::string>{project.root().string() + " planned"}));
        EXPECT_EQ(answer.objectValue()->keys(),
                  (std::vector<std::string>{"requestFile", "inputKey", "sceneId", "plannedReview", "warnings", "next"}));
        // Earlier requests that were not let through by a review do not allow a retake.
        const std::vector<std::pair<std::string, std::string>> refusals = {
            {"stale", "The tutorial changed after its planned whole-script review. Review the current script (" + steps +
                          "), then prepare the capture. " + retake},
            {"needs-repair", "Complete the automated planned whole-script review before recording: it has rows to repair. "
                             "Make the repairs, then review again (" + steps + "). No rehearsal or user approval is needed. " + retake},
            {"unavailable", "Complete the automated planned whole-script review before recording (" + steps +
                                "); no rehearsal or user approval is needed. Its context cannot be built yet: "
                                "studio_tutorial_context says why."},
            {"missing", "Complete the automated planned whole-script review before recording (" + steps +
                            "); no rehearsal or user approval is needed."},
        };
        fs::remove(project.root() / ".production/requests/intro-003.json"); // the "current" one
        for (const auto& [status, text] : refusals) {
            Checker checker(status);
            EXPECT_EQ(failure([&] { project.prepare(&checker); }), text) << status;
        }
        Checker throwing("throw");
        EXPECT_EQ(failure([&] { project.prepare(&throwing); }), "The review cannot be read.");
        EXPECT_FALSE(fs::exists(project.root() / ".production/requests/intro-003.json"));
    }
    {
        // An earlier request of the same intent let through as a retake allows another.
        Project project;
        project.brief();
        const fs::path earlier = project.root() / ".production/requests/intro-001.json";
        Checker current("current");
        project.prepare(&current);
        JSONValue document = readJSON(earlier);
        document.objectValue()->set("plannedReview", "retake");
        writeJSON(earlier, document);
        Checker stale("stale");
        const auto retaken = project.prepare(&stale);
        EXPECT_EQ(retaken.plannedReview, "retake");
        EXPECT_EQ(retaken.retakeOf, std::optional<std::string>(".production/requests/intro-001.json"));
        EXPECT_EQ(*(*retaken.json().objectValue()).get("retakeOf"), JSONValue(".production/requests/intro-001.json"));

        // Without "plannedReview" it counts under "stale" but not under "missing"; another
        // tutorial's request never counts; a changed intent does not count.
        fs::remove(retaken.requestFile);
        document.objectValue()->remove("plannedReview");
        writeJSON(earlier, document);
        EXPECT_EQ(project.prepare(&stale).plannedReview, "retake");
        fs::remove(project.root() / ".production/requests/intro-002.json");
        Checker missing("missing");
        EXPECT_FALSE(failure([&] { project.prepare(&missing); }).empty());
        document.objectValue()->set("tutorialId", "another");
        writeJSON(earlier, document);
        EXPECT_FALSE(failure([&] { project.prepare(&stale); }).empty());
        document.objectValue()->set("tutorialId", "tutorial-abc");
        writeJSON(earlier, document);
        project.editScene("resultState", "The report is saved.");
        EXPECT_FALSE(failure([&] { project.prepare(&stale); }).empty());

        // A stale planned review that saw this very intent lets the scene through.
        const auto context = RecordingRequest::context(project.root().string(), "intro");
        writeJSON(project.root() / "analysis/tutorial-review-planned.json",
                  JSONValue::object({{"sceneInputKeys", JSONValue::object({{"intro", *context.request.get("inputKey")}})}}));
        const auto planned = project.prepare(&stale);
        EXPECT_EQ(planned.retakeOf, std::optional<std::string>("analysis/tutorial-review-planned.json"));
        EXPECT_TRUE(RecordingRequest::sceneMatchesPlannedReview(project.root().string(), "intro"));
        EXPECT_FALSE(RecordingRequest::sceneMatchesPlannedReview(project.root().string(), "outro"));
        EXPECT_FALSE(RecordingRequest::reviewedPlannedIntent(context, "missing"));
    }
}

TEST(RecordingRequest, ContextRefusals) {
    Project project;
    const std::string root = project.root().string();
    const std::string long_ = "a" + std::string(80, 'b');
    EXPECT_EQ(failure([&] { RecordingRequest::context("/nonexistent/folder", long_); }), "Invalid scene/take ID: " + long_);
    EXPECT_EQ(failure([&] { RecordingRequest::context(root, "missing"); }),
              Domain::unknownScene("missing", {"intro", "outro"}).message());
    fs::remove(project.root() / "scenes/outro/scene.json");
    fs::create_symlink(project.root() / "scenes/intro/scene.json", project.root() / "scenes/outro/scene.json");
    EXPECT_FALSE(failure([&] { RecordingRequest::context(root, "outro"); }).empty());
    EXPECT_FALSE(failure([&] { RecordingRequest::context(root + "/scenes", "intro"); }).empty());
}

} // namespace DodedaZid::DocumentsTests
