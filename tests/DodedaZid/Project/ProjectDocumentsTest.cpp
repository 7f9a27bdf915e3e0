#include "DodedaZid/Documents/ProjectDocuments.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/Hashing.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::copyFixture;
using WendlorinTests::namesIn;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

const ProjectDocuments::Time now{std::chrono::milliseconds(1'700'000'000'123)};

std::string uppercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

struct Documents {
    TemporaryFolder temporary;
    std::filesystem::path root = copyFixture("two-scenes", temporary.path());
    SequentialUUIDSource ids{1};
    std::string folder() const { return root.string(); }

    JSONValue document(const std::string& path) const { return JSONParser::parse(readText(root / path)); }
    std::string digest(const std::string& path) const { return sha256Hex(readText(root / path)); }
    JSONObject update(const std::string& path, const std::optional<std::string>& expected,
                      const JSONValue& content) {
        return ProjectDocuments::update(folder(), path, expected, content, ids, now);
    }
    JSONValue sceneWith(const std::string& key, JSONValue value) const {
        JSONValue scene = document("scenes/intro/scene.json");
        scene.objectValue()->set(key, std::move(value));
        return scene;
    }
};

TEST(ProjectDocuments, KindOfDocumentPaths) {
    using Kind = ProjectDocuments::Kind;
    EXPECT_EQ(ProjectDocuments::kind("tutorial.json"), Kind::tutorial());
    EXPECT_EQ(ProjectDocuments::kind("scenes/intro/scene.json"), Kind::scene("intro"));
    EXPECT_EQ(ProjectDocuments::kind("scenes/intro/takes/take-1.json"), Kind::take("intro", "take-1"));
    for (const std::string path : {"scenes//scene.json", "scenes/a b/scene.json", "scenes/intro/takes/.json",
                                   "scenes/1intro/scene.json", "notes.json", "scenes/intro/scene.json/x"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { ProjectDocuments::kind(path); },
                    ThrowsMessage<StudioError>(StrEq("Expected tutorial.json, scenes/<scene>/scene.json or "
                                                     "scenes/<scene>/takes/<take>.json, not " +
                                                     path + ".")));
    }
}

TEST(ProjectDocuments, ReadGivesTheDocumentWithItsDigest) {
    Documents documents;
    const auto present = ProjectDocuments::read(documents.folder(), "scenes/intro/scene.json");
    EXPECT_EQ(present.keys(), (std::vector<std::string>{"path", "exists", "sha256", "revision", "document"}));
    EXPECT_EQ(*present.get("sha256"), JSONValue(documents.digest("scenes/intro/scene.json")));
    EXPECT_EQ(*present.get("revision"), JSONValue(1));
    EXPECT_EQ(*present.get("document"), documents.document("scenes/intro/scene.json"));
    EXPECT_EQ(JSONValue(ProjectDocuments::read(documents.folder(), "scenes/new/scene.json")),
              JSONValue::object({{"path", "scenes/new/scene.json"}, {"exists", false}, {"sha256", nullptr}}));
    EXPECT_FALSE(ProjectDocuments::read(documents.folder(), "tutorial.json").has("revision"));
}

TEST(ProjectDocuments, UpdatesAreGuardedByTheDigest) {
    Documents documents;
    const std::string scene = "scenes/intro/scene.json";
    const std::string before = readText(documents.root / scene);
    const std::string digest = documents.digest(scene);
    struct Refusal {
        std::string name;
        std::string path;
        std::optional<std::string> expected;
        JSONValue content;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"take", "scenes/intro/takes/take-a.json", digest, JSONValue(JSONObject()),
         "Takes are immutable. Import a new take with a new take ID instead."},
        {"not an object", scene, digest, JSONValue::array({}),
         "The new scenes/intro/scene.json must be a JSON object."},
        {"create over an existing document", scene, std::nullopt, documents.sceneWith("title", "x"),
         "scenes/intro/scene.json already exists; read it first and pass its sha256 as expectedSha256."},
        {"digest of a missing document", "scenes/new/scene.json", digest, documents.sceneWith("id", "new"),
         "scenes/new/scene.json does not exist; pass expectedSha256 null to create it."},
        {"stale digest", scene, std::string(64, '0'), documents.sceneWith("title", "x"),
         "scenes/intro/scene.json changed on disk since you read it. Read it again, apply your change to the "
         "current version and retry."},
        {"scene id changed", scene, digest, documents.sceneWith("id", "other"),
         "scenes/intro/scene.json: the scene id must stay intro."},
        {"scene rules", scene, digest, documents.sceneWith("title", 3),
         "scenes/intro/scene.json: $.title: must be string."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT([&] { documents.update(c.path, c.expected, c.content); },
                    ThrowsMessage<StudioError>(StrEq(c.message)));
    }
    EXPECT_EQ(readText(documents.root / scene), before);
    EXPECT_FALSE(std::filesystem::exists(documents.root / "scenes/new"));
}

