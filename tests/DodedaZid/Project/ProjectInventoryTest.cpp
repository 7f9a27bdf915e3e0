#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Project/ProjectMaintenance.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DodedaZid;
using namespace DodedaZid::ProjectMaintenance;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

std::vector<std::string> pathsOf(const std::vector<File>& files) {
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.path);
    return paths;
}

TEST(ProjectInventory, ListsEveryFileInPathOrder) {
    TemporaryFolder temporary;
    const std::string root = temporary.path().string();
    EXPECT_THAT(inventory(root), IsEmpty());
    for (const std::string path : {"tutorial.json", ".studio/state.json", ".DS_Store", "voices/intro/a1.wav",
                                   ".upload-x/inside.txt", "B.txt"})
        writeText(temporary / path, "12345");
    const auto files = inventory(root);
    EXPECT_THAT(pathsOf(files), ElementsAre(".DS_Store", ".studio/state.json", ".upload-x/inside.txt",
                                            "B.txt", "tutorial.json", "voices/intro/a1.wav"));
    EXPECT_EQ(files[0].bytes, 5);

    struct stat info {};
    ::stat((temporary / "B.txt").c_str(), &info);
    const std::string stamp = files[3].stamp;
    EXPECT_EQ(stamp.rfind(std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":5:", 0), 0u)
        << stamp;
    EXPECT_DOUBLE_EQ(files[3].modified, static_cast<double>(info.st_mtim.tv_sec) * 1000 +
                                            static_cast<double>(info.st_mtim.tv_nsec) / 1e6);

    // Touching the file changes the stamp; another file moved onto it changes the inode.
    const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 500'000}};
    ::utimensat(AT_FDCWD, (temporary / "B.txt").c_str(), times, 0);
    const std::string touched = inventory(root)[3].stamp;
    EXPECT_NE(touched, stamp);
    EXPECT_NE(touched.find(":1700000000000.5:"), std::string::npos) << touched;
    const timespec whole[2] = {{0, UTIME_OMIT}, {1'700'000'000, 0}};
    ::utimensat(AT_FDCWD, (temporary / "B.txt").c_str(), whole, 0);
    EXPECT_NE(inventory(root)[3].stamp.find(":1700000000000.0:"), std::string::npos);
    writeText(temporary / "other.txt", "12345");
    std::filesystem::rename(temporary / "other.txt", temporary / "B.txt");
    const std::string moved = inventory(root)[3].stamp;
    EXPECT_NE(moved.substr(0, moved.find(':', moved.find(':') + 1)),
              stamp.substr(0, stamp.find(':', stamp.find(':') + 1)));
}

TEST(ProjectInventory, RefusesFoldersItCannotDescribe) {
    struct Refusal {
        std::string name;
        std::function<void(const std::filesystem::path&)> make;
        std::string message;
    };
    const std::vector<Refusal> cases = {
        {"link in .studio",
         [](const auto& root) {
             std::filesystem::create_symlink(root / "tutorial.json", root / ".studio/alias");
         },
         "Remove or relocate symbolic links before project maintenance: .studio/alias"},
        {"link to a folder",
         [](const auto& root) { std::filesystem::create_directory_symlink(root, root / "self"); },
         "Remove or relocate symbolic links before project maintenance: self"},
        {"named pipe", [](const auto& root) { ::mkfifo((root / "pipe").c_str(), 0600); },
         "Unsupported project file: pipe"},
        {"upload", [](const auto& root) { writeText(root / "voices/.upload-a1.wav", ""); },
         "Project has an unfinished write: voices/.upload-a1.wav"},
        {"temporary", [](const auto& root) { writeText(root / "output/clip.tmp-3.mp4", ""); },
         "Project has an unfinished write: output/clip.tmp-3.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder temporary;
        writeText(temporary / "tutorial.json", "{}");
        writeText(temporary / ".studio/state.json", "{}");
        c.make(temporary.path());
        EXPECT_THAT([&] { inventory(temporary.path().string()); },
                    ThrowsMessage<StudioError>(StrEq(c.message)));
    }
}

TEST(ProjectInventory, ReferencesOfTextDocuments) {
    EXPECT_THAT(
        references("![Shot](images/a.png \"Title\") <img src='b.png?v=2'> .x { background: url(c.svg#x) } "
                   "<a href=\"d.md\">d</a> <img src=e.png> url(\"f.css\") [g](h.md#top)"),
        ElementsAre("images/a.png", "b.png", "c.svg", "f.css", "h.md"));
    EXPECT_THAT(references("SRC=\"a.png\" URL(b.png) src=\"\" [x]()"), IsEmpty());
    EXPECT_THAT(references("[a](?only-query) [b](#only-fragment)"), ElementsAre("", ""));
    EXPECT_THAT(references("[a](x.png)[b](x.png)"), ElementsAre("x.png", "x.png"));
}

TEST(ProjectInventory, PosixPathsAndPatterns) {
    struct Case {
        std::string path;
        std::string result;
    };
    for (const auto& c : std::vector<Case>{{"articles/intro.md", "articles"},
                                           {"index.html", "."},
                                           {"/top", "/"},
                                           {"a/b/", "a"},
                                           {"a//b", "a/"},
                                           {"/", "/"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(posixDirname(c.path), c.result);
    }
    for (const auto& c : std::vector<Case>{{"articles/../images/a.png", "images/a.png"},
                                           {"./a//b/./c", "a/b/c"},
                                           {"a/../../b", "../b"},
                                           {"/../x", "/x"},
                                           {"a/b/../", "a/"},
                                           {"a/..", "."},
                                           {"/", "/"},
                                           {"", "."},
                                           {"a/./b/", "a/b/"},
                                           {"../a", "../a"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(posixNormalize(c.path), c.result);
    }
    EXPECT_TRUE(matches("source/take.MOV", "\\.(mov|mp4)$", true));
    EXPECT_FALSE(matches("source/take.MOV", "\\.(mov|mp4)$"));
    EXPECT_FALSE(matches("anything", "(unclosed"));
    EXPECT_EQ(replacing("voices/a1.WAV", "\\.(wav|mp3)$", ".json", true), "voices/a1.json");
    EXPECT_EQ(replacing("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(replacing("unchanged", "(unclosed", "x"), "unchanged");
}

} // namespace
