#include "DodedaZid/Capture/ImportedRecording.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace DodedaZid;
namespace fs = std::filesystem;

namespace {

void writeBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> tree(const fs::path& folder) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        entries.push_back(fs::relative(entry.path(), folder).string());
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A project with a recorder package and the take folder its import made.
struct Imported {
    WendlorinTests::TemporaryFolder folder;
    fs::path project = fs::canonical(folder.path());
    fs::path package = project / "recordings/take-20261216";
    fs::path take = project / "source/intro/take-20261216";

    Imported() {
        writeBytes(package / "events.jsonl", "{}\n");
        writeBytes(package / "manifest.json", "{}");
        writeBytes(package / "MOVIE.JSON", "{}");
        writeBytes(package / "tutorial.mov", std::string(1000, 'm'));
        writeBytes(package / "checkpoint-1.png", "png bytes");
        writeBytes(package / "scenes/part.mov", std::string(10, 'p'));
        writeBytes(package / "notes/keep.json", "{}");
        writeBytes(package / "notes/clip.mov", "c");
        writeBytes(take / "tutorial.mov", std::string(1000, 'm'));
        writeBytes(take / "checkpoint-1.avif", "avif");
        writeBytes(take / "scenes/part.mov", std::string(10, 'p'));
        writeBytes(take / "notes/clip.mov", "c");
    }
    bool slim() const { return ImportedRecording::slim(package.string(), project.string(), "source/intro/take-20261216"); }
};

} // namespace

TEST(ImportedRecording, SlimsToTheRecordsAndTheNote) {
    Imported imported;
    ASSERT_TRUE(imported.slim());
    EXPECT_EQ(tree(imported.package), (std::vector<std::string>{"MOVIE.JSON", "events.jsonl", "imported.json",
                                                                 "manifest.json", "notes", "notes/keep.json"}));
    const JSONValue note = JSONParser::parse(readBytes(imported.package / "imported.json"));
    EXPECT_EQ(note.objectValue()->keys(), (std::vector<std::string>{"importedAt", "take"}));
    EXPECT_EQ(note["importedAt"]->stringValue()->size(), 20u); // 2026-12-16T06:15:09Z
    EXPECT_TRUE(note["importedAt"]->stringValue()->ends_with("Z"));
    EXPECT_EQ(ImportedRecording::importedTake(imported.package.string()), "source/intro/take-20261216");
    // A second slimming finds only the note and the records.
    EXPECT_TRUE(imported.slim());
    EXPECT_EQ(tree(imported.package).size(), 6u);

    // Paths into the slimmed package lead to the copies.
    const std::string movie = (imported.package / "tutorial.mov").string();
    EXPECT_EQ(ImportedRecording::resolve(movie), (imported.take / "tutorial.mov").string());
    EXPECT_EQ(ImportedRecording::resolve((imported.package / "checkpoint-1.png").string()),
              (imported.take / "checkpoint-1.avif").string());
    EXPECT_EQ(ImportedRecording::resolve((imported.package / "scenes/part.mov").string()),
              (imported.take / "scenes/part.mov").string());
    const std::string kept = (imported.package / "manifest.json").string();
    EXPECT_EQ(ImportedRecording::resolve(kept), kept);
    const std::string deep = (imported.package / "a/b/c/d.mov").string();
    EXPECT_EQ(ImportedRecording::resolve(deep), deep);
    // The nearest usable note decides, even when a note further up would match.
    writeBytes(imported.package / "scenes/imported.json", R"({"take":"elsewhere"})");
    EXPECT_EQ(ImportedRecording::resolve((imported.package / "scenes/part.mov").string()),
              (imported.package / "scenes/part.mov").string());
    // A note pointing out of the project is not followed.
    writeBytes(imported.package / "scenes/imported.json", R"({"take":"../../../etc"})");
    EXPECT_EQ(ImportedRecording::resolve((imported.package / "scenes/passwd").string()),
              (imported.package / "scenes/passwd").string());
}

TEST(ImportedRecording, ChangesNothingWithoutAVerifiedCopy) {
    {
        Imported imported;
        writeBytes(imported.take / "tutorial.mov", std::string(999, 'm')); // one byte short
        const auto before = tree(imported.package);
        EXPECT_FALSE(imported.slim());
        EXPECT_EQ(tree(imported.package), before);
        EXPECT_FALSE(fs::exists(imported.package / "imported.json"));
    }
    {
        Imported imported;
        fs::remove(imported.take / "checkpoint-1.avif");
        EXPECT_FALSE(imported.slim()); // checkpoint-1.png has no copy at all
        EXPECT_TRUE(fs::exists(imported.package / "tutorial.mov"));
    }
    {
        Imported imported;
        const fs::path misnamed = imported.project / "recordings/recording-1";
        fs::rename(imported.package, misnamed);
        EXPECT_FALSE(ImportedRecording::slim(misnamed.string(), imported.project.string(), "source/intro/take-20261216"));
        const fs::path outside = imported.project / "take-2";
        fs::rename(misnamed, outside);
        EXPECT_FALSE(ImportedRecording::slim(outside.string(), imported.project.string(), "source/intro/take-20261216"));
        EXPECT_TRUE(fs::exists(outside / "tutorial.mov"));
    }
}

TEST(ImportedRecording, NotesThatSayNothing) {
    WendlorinTests::TemporaryFolder folder;
    const std::vector<std::string> notes = {R"({"take":7})", "[]", "not json", R"({"other":"x"})"};
    for (const std::string& note : notes) {
        writeBytes(folder.path() / "imported.json", note);
        EXPECT_FALSE(ImportedRecording::importedTake(folder.path().string())) << note;
    }
    fs::remove(folder.path() / "imported.json");
    EXPECT_FALSE(ImportedRecording::importedTake(folder.path().string()));
    // A FIFO in the note's place is passed over at once, never waited on.
    ASSERT_EQ(::mkfifo((folder.path() / "imported.json").c_str(), 0600), 0);
    EXPECT_FALSE(ImportedRecording::importedTake(folder.path().string()));
    const std::string missing = (folder.path() / "movie.mov").string();
    EXPECT_EQ(ImportedRecording::resolve(missing), missing);
}