TEST(ProjectDocuments, WritesKeepHistoryAndRaiseTheRevision) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    const std::string before = readText(documents.root / path);
    writeText(documents.root / path,
              std::string(before).replace(before.find("\"revision\": 1"), 13, "\"revision\": 7"));
    const std::string stored = readText(documents.root / path);

    // The digest is compared without regard to case.
    const auto result =
        documents.update(path, uppercased(documents.digest(path)), documents.sceneWith("revision", 3));
    EXPECT_EQ(result.keys(), (std::vector<std::string>{"path", "changed", "sha256", "previousSha256",
                                                       "revision", "validation"}));
    EXPECT_EQ(*result.get("revision"), JSONValue(8));
    EXPECT_EQ(*result.get("previousSha256"), JSONValue(sha256Hex(stored)));
    EXPECT_EQ(*result.get("sha256"), JSONValue(documents.digest(path)));
    EXPECT_EQ(*(*result.get("validation"))["valid"], JSONValue(true));
    EXPECT_EQ(*documents.document(path)["revision"], JSONValue(8));
    EXPECT_THAT(namesIn(documents.root / ".history"),
                ElementsAre("1700000000000-00000001-0000-4000-8000-000000000000--tutorial.json",
                            "1700000000123-00000001-0000-4000-8000-000000000000--scenes--intro--scene.json"));
    EXPECT_EQ(
        readText(documents.root /
                 ".history/1700000000123-00000001-0000-4000-8000-000000000000--scenes--intro--scene.json"),
        stored);

    // The same content in another key order writes nothing.
    JSONValue reordered = JSONValue(JSONObject());
    const JSONValue current = documents.document(path);
    auto keys = current.objectValue()->keys();
    std::reverse(keys.begin(), keys.end());
    for (const auto& key : keys)
        reordered.objectValue()->set(key, *current[key]);
    const std::string written = readText(documents.root / path);
    const auto unchanged = documents.update(path, documents.digest(path), reordered);
    EXPECT_EQ(JSONValue(unchanged),
              JSONValue::object({{"path", path},
                                 {"changed", false},
                                 {"sha256", documents.digest(path)},
                                 {"note", "The document already has this content; nothing was written."}}));
    EXPECT_EQ(readText(documents.root / path), written);
}

TEST(ProjectDocuments, CreatesScenesAndTrimsEarlierOutputKeys) {
    Documents documents;
    JSONValue scene = documents.sceneWith("id", "new");
    scene.objectValue()->set("revision", 4);
    const auto created = documents.update("scenes/new/scene.json", std::nullopt, scene);
    EXPECT_EQ(*created.get("previousSha256"), JSONValue(nullptr));
    // A new document keeps the revision it was given.
    EXPECT_EQ(*created.get("revision"), JSONValue(4));
    EXPECT_EQ(*documents.document("scenes/new/scene.json")["revision"], JSONValue(4));
    EXPECT_THAT(namesIn(documents.root / ".history"), testing::SizeIs(1));

    JSONValue tutorial = documents.document("tutorial.json");
    JSONObject output = *tutorial["output"]->objectValue();
    output.set("width", 1920);
    output.set("height", 1080);
    output.set("bitrate", 8000000);
    tutorial.objectValue()->set("output", JSONValue(output));
    documents.update("tutorial.json", documents.digest("tutorial.json"), tutorial);
    EXPECT_EQ(*documents.document("tutorial.json")["output"],
              JSONValue::object({{"fps", "30"}, {"format", "auto"}}));

    std::filesystem::remove(documents.root / "tutorial.json");
    EXPECT_THAT([&] { documents.update("tutorial.json", std::nullopt, tutorial); },
                ThrowsMessage<StudioError>(
                    StrEq("tutorial.json is missing; create projects with the project init tool.")));
}

