#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/Domain.h"
#include "DodedaZid/Project/ProjectMaintenance.h"
#include "PlatformKit/Files/Trash.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

using namespace DodedaZid;
using namespace DodedaZid::ProjectMaintenance;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::copyFixture;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

void setModified(const std::filesystem::path& path, std::int64_t seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::vector<std::string> prunedPaths(const Plan& plan) {
    std::vector<std::string> paths;
    for (const auto& entry : plan.files)
        paths.push_back(entry.path);
    return paths;
}

struct Fixture {
    TemporaryFolder temporary;
    std::filesystem::path root = copyFixture("two-scenes", temporary.path());
    Fixture() {
        setModified(root / "output/tutorial-first.mp4", 1'700'000'000);
        setModified(root / "output/tutorial-second.mp4", 1'700'000'100);
    }
    void replaceInFile(const std::string& path, const std::string& from, const std::string& to) {
        auto text = readText(root / path);
        text.replace(text.find(from), from.size(), to);
        writeText(root / path, text);
    }
};

TEST(PrunePlan, PrunesWhatNothingKeptUses) {
    Fixture fixture;
    const Plan plan = prunePlan(fixture.root.string());
    EXPECT_EQ(plan.root, fixture.root.string());
    EXPECT_THAT(prunedPaths(plan),
                ElementsAre(".history/1700000000000-00000001-0000-4000-8000-000000000000--tutorial.json",
                            "analysis/take-a/proxy-720.mp4", "output/tutorial-first.mp4",
                            "scenes/setup/takes/take-1.json", "source/take-1/adapter-import.json",
                            "source/take-1/tutorial.mov", "voices/intro/voice-old.wav"));
    EXPECT_EQ(plan.fileCount(), 7);
    EXPECT_EQ(plan.keptFiles, 23 - 7);
    std::int64_t bytes = 0;
    for (const auto& entry : plan.files) {
        EXPECT_EQ(entry.bytes,
                  static_cast<std::int64_t>(std::filesystem::file_size(fixture.root / entry.path)));
        bytes += entry.bytes;
    }
    EXPECT_EQ(plan.bytes(), bytes);
    EXPECT_EQ(plan.token.size(), 64u);
    // An unchanged folder gives the same plan; touching any file changes the token.
    EXPECT_EQ(prunePlan(fixture.root.string()), plan);
    setModified(fixture.root / "tutorial.json", 1'600'000'000);
    EXPECT_NE(prunePlan(fixture.root.string()).token, plan.token);
}

TEST(PrunePlan, ReferencesKeepFilesAndWholePackages) {
    Fixture fixture;
    // A kept document that names a file of an unused package keeps the whole package.
    writeText(fixture.root / "notes/links.json", R"({"movie": "source/take-1/tutorial.mov"})");
    // A Markdown link with a query and fragment keeps the file it resolves to, and its sidecars.
    writeText(fixture.root / "articles/voices.md", "[old](../voices/intro/voice-old.wav?v=2#top)");
    writeText(fixture.root / "voices/intro/voice-old.json", "{}");
    writeText(fixture.root / "voices/intro/voice-old.wav.audit.json", "{}");
    // A large text document is not read.
    writeText(fixture.root / "articles/huge.md",
              "[x](../analysis/take-a/proxy-720.mp4)" + std::string(8'388'608, ' '));
    const Plan plan = prunePlan(fixture.root.string());
    EXPECT_THAT(prunedPaths(plan),
                ElementsAre(".history/1700000000000-00000001-0000-4000-8000-000000000000--tutorial.json",
                            "analysis/take-a/proxy-720.mp4", "output/tutorial-first.mp4",
                            "scenes/setup/takes/take-1.json"));
}

TEST(PrunePlan, FolderStringsExportsAndAlwaysKeptOutputs) {
    Fixture fixture;
    writeText(fixture.root / "output/Captions.srt", "x");
    writeText(fixture.root / "output/chapters.txt", "x");
    writeText(fixture.root / "notes/a.json", R"({"voices": "voices", "list": ["voices/../output"]})");
    auto plan = prunePlan(fixture.root.string());
    EXPECT_THAT(prunedPaths(plan), testing::Contains("output/Captions.srt"));
    EXPECT_THAT(prunedPaths(plan), testing::Not(testing::Contains("output/chapters.txt")));
    EXPECT_THAT(prunedPaths(plan), testing::Contains("voices/intro/voice-old.wav"));

    // A folder named with its slash keeps everything below it.
    writeText(fixture.root / "notes/a.json", R"({"folder": "voices/intro/"})");
    plan = prunePlan(fixture.root.string());
    EXPECT_THAT(prunedPaths(plan), testing::Not(testing::Contains("voices/intro/voice-old.wav")));

    // A recorded video export keeps only the renders the state document names; "media" does not count.
    writeText(
        fixture.root / ".studio/state.json",
        R"({"version": 2, "media": {"x": "output/tutorial-second.mp4"}, "exports": {"video": {"path": "output/tutorial-first.mp4"}}})");
    plan = prunePlan(fixture.root.string());
    EXPECT_THAT(prunedPaths(plan), testing::Contains("output/tutorial-second.mp4"));
    EXPECT_THAT(prunedPaths(plan), testing::Not(testing::Contains("output/tutorial-first.mp4")));
}

TEST(PrunePlan, RefusesTutorialsThatAreNotSettled) {
    struct Refusal {
        std::string name;
        std::function<void(Fixture&)> make;
        std::string message;
        bool prefix = false;
    };
    const std::vector<Refusal> cases = {
        {"no tutorial.json", [](Fixture& f) { std::filesystem::remove(f.root / "tutorial.json"); },
         "$: ", true},
        {"no selection among two",
         [](Fixture& f) { f.replaceInFile("scenes/setup/scene.json", "\"take-2\"", "null"); },
         "Select a recording before pruning Setup"},
        {"selected take without record",
         [](Fixture& f) { f.replaceInFile("scenes/setup/scene.json", "\"take-2\"", "\"take-9\""); },
         "Selected recording is missing for Setup"},
        {"selected recording gone",
         [](Fixture& f) { std::filesystem::remove(f.root / "source/take-2/tutorial.mov"); },
         "Selected recording file is missing: source/take-2/tutorial.mov"},
        {"take under another name",
         [](Fixture& f) {
             std::filesystem::rename(f.root / "scenes/setup/takes/take-1.json",
                                     f.root / "scenes/setup/takes/take-5.json");
         },
         "Take identity mismatch"},
        {"scene of the order missing",
         [](Fixture& f) { f.replaceInFile("tutorial.json", "\"setup\"", "\"setup\",\n    \"outro\""); },
         "Missing scene outro"},
        {"interrupted save",
         [](Fixture& f) { writeText(f.root / ".studio/server-recovery/save.json", "{}"); },
         "Open the project to recover its interrupted save before pruning."},
        {"large kept document",
         [](Fixture& f) { writeText(f.root / "notes/big.json", "\"" + std::string(8'388'608, 'x') + "\""); },
         "Project JSON is too large: notes/big.json"},
        {"invalid kept document", [](Fixture& f) { writeText(f.root / "notes/bad.json", "{"); },
         "Repair invalid JSON before pruning: notes/bad.json"},
        {"symbolic link",
         [](Fixture& f) { std::filesystem::create_symlink(f.root / "tutorial.json", f.root / "link"); },
         "Remove or relocate symbolic links before project maintenance: link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        c.make(fixture);
        if (c.prefix)
            EXPECT_THAT([&] { prunePlan(fixture.root.string()); },
                        ThrowsMessage<StudioError>(StartsWith(c.message)));
        else
            EXPECT_THAT([&] { prunePlan(fixture.root.string()); },
                        ThrowsMessage<StudioError>(StrEq(c.message)));
    }
    // A large document that is only a candidate is never read.
    Fixture fixture;
    writeText(fixture.root / ".history/big.json", "\"" + std::string(8'388'608, 'x') + "\"");
    EXPECT_THAT(prunedPaths(prunePlan(fixture.root.string())), testing::Contains(".history/big.json"));
}

// Points the home trash into the test's own folder.
struct TrashHome {
    std::optional<std::string> old;
    explicit TrashHome(const std::filesystem::path& data) {
        if (const char* current = std::getenv("XDG_DATA_HOME"))
            old = current;
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~TrashHome() {
        if (old)
            ::setenv("XDG_DATA_HOME", old->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
};

TEST(Prune, MovesThePlanIntoTheTrashRestorably) {
    Fixture fixture;
    TrashHome home(fixture.temporary / "data");
    std::filesystem::create_directories(fixture.root / "Pruned files");
    writeText(fixture.root / "Pruned files 2", "");
    const Plan plan = prunePlan(fixture.root.string());
    const Outcome outcome = prune(plan, "", moveToTrash);

    EXPECT_TRUE(outcome.trashed);
    EXPECT_EQ(outcome.fileCount, 7);
    EXPECT_EQ(outcome.bytes, plan.bytes());
    const auto trash = fixture.temporary / "data/Trash";
    EXPECT_EQ(outcome.folder, trash / "files/Pruned files 3");
    EXPECT_EQ(readText(outcome.folder / "voices/intro/voice-old.wav"), "RIFF an older voice\n");
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "voices/intro/voice-old.wav"));
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "voices/intro/voice-1.wav"));
    // Emptied folders went; folders that still hold files stayed.
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "source/take-1"));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / ".history"));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "analysis"));
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "source/take-2"));
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "Pruned files"));

    // The Trash's note tells where the folder came from, so it can be put back.
    const std::string note = readText(trash / "info/Pruned files 3.trashinfo");
    EXPECT_THAT(note, StartsWith("[Trash Info]\nPath=" + (fixture.root / "Pruned%20files%203").string() +
                                 "\nDeletionDate="));
    std::filesystem::rename(outcome.folder, fixture.root / "Pruned files 3");
    EXPECT_EQ(readText(fixture.root / "Pruned files 3/source/take-1/tutorial.mov"), "movie of take-1\n");
}

