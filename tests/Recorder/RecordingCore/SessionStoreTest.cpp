#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/SessionStore.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace RecordingCore;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

template <class Operation>
RecordingError failureOf(Operation operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error;
    }
    ADD_FAILURE() << "expected a RecordingError";
    return RecordingError::invalid("no failure");
}

SessionStore::FreeSpace freeBytes(std::optional<std::uint64_t> bytes) {
    return [bytes](const fs::path&) { return bytes; };
}

std::string checkpointID() { return "cp4_" + PlatformKit::UUID::random().lowercaseText(); }

} // namespace

TEST(SessionStore, RefusesRootsThatAreRelativeOrLinks) {
    TemporaryFolder folder;
    EXPECT_EQ(failureOf([] { SessionStore("relative/takes"); }).description(),
              "The recording root must be an absolute local directory.");
    EXPECT_FALSE(fs::exists("relative"));

    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "link");
    EXPECT_EQ(failureOf([&] { SessionStore(folder / "link"); }).description(),
              "The recording root must not be a symbolic link.");
    EXPECT_TRUE(fs::is_empty(folder / "real"));

    // A link further up is resolved, and the take folder names the real place.
    SessionStore store(folder / "link" / "takes");
    EXPECT_EQ(store.directory().parent_path(), fs::canonical(folder / "real" / "takes"));
}

TEST(SessionStore, OpensATakeFolderWithAnEmptyPrivateJournal) {
    TemporaryFolder folder;
    const auto root = folder / "new" / "takes";
    SessionStore first(root), second(root);
    EXPECT_EQ(modeOf(folder / "new"), 0700u);
    EXPECT_EQ(modeOf(root), 0700u);
    EXPECT_NE(first.directory(), second.directory());
    for (const SessionStore* store : {&first, &second}) {
        const std::string name = store->directory().filename().string();
        ASSERT_EQ(name.size(), 5u + 36u);
        EXPECT_EQ(name.substr(0, 5), "take-");
        EXPECT_EQ("take-" + PlatformKit::UUID::parse(name.substr(5))->lowercaseText(), name);
        EXPECT_EQ(modeOf(store->directory()), 0700u);
        EXPECT_EQ(modeOf(store->directory() / "events.jsonl"), 0600u);
        EXPECT_EQ(fs::file_size(store->directory() / "events.jsonl"), 0u);
    }
}