TEST(ProjectDocuments, RefusesAndUndoesAWriteThatBreaksTheProject) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    const std::string before = readText(documents.root / path);
    EXPECT_THAT(
        [&] {
            documents.update(path, documents.digest(path), documents.sceneWith("selectedTakeId", "take-9"));
        },
        ThrowsMessage<StudioError>(
            StrEq("Not saved: the change would make the project invalid: intro: selected take is missing")));
    EXPECT_EQ(readText(documents.root / path), before);
    // The history copy of the old text stays.
    EXPECT_THAT(namesIn(documents.root / ".history"), testing::SizeIs(2));

    // A problem the project had before does not refuse a write.
    std::filesystem::remove(documents.root / "source/take-2/tutorial.mov");
    const auto result =
        documents.update(path, documents.digest(path), documents.sceneWith("title", "Welcome"));
    EXPECT_EQ(*(*result.get("validation"))["valid"], JSONValue(false));
    EXPECT_EQ(*(*result.get("validation"))["errors"],
              JSONValue::array({"Complete take media is missing: source/take-2/tutorial.mov"}));
}

// The names of the entries created, written or moved into a folder since the watch began.
class FolderWatch {
public:
    explicit FolderWatch(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(fd_); }
    std::vector<std::string> names() const {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    seen.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return seen;
    }

private:
    int fd_;
};

TEST(ProjectDocuments, ARefusedChangeNeverReachesTheDocument) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    const FolderWatch watch(documents.root / "scenes/intro");
    EXPECT_THROW(
        documents.update(path, documents.digest(path), documents.sceneWith("selectedTakeId", "take-9")),
        StudioError);
    // Not written and undone: nothing was written in the scene's folder at all.
    EXPECT_THAT(watch.names(), IsEmpty());
    EXPECT_THAT(namesIn(documents.root / ".history"), testing::SizeIs(2));
    documents.update(path, documents.digest(path), documents.sceneWith("title", "Welcome"));
    EXPECT_THAT(watch.names(), testing::Contains("scene.json"));
}

// Patches that would make the document grow past what can be read, or nest deeper than
// the parser reads, are refused at the operation that passes the bound.
TEST(ProjectDocuments, PatchesKeepWithinTheDocumentBounds) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    const std::string before = readText(documents.root / path);

    // Forty copies of a list into itself would double it forty times.
    JSONValue::Array doubling = {JSONValue::object({{"op", "add"}, {"path", "/zz"}, {"value", JSONValue::array({"x"})}})};
    for (int i = 0; i < 40; ++i)
        doubling.push_back(JSONValue::object({{"op", "copy"}, {"from", "/zz"}, {"path", "/zz/-"}}));
    EXPECT_THAT(
        [&] { ProjectDocuments::patch(documents.folder(), path, std::nullopt, JSONValue(doubling), documents.ids, now); },
        ThrowsMessage<StudioError>(testing::MatchesRegex(
            "scenes/intro/scene.json: patch\\[2[0-9]\\]: the patched document would be larger than 8 MiB\\.")));

    // Each move puts the list one level deeper.
    JSONValue::Array nesting = {JSONValue::object({{"op", "add"}, {"path", "/a"}, {"value", JSONValue::array({})}})};
    for (int i = 0; i < 600; ++i) {
        nesting.push_back(JSONValue::object({{"op", "add"}, {"path", "/b"}, {"value", JSONValue::object({})}}));
        nesting.push_back(JSONValue::object({{"op", "move"}, {"from", "/a"}, {"path", "/b/a"}}));
        nesting.push_back(JSONValue::object({{"op", "move"}, {"from", "/b"}, {"path", "/a"}}));
    }
    EXPECT_THAT(
        [&] { ProjectDocuments::patch(documents.folder(), path, std::nullopt, JSONValue(nesting), documents.ids, now); },
        ThrowsMessage<StudioError>(testing::EndsWith(": the patched document would be nested more than 511 levels deep.")));

    // A whole document above the limit is refused before it is checked or written.
    JSONValue large = documents.sceneWith("notes", std::string(9'000'000, 'n'));
    EXPECT_THAT([&] { documents.update(path, documents.digest(path), large); },
                ThrowsMessage<StudioError>(
                    StrEq("The new scenes/intro/scene.json would be larger than 8 MiB; nothing was written.")));
    EXPECT_EQ(readText(documents.root / path), before);
}

