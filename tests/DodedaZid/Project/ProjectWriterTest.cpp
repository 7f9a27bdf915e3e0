#include "DodedaZid/Project/ProjectWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace DodedaZid;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::namesIn;
using WendlorinTests::readText;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

struct Folder {
    TemporaryFolder temporary;
    std::filesystem::path root = temporary / "tutorial";
    Folder() { std::filesystem::create_directories(root); }
    ProjectFiles files() const { return ProjectFiles(root.string()); }
};

// Runs the body under a known file-creation mask and puts the old one back.
struct CreationMask {
    mode_t old;
    explicit CreationMask(mode_t mask) : old(::umask(mask)) {}
    ~CreationMask() { ::umask(old); }
};

TEST(ProjectWriter, WritesIntoNewFoldersWithTheOrdinaryMode) {
    CreationMask mask(022);
    Folder folder;
    const auto files = folder.files();
    ProjectWriter::write(files, "a/b/c.json", "{}\n", false);
    EXPECT_EQ(readText(folder.root / "a/b/c.json"), "{}\n");
    EXPECT_EQ(WendlorinTests::modeOf(folder.root / "a/b/c.json"), 0644u);
    EXPECT_THAT(namesIn(folder.root / "a/b"), ElementsAre("c.json"));
    ProjectWriter::write(files, "empty.txt", "", false);
    EXPECT_EQ(std::filesystem::file_size(folder.root / "empty.txt"), 0u);
}

TEST(ProjectWriter, ReplacesAReadOnlyFileWithTheOrdinaryMode) {
    CreationMask mask(027);
    Folder folder;
    writeText(folder.root / "locked.json", "old");
    ::chmod((folder.root / "locked.json").c_str(), 0400);
    ProjectWriter::write(folder.files(), "locked.json", "new", false);
    EXPECT_EQ(readText(folder.root / "locked.json"), "new");
    EXPECT_EQ(WendlorinTests::modeOf(folder.root / "locked.json"), 0640u);
}

TEST(ProjectWriter, ExclusiveWriteNeverReplaces) {
    Folder folder;
    writeText(folder.root / "taken.json", "first");
    const auto files = folder.files();
    EXPECT_THAT([&] { ProjectWriter::write(files, "taken.json", "second", true); },
                ThrowsMessage<StudioError>(StrEq("taken.json already exists.")));
    EXPECT_EQ(readText(folder.root / "taken.json"), "first");
    ProjectWriter::write(files, "fresh.json", "made", true);
    EXPECT_EQ(readText(folder.root / "fresh.json"), "made");
    EXPECT_THAT(namesIn(folder.root), ElementsAre("fresh.json", "taken.json"));
    EXPECT_EQ(ProjectWriter::existsMessage("x/y.json"), "x/y.json already exists.");
}

TEST(ProjectWriter, RefusesLinksFoldersAndPathsThroughFiles) {
    Folder folder;
    std::filesystem::create_directories(folder.root / "inside");
    std::filesystem::create_directories(folder.root / "scenes");
    std::filesystem::create_directories(folder.temporary / "outside");
    writeText(folder.root / "tutorial.json", "{}");
    writeText(folder.root / "inside/a.json", "kept");
    std::filesystem::create_symlink(folder.root / "inside", folder.root / "alias");
    std::filesystem::create_symlink(folder.root / "inside/a.json", folder.root / "link.json");
    std::filesystem::create_symlink(folder.temporary / "outside", folder.root / "out");
    const auto files = folder.files();
    struct Refusal {
        std::string path;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"alias/b.json", "Symlink in output path: alias/b.json"},
        {"link.json", "Symlink in output path: link.json"},
        {"out/new/x.json", "Symlink in output path: out/new/x.json"},
        {"scenes", "Expected a project file: scenes"},
        {"tutorial.json/x", "Cannot write tutorial.json/x: Not a directory"},
        {"../escape.json",
         "path: must be a safe project-relative path, never a URL, absolute path or traversal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_THAT([&] { ProjectWriter::write(files, c.path, "x", false); },
                    ThrowsMessage<StudioError>(StrEq(c.message)));
    }
    // The folder walk itself never passes a link, whatever resolving saw before it.
    EXPECT_THAT([&] { ProjectWriter::makeParentFolder(files, "out/new/x.json"); },
                ThrowsMessage<StudioError>(StrEq("Symlink in output path: out/new/x.json")));
    EXPECT_EQ(readText(folder.root / "inside/a.json"), "kept");
    EXPECT_TRUE(std::filesystem::is_empty(folder.temporary / "outside"));
    EXPECT_EQ(ProjectWriter::resolve(files, "scenes", true), files.root() + "/scenes");
    EXPECT_EQ(ProjectWriter::resolve(files, "new/deeper/file.json", false),
              files.root() + "/new/deeper/file.json");
}

TEST(ProjectWriter, JSONTextAndDates) {
    const JSONValue value = JSONValue::object({{"b", 1}, {"a", JSONValue::array({true, nullptr})}});
    EXPECT_EQ(ProjectWriter::jsonText(value), "{\n  \"b\": 1,\n  \"a\": [\n    true,\n    null\n  ]\n}\n");
    Folder folder;
    ProjectWriter::writeJSON(folder.files(), "doc.json", value, true);
    EXPECT_EQ(readText(folder.root / "doc.json"), ProjectWriter::jsonText(value));

    using namespace std::chrono;
    EXPECT_EQ(jsISODate(system_clock::time_point(milliseconds(250))), "1970-01-01T00:00:00.250Z");
    EXPECT_EQ(jsISODate(system_clock::time_point(milliseconds(1'700'000'000'123))),
              "2023-11-14T22:13:20.123Z");
    EXPECT_EQ(jsISODate(system_clock::time_point(milliseconds(-1))), "1969-12-31T23:59:59.999Z");
}

} // namespace