TEST(SessionStore, NeedsOneDecimalGigabyteFree) {
    TemporaryFolder folder;
    const auto root = folder / "takes";
    EXPECT_EQ(failureOf([&] { SessionStore(root, freeBytes(500'000'000)); }).description(),
              "The disk has only 500 MB free, too little to record a take (it needs at least 1 GB). Free some space "
              "first: superseded renders and takes no scene uses can go, or empty the Trash. Nothing was recorded.");
    EXPECT_TRUE(fs::is_empty(root));
    for (auto bytes : {std::optional<std::uint64_t>(1'000'000'000), std::optional<std::uint64_t>(0),
                       std::optional<std::uint64_t>()}) {
        SessionStore store(root, freeBytes(bytes));
        EXPECT_TRUE(fs::exists(store.directory() / "events.jsonl"));
    }
}

TEST(SessionStore, JournalTakesEventsUpTo64KiBAndRefusesLarger) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    JournalEvent event("app.note", 1);
    event.details = "";
    const std::size_t base = encodeCompact(event.json()).size();
    event.details = std::string(SessionStore::maximumEventBytes - base, 'a');
    store.append(event);
    const auto journal = store.directory() / "events.jsonl";
    EXPECT_EQ(fs::file_size(journal), 65'537u);

    event.details->push_back('a');
    EXPECT_EQ(failureOf([&] { store.append(event); }).description(), "Journal event exceeds 64 KiB.");
    EXPECT_EQ(fs::file_size(journal), 65'537u);

    store.append(JournalEvent("interval.end", 2));
    store.flush();
    const std::string text = PlatformKit::readFile(journal);
    EXPECT_EQ(text.substr(65'537), "{\"kind\":\"interval.end\",\"sourceNanoseconds\":2}\n");
}

TEST(SessionStore, ManifestIsCommittedWholeWithPrivateMode) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    store.writeManifest(JSONValue::object({{"phase", "paused"}, {"file", "a/b"}}));
    store.writeManifest(JSONValue::object({{"phase", "finished"}, {"scenes", JSONValue::array({})}}));
    EXPECT_EQ(namesIn(store.directory()), (std::vector<std::string>{"events.jsonl", "manifest.json"}));
    EXPECT_EQ(modeOf(store.directory() / "manifest.json"), 0600u);
    EXPECT_EQ(PlatformKit::readFile(store.directory() / "manifest.json"),
              "{\n  \"phase\" : \"finished\",\n  \"scenes\" : [\n\n  ]\n}");
}

TEST(SessionStore, CheckpointIDsMustBeExactlyPrefixAndLowerCaseUUID) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    const std::string uuid = PlatformKit::UUID::random().lowercaseText();
    std::string upper = uuid;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::string noHyphens = uuid;
    std::erase(noHyphens, '-');
    for (const std::string& id : {"cp4_" + upper, uuid, "cp4_{" + uuid + "}", "cp4_" + noHyphens,
                                  std::string("cp4_../../etc/passwd"), "cp5_" + uuid}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(failureOf([&] { store.writeCheckpointImage("png", id); }).description(), "Malformed checkpoint ID.");
        EXPECT_EQ(failureOf([&] { store.writeCheckpointControls("{}", id); }).description(), "Malformed checkpoint ID.");
        EXPECT_EQ(failureOf([&] { store.readCheckpointImage(id); }).description(), "Malformed checkpoint ID.");
    }
}

TEST(SessionStore, CheckpointPicturesAreWrittenOnceAndReadBack) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    const std::string id = checkpointID();
    store.writeCheckpointImage("first picture", id);
    const auto picture = store.directory() / ("checkpoint-" + id + ".png");
    EXPECT_EQ(modeOf(picture), 0600u);
    const auto again = failureOf([&] { store.writeCheckpointImage("second", id); });
    EXPECT_EQ(again.kind(), RecordingError::Kind::io);
    EXPECT_EQ(again.description(), "Create checkpoint reference: File exists");
    EXPECT_EQ(store.readCheckpointImage(id), "first picture");

    const std::string largest(SessionStore::maximumCheckpointImageBytes, 'p');
    const std::string big = checkpointID();
    store.writeCheckpointImage(largest, big);
    EXPECT_EQ(store.readCheckpointImage(big).size(), largest.size());
    EXPECT_EQ(failureOf([&] { store.writeCheckpointImage(largest + "p", checkpointID()); }).description(),
              "Invalid checkpoint image size.");
    EXPECT_EQ(failureOf([&] { store.writeCheckpointImage("", checkpointID()); }).description(),
              "Invalid checkpoint image size.");
}

TEST(SessionStore, CheckpointControlsHaveTheirOwnLimit) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    const std::string id = checkpointID();
    const std::string largest(SessionStore::maximumCheckpointControlsBytes, 'c');
    store.writeCheckpointControls(largest, id);
    const auto controls = store.directory() / ("checkpoint-" + id + ".controls.json");
    EXPECT_EQ(modeOf(controls), 0600u);
    EXPECT_EQ(fs::file_size(controls), largest.size());
    EXPECT_EQ(failureOf([&] { store.writeCheckpointControls(largest + "c", checkpointID()); }).description(),
              "Invalid checkpoint controls size.");
    EXPECT_EQ(failureOf([&] { store.writeCheckpointControls("{}", id); }).description(),
              "Create checkpoint controls: File exists");
}

TEST(SessionStore, ReadingRefusesLinksAndEmptyPictures) {
    TemporaryFolder folder;
    SessionStore store(folder / "takes");
    const std::string linked = checkpointID();
    PlatformKit::writeFileAtomically(folder / "secret", "not a picture");
    fs::create_symlink(folder / "secret", store.directory() / ("checkpoint-" + linked + ".png"));
    const auto error = failureOf([&] { store.readCheckpointImage(linked); });
    EXPECT_EQ(error.kind(), RecordingError::Kind::io);
    EXPECT_EQ(error.description().rfind("Open checkpoint reference: ", 0), 0u);

    const std::string empty = checkpointID();
    PlatformKit::writeFileAtomically(store.directory() / ("checkpoint-" + empty + ".png"), "");
    EXPECT_EQ(failureOf([&] { store.readCheckpointImage(empty); }).description(),
              "Checkpoint reference is not a bounded regular file.");
    EXPECT_EQ(failureOf([&] { store.readCheckpointImage(checkpointID()); }).description(),
              "Open checkpoint reference: No such file or directory");
}
