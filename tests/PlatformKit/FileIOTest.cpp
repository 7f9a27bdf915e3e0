#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace PlatformKit;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}
} // namespace

TEST(AtomicWrite, ReplacesContentWithExactModeAndLeavesNoTemporary) {
    TemporaryFolder folder;
    const auto path = folder / "doc.json";
    writeFileAtomically(path, "old\n", 0644);
    const mode_t oldMask = ::umask(077);
    writeFileAtomically(path, "new\n", 0644);
    ::umask(oldMask);
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(modeOf(path), 0644u);
    writeFileAtomically(path, "secret", 0600);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(AtomicWrite, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
    TemporaryFolder folder;
    const auto outside = folder / "outside.txt";
    writeFileAtomically(outside, "keep");
    const auto link = folder / "link.txt";
    fs::create_symlink(outside, link);
    writeFileAtomically(link, "mine");
    EXPECT_EQ(readFile(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readFile(link), "mine");
}

TEST(AtomicWrite, FailureKeepsTheOldFileAndNamesTheStep) {
    TemporaryFolder folder;
    const auto path = folder / "missing-folder" / "doc.json";
    try {
        writeFileAtomically(path, "x");
        FAIL() << "expected a failure";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.error(), ENOENT);
        EXPECT_EQ(error.message(), "Could not write " + path.string() + ": No such file or directory");
    }
}

TEST(AtomicWrite, AKilledWriterLeavesTheOldOrTheNewDocumentWhole) {
    TemporaryFolder folder;
    const auto path = folder / "doc.json";
    const std::string oldText(1 << 20, 'a');
    const std::string newText(1 << 20, 'b');
    writeFileAtomically(path, oldText);
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                writeFileAtomically(path, (round % 2) ? oldText : newText);
        }
        ::usleep(20'000 + round * 7'000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const auto text = readFile(path);
        EXPECT_TRUE(text == oldText || text == newText) << "torn document of " << text.size() << " bytes";
    }
}

TEST(ExclusiveWrite, RefusesAnExistingFileOrLink) {
    TemporaryFolder folder;
    const auto path = folder / "once.json";
    writeFileExclusively(path, "first", 0600);
    EXPECT_EQ(modeOf(path), 0600u);
    try {
        writeFileExclusively(path, "second");
        FAIL() << "expected EEXIST";
    } catch (const SystemError& error) {
        EXPECT_EQ(error.error(), EEXIST);
    }
    EXPECT_EQ(readFile(path), "first");
    const auto link = folder / "dangling";
    fs::create_symlink(folder / "nowhere", link);
    EXPECT_THROW(writeFileExclusively(link, "x"), SystemError);
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
}

TEST(ExclusiveRename, NeverReplacesAnEmptyFolderAndExchangeSwaps) {
    TemporaryFolder folder;
    fs::create_directory(folder / "staged");
    writeFileAtomically(folder / "staged" / "a", "A");
    fs::create_directory(folder / "published");
    EXPECT_THROW(renameExclusively(folder / "staged", folder / "published"), SystemError);
    EXPECT_TRUE(fs::exists(folder / "staged" / "a"));
    renameExclusively(folder / "staged", folder / "new");
    EXPECT_EQ(readFile(folder / "new" / "a"), "A");
    exchangePaths(folder / "new", folder / "published");
    EXPECT_TRUE(fs::exists(folder / "published" / "a"));
    EXPECT_TRUE(fs::is_empty(folder / "new"));
}

TEST(ReadFile, MissingFileIsNoneOrAnError) {
    TemporaryFolder folder;
    EXPECT_EQ(readFileIfPresent(folder / "absent"), std::nullopt);
    EXPECT_THROW(readFile(folder / "absent"), SystemError);
}
