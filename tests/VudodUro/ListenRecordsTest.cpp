// Listening records in a tutorial folder: their JSON form (unknown keys kept, skipped
// differences left as stored), second-opinion names, accepting, rebinding and the status of
// a part.
#include "VudodUro/JSON/JSONParser.h"
#include "VudodUro/JSON/JSONWriter.h"
#include "VudodUro/Listening/ListenRecord.h"
#include "VudodUro/VudodUroError.h"

#include "tests/Support/TemporaryFolder.h"
#include "tests/VudodUro/AudioTestSupport.h"
#include "tests/VudodUro/ModelFileServer.h"

#include <gtest/gtest.h>

namespace VudodUro {
namespace {

namespace fs = std::filesystem;
using VudodUroTests::errorText;
using VudodUroTests::fileText;
using VudodUroTests::writeText;
using State = ListenStatus::State;

const std::string sha(64, 'a');

ListenRecord made() {
    ListenRecord record;
    record.sceneId = "intro";
    record.itemId = "n1";
    record.sha = sha;
    record.text = "Open the settings.";
    record.heard = "Open the settings.";
    record.status = ListenRecord::Status::match;
    record.model = "pocketsphinx-en-US";
    record.glossary = "Fernhale";
    record.createdAt = "2025-01-02T03:04:05.678Z";
    return record;
}

TEST(ListenRecord, JSONFormKeepsWhatItDoesNotKnow) {
    auto record = made();
    record.heardWithoutGlossary = "ignored without names";
    EXPECT_EQ(jsonString(record.jsonValue()),
              R"({"version":1,"sceneId":"intro","itemId":"n1","sha":")" + sha +
                  R"(","text":"Open the settings.","heard":"Open the settings.","wordErrorRate":0,"differences":[],)"
                  R"("status":"match","acceptedReason":null,"model":"pocketsphinx-en-US","glossary":"Fernhale",)"
                  R"("createdAt":"2025-01-02T03:04:05.678Z"})");
    record.notCompared = {{"guten Tag", "de"}};
    record.heardOnlyWithGlossary = {"Fernhale"};
    EXPECT_EQ(ListenRecord::fromJSON(record.jsonValue()).jsonValue(), record.jsonValue());

    const auto stored = JSONParser::parse(R"({"custom": {"x": 1}, "version": 1, "sceneId": "intro", "itemId": "n1",
        "sha": ")" + sha + R"(", "status": "mismatch", "differences": [{"op": "extra", "heard": "a", "at": 0},
        {"op": "extra", "heard": "b", "at": 0.5}, {"op": "moved", "at": 1}], "later": true})");
    const auto read = ListenRecord::fromJSON(stored);
    EXPECT_EQ(read.differences.size(), 1u);
    EXPECT_EQ(read.text, "");
    const auto written = read.jsonValue();
    EXPECT_EQ(written.objectValue()->keys().front(), "custom");
    EXPECT_EQ(jsonString(*written["differences"]), jsonString(*stored["differences"]));
    EXPECT_EQ(*written["later"], JSValue(true));

    for (const char* bad : {R"({"version": 2, "sceneId": "a", "itemId": "b", "sha": "c", "status": "match"})",
                            R"({"version": 1, "sceneId": "a", "itemId": "b", "status": "match"})",
                            R"({"version": 1, "sceneId": "a", "itemId": "b", "sha": "c", "status": "fine"})", "[]"})
        EXPECT_EQ(errorText([&] { ListenRecord::fromJSON(JSONParser::parse(bad)); }), "Invalid listening record.") << bad;
}