// Patches without a digest from many writers at once are read under the lock: none is
// refused as changed and none is lost.
TEST(ProjectDocuments, ConcurrentPatchesWithoutADigestAllLand) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    constexpr int writers = 6, rounds = 4;
    std::atomic<int> landed{0};
    std::vector<std::string> failures(writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            SequentialUUIDSource ids{static_cast<std::int64_t>(100 * (w + 1))};
            for (int r = 0; r < rounds; ++r) {
                try {
                    ProjectDocuments::patch(
                        documents.folder(), path, std::nullopt,
                        JSONValue::array({JSONValue::object({{"op", "replace"},
                                                             {"path", "/title"},
                                                             {"value", "Writer " + std::to_string(w) + " round " +
                                                                           std::to_string(r)}})}),
                        ids, now + std::chrono::milliseconds(r));
                    ++landed;
                } catch (const StudioError& error) {
                    failures[w] = error.message();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(landed, writers * rounds);
    EXPECT_THAT(failures, testing::Each(std::string()));
    // Each write kept the text it replaced.
    const auto copies = namesIn(documents.root / ".history");
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(),
                            [](const std::string& name) { return name.ends_with("--scenes--intro--scene.json"); }),
              writers * rounds);
}

TEST(ProjectDocuments, PatchesAreRetriedAgainstTheCurrentVersion) {
    Documents documents;
    const std::string path = "scenes/intro/scene.json";
    const JSONValue operations = JSONValue::array({
        JSONValue::object({{"op", "replace"}, {"path", "/title"}, {"value", "Welcome"}}),
        JSONValue::object({{"op", "add"}, {"path", "/notes"}, {"value", "patched"}}),
    });
    // Another writer changes the file once between the patch's read and its write.
    int interruptions = 1;
    const auto interrupting = [&](const JSONValue& value) {
        if (interruptions-- > 0)
            writeText(documents.root / path, readText(documents.root / path) + "\n");
        return value;
    };
    const auto result = ProjectDocuments::patch(documents.folder(), path, std::nullopt, operations,
                                                documents.ids, now, interrupting);
    EXPECT_EQ(*result.get("patched"), JSONValue(2));
    EXPECT_EQ(*documents.document(path)["title"], JSONValue("Welcome"));

    // A writer that never stops wins after three attempts; a patch with a digest is tried once.
    interruptions = 5;
    EXPECT_THAT(
        [&] {
            ProjectDocuments::patch(documents.folder(), path, std::nullopt, operations, documents.ids, now,
                                    interrupting);
        },
        ThrowsMessage<StudioError>(testing::HasSubstr("changed on disk since you read it")));
    EXPECT_EQ(interruptions, 2);
    interruptions = 5;
    EXPECT_THROW(ProjectDocuments::patch(documents.folder(), path, documents.digest(path), operations,
                                         documents.ids, now, interrupting),
                 StudioError);
    EXPECT_EQ(interruptions, 4);

    EXPECT_THAT(
        [&] {
            ProjectDocuments::patch(documents.folder(), "scenes/none/scene.json", std::nullopt, operations,
                                    documents.ids, now);
        },
        ThrowsMessage<StudioError>(StrEq(
            "scenes/none/scene.json does not exist; create it with studio_update_document and content.")));
    EXPECT_THAT(
        [&] {
            ProjectDocuments::patch(
                documents.folder(), path, std::nullopt,
                JSONValue::array({JSONValue::object({{"op", "remove"}, {"path", "/nothing"}})}),
                documents.ids, now);
        },
        ThrowsMessage<StudioError>(testing::StartsWith("scenes/intro/scene.json: patch[0]")));
}

TEST(ProjectDocuments, OrderingFollowsTheLikes) {
    const JSONValue value = JSONParser::parse(
        R"({"z": 1, "b": {"y": 1, "x": 2}, "a": [{"id": "q", "k": 1, "j": 2}, {"n": 1, "m": 2}], "B": 0})");
    const JSONValue like =
        JSONParser::parse(R"({"a": [{"m": 0, "n": 0}, {"id": "q", "j": 0}], "b": {"x": 0}})");
    EXPECT_EQ(JSONWriter::stringify(ProjectDocuments::ordered(value, {like})),
              R"({"a":[{"id":"q","j":2,"k":1},{"m":2,"n":1}],"b":{"x":2,"y":1},"B":0,"z":1})");

    Documents documents;
    JSONValue scene = documents.document("scenes/intro/scene.json");
    JSONValue shuffled = JSONValue(JSONObject());
    auto keys = scene.objectValue()->keys();
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys)
        shuffled.objectValue()->set(key, *scene[key]);
    EXPECT_EQ(JSONWriter::stringify(
                  ProjectDocuments::studioOrder(documents.folder(), "scenes/intro/scene.json", shuffled)),
              JSONWriter::stringify(scene));
}

} // namespace