TEST(Prune, RefusesAChangedTutorialAndKeepsFilesWhenTheTrashFails) {
    Fixture fixture;
    Plan plan = prunePlan(fixture.root.string());
    setModified(fixture.root / "articles/guide.md", 1'650'000'000);
    EXPECT_THAT([&] { prune(plan, "x", moveToTrash); },
                ThrowsMessage<StudioError>(
                    StrEq("The tutorial changed after Studio looked at it. Look again before pruning.")));
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "voices/intro/voice-old.wav"));
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "x"));

    plan = prunePlan(fixture.root.string());
    const Outcome outcome =
        prune(plan, " Intro/Outro: take 2 \n", [](const std::filesystem::path&) -> std::filesystem::path {
            throw std::runtime_error("no Trash here");
        });
    EXPECT_FALSE(outcome.trashed);
    EXPECT_EQ(outcome.folder, fixture.root / "Intro-Outro- take 2");
    EXPECT_TRUE(std::filesystem::exists(outcome.folder / "voices/intro/voice-old.wav"));

    // An empty plan still makes the folder and hands it over.
    plan = prunePlan(fixture.root.string());
    ASSERT_THAT(plan.files, IsEmpty());
    std::filesystem::path handed;
    const Outcome empty = prune(plan, ".hidden", [&](const std::filesystem::path& folder) {
        handed = folder;
        return folder;
    });
    EXPECT_EQ(handed, fixture.root / "Pruned files");
    EXPECT_EQ(empty.fileCount, 0);
    EXPECT_EQ(empty.bytes, 0);
}