TEST(ListenRecords, PathsReadWriteAcceptAndRebind) {
    WendlorinTests::TemporaryFolder project;
    EXPECT_EQ(ListenRecords::path("intro", "n1"), "analysis/listen/intro/n1.json");
    EXPECT_EQ(errorText([&] { ListenRecords::path("intro", "../n1"); }), "Invalid scene or narration ID.");
    EXPECT_EQ(ListenRecords::secondOpinionPath("intro", "n1", "whisper large/v3 \u00E9", false),
              "analysis/listen/intro/n1.checks/whisper-large-v3--.json");
    EXPECT_EQ(ListenRecords::secondOpinionPath("intro", "n1", "", true),
              "analysis/listen/intro/n1.checks/recognizer-no-glossary.json");

    EXPECT_EQ(ListenRecords::read(project.path(), "intro", "n1"), std::nullopt);
    auto record = made();
    record.status = ListenRecord::Status::mismatch;
    ListenRecords::write(record, project.path());
    EXPECT_EQ(fileText(project / "analysis/listen/intro/n1.json"), [&] {
        const auto bytes = projectFileData(record.jsonValue());
        return std::string(bytes.begin(), bytes.end());
    }());
    const auto second = ListenRecords::writeSecondOpinion(record, project.path(), true);
    EXPECT_EQ(second, "analysis/listen/intro/n1.checks/pocketsphinx-en-US-no-glossary.json");

    // Accepting needs a real reason and the record of the current take.
    const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'735'787'045'678));
    const std::vector<std::pair<std::string, std::optional<std::string>>> refused = {
        {"   ", sha}, {std::string(2000, 'x') + " ", sha}};
    for (const auto& pair : refused)
        EXPECT_EQ(errorText([&] { ListenRecords::accept(project.path(), "intro", "n1", pair.second, pair.first, now); }),
                  "Accepting needs a reason (at most 2000 characters).");
    EXPECT_EQ(errorText([&] { ListenRecords::accept(project.path(), "intro", "n1", std::nullopt, "ok", now); }),
              "The listening record is not for the current voice take. Run listen again.");
    EXPECT_EQ(errorText([&] { ListenRecords::accept(project.path(), "intro", "n2", sha, "ok", now); }),
              "No listening record for intro/n2. Run listen first.");
    const auto accepted = ListenRecords::accept(project.path(), "intro", "n1", sha, "  The name is right.  ", now);
    EXPECT_EQ(accepted.status, ListenRecord::Status::accepted);
    EXPECT_EQ(accepted.acceptedReason, "The name is right.");
    EXPECT_EQ(accepted.acceptedAt, "2025-01-02T03:04:05.678Z");
    EXPECT_EQ(ListenRecords::read(project.path(), "intro", "n1"), accepted);

    // Rebind moves the record and its .json second opinions only.
    writeText(project / "analysis/listen/intro/n1.checks/notes.txt", "{\"sha\": \"" + sha + "\"}");
    writeText(project / "analysis/listen/intro/n1.checks/other.json", "{\"sha\": \"elsewhere\"}");
    const std::string next(64, 'b');
    EXPECT_EQ(ListenRecords::rebind(project.path(), "intro", "n1", sha, next), 2);
    EXPECT_EQ(ListenRecords::read(project.path(), "intro", "n1")->sha, next);
    EXPECT_NE(fileText(project / "analysis/listen/intro/n1.checks/notes.txt").find(sha), std::string::npos);
    EXPECT_EQ(ListenRecords::rebind(project.path(), "intro", "n1", sha, next), 0);
    // A record of another version is still rebound, but never read or accepted.
    writeText(project / "analysis/listen/intro/n1.json",
              R"({"version": 2, "sceneId": "intro", "itemId": "n1", "sha": ")" + next + R"(", "status": "match"})");
    EXPECT_EQ(errorText([&] { ListenRecords::read(project.path(), "intro", "n1"); }), "Invalid listening record.");
    EXPECT_EQ(errorText([&] { ListenRecords::accept(project.path(), "intro", "n1", next, "ok", now); }),
              "The listening record is not for the current voice take. Run listen again.");
    EXPECT_EQ(ListenRecords::rebind(project.path(), "intro", "n1", next, sha), 2);
}

TEST(ListenRecords, StatusOfAPart) {
    WendlorinTests::TemporaryFolder project;
    const auto status = [&](const std::optional<std::string>& voice, const std::optional<std::string>& text) {
        return ListenRecords::status(project.path(), "intro", "n1", voice, text);
    };
    const std::string path = "analysis/listen/intro/n1.json";
    EXPECT_EQ(status(std::nullopt, std::nullopt),
              (ListenStatus{State::missing, path, false,
                            "The current voice has no recorded sha; regenerate or re-import it before listening."}));
    EXPECT_EQ(status(sha, std::nullopt), (ListenStatus{State::missing, path}));

    auto record = made();
    record.heard = std::string(2500, 'h');
    record.heardOnlyWithGlossary = {"Fernhale"};
    record.heardWithoutGlossary = "fern hail";
    record.differences = {{ListeningDifference::Operation::missing, "x", std::nullopt, 0}};
    ListenRecords::write(record, project.path());
    const auto found = status(sha, "  Open the settings.\n");
    EXPECT_EQ(found.state, State::match);
    EXPECT_FALSE(found.stale);
    EXPECT_EQ(found.heard.size(), 2000u);
    EXPECT_EQ(found.differenceCount, 1);
    EXPECT_EQ(found.wordErrorRate, 0.0);
    EXPECT_EQ(found.model, "pocketsphinx-en-US");
    EXPECT_EQ(found.heardOnlyWithGlossary, std::vector<std::string>{"Fernhale"});

    EXPECT_EQ(status(std::string(64, 'c'), std::nullopt), (ListenStatus{State::missing, path, true}));
    EXPECT_EQ(status(sha, "Open the window."), (ListenStatus{State::missing, path, true}));

    const std::vector<std::string> invalid = {
        "not json", "[]", R"({"version": 2, "sceneId": "intro", "itemId": "n1", "sha": ")" + sha + R"(", "status": "match"})",
        R"({"version": 1, "sceneId": "other", "itemId": "n1", "sha": ")" + sha + R"(", "status": "match"})",
        R"({"version": 1, "sceneId": "intro", "itemId": "n1", "sha": 5, "status": "match"})",
        R"({"version": 1, "sceneId": "intro", "itemId": "n1", "sha": ")" + sha + R"(", "status": "missing"})"};
    for (const auto& text : invalid) {
        writeText(project / path, text);
        EXPECT_EQ(status(sha, std::nullopt).state, State::invalid) << text;
    }

    // A file of exactly the largest size is read; one byte more is not.
    std::string body = R"({"version": 1, "sceneId": "intro", "itemId": "n1", "sha": ")" + sha + R"(", "status": "accepted"})";
    body += std::string(ListenRecords::maxRecordBytes - body.size(), ' ');
    writeText(project / path, body);
    EXPECT_EQ(status(sha, std::nullopt).state, State::accepted);
    writeText(project / path, body + " ");
    EXPECT_EQ(status(sha, std::nullopt).state, State::invalid);
    EXPECT_EQ(errorText([&] { ListenRecords::read(project.path(), "intro", "n1"); }).rfind("Could not read " + path, 0), 0u);

    // A folder where the record should be, and a path leading out of the project.
    fs::remove(project / path);
    fs::create_directories(project / path);
    EXPECT_EQ(status(sha, std::nullopt).state, State::invalid);
    EXPECT_EQ(ListenRecords::status(project.path(), "../x.json", "intro", "n1", sha, std::nullopt).state, State::missing);
}

} // namespace
} // namespace VudodUro