TEST(Trash, NeverReplacesAnItemAlreadyInTheTrash) {
    TemporaryFolder temporary;
    TrashHome home(temporary / "data");
    writeText(temporary / "a/notes 100%.txt", "first");
    const auto first = PlatformKit::moveToTrash(temporary / "a/notes 100%.txt");
    writeText(temporary / "a/notes 100%.txt", "second");
    const auto second = PlatformKit::moveToTrash(temporary / "a/notes 100%.txt");
    const auto trash = temporary / "data/Trash";
    EXPECT_EQ(first, trash / "files/notes 100%.txt");
    EXPECT_EQ(second, trash / "files/notes 100%.txt.2");
    EXPECT_EQ(readText(first), "first");
    EXPECT_EQ(readText(second), "second");
    EXPECT_THAT(readText(trash / "info/notes 100%.txt.2.trashinfo"),
                StartsWith("[Trash Info]\nPath=" + (temporary / "a/notes%20100%25.txt").string() + "\n"));
    EXPECT_EQ(WendlorinTests::modeOf(trash / "files"), 0700u);
    EXPECT_THROW(PlatformKit::moveToTrash(temporary / "a/missing"), PlatformKit::SystemError);
}

TEST(Prune, SizeCountsRegularFiles) {
    TemporaryFolder temporary;
    writeText(temporary / "a.txt", std::string(10, 'a'));
    writeText(temporary / ".hidden/b.txt", std::string(20, 'b'));
    std::filesystem::create_symlink(temporary / "a.txt", temporary / "link");
    using Count = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(size(temporary.path()), Count(2, 30));
    EXPECT_EQ(size(temporary / "missing"), Count(0, 0));
}

} // namespace
