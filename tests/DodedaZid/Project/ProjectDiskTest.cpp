#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/StudioError.h"
#include "tests/DodedaZid/Project/ProjectTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace DodedaZid;
using testing::StartsWith;
using testing::StrEq;
using testing::ThrowsMessage;
using WendlorinTests::TemporaryFolder;
using WendlorinTests::writeText;

namespace {

const std::string heldMessage =
    "Another import or edit holds this project's lock (.production/adapter.lock); retry when it is finished.";

// Another process that takes the project lock and holds it until it is killed.
struct LockHolder {
    pid_t pid = -1;
    explicit LockHolder(const std::string& folder) {
        int report[2];
        if (::pipe(report) != 0)
            throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            try {
                auto held = ProjectDisk::lock(folder, 5);
                const char ready = 1;
                (void)!::write(report[1], &ready, 1);
                for (;;)
                    ::pause();
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(report[1]);
        char ready = 0;
        if (::read(report[0], &ready, 1) != 1)
            throw std::runtime_error("the lock holder did not start");
        ::close(report[0]);
    }
    // Ends the holder the way a crash would.
    void kill() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    ~LockHolder() { kill(); }
};

TEST(ProjectLock, MakesTheLockFileAndExcludesOtherProcessesUntilTheyEnd) {
    TemporaryFolder temporary;
    const std::string folder = (temporary / "tutorial").string();
    std::filesystem::create_directories(folder);
    {
        auto held = ProjectDisk::lock(folder, 0);
        EXPECT_TRUE(held.isHeld());
        // Not re-entrant: a second ask from the same process waits and gives up.
        EXPECT_THAT([&] { ProjectDisk::lock(folder, 0.2); }, ThrowsMessage<StudioError>(StrEq(heldMessage)));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/.production/adapter.lock"));
    EXPECT_EQ(std::filesystem::file_size(folder + "/.production/adapter.lock"), 0u);

    LockHolder holder(folder);
    EXPECT_THAT([&] { ProjectDisk::lock(folder, 0.3); }, ThrowsMessage<StudioError>(StrEq(heldMessage)));
    holder.kill();
    EXPECT_TRUE(ProjectDisk::lock(folder, 0).isHeld());

    // withProjectLock releases the lock when the work fails.
    EXPECT_THROW(ProjectDisk::withProjectLock(folder, 0, [] { throw StudioError("failed"); }), StudioError);
    EXPECT_EQ(ProjectDisk::withProjectLock(folder, 0, [] { return 7; }), 7);
}

// Whether a thread of this process sits in a sleep call now, as a waiter between two tries.
bool sleeping(pid_t thread) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    file >> number;
    return number == SYS_nanosleep || number == SYS_clock_nanosleep;
}

TEST(ProjectLock, AWaiterGetsTheLockWhenTheHolderLetsGoWithinTheTimeOut) {
    TemporaryFolder temporary;
    const std::string folder = (temporary / "tutorial").string();
    std::filesystem::create_directories(folder);
    LockHolder holder(folder);
    std::atomic<pid_t> waiter{0};
    std::atomic<bool> done{false};
    bool held = false;
    std::string failure;
    std::thread thread([&] {
        waiter = static_cast<pid_t>(::syscall(SYS_gettid));
        try {
            held = ProjectDisk::lock(folder, 120).isHeld();
        } catch (const StudioError& error) {
            failure = error.message();
        }
        done = true;
    });
    // The holder lets go only once the waiter has found the lock taken and waits to try again.
    while (!done && !(waiter && sleeping(waiter)))
        std::this_thread::yield();
    holder.kill();
    thread.join();
    EXPECT_TRUE(held) << failure;
}

TEST(ProjectLock, RefusesLinksAndFoldersInItsWay) {
    TemporaryFolder temporary;
    const auto folder = temporary / "tutorial";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(temporary / "elsewhere");
    std::filesystem::create_symlink(temporary / "elsewhere", folder / ".production");
    EXPECT_THAT([&] { ProjectDisk::lock(folder.string(), 0); },
                ThrowsMessage<StudioError>(StrEq("Symlink in output path: .production/adapter.lock")));
    EXPECT_TRUE(std::filesystem::is_empty(temporary / "elsewhere"));
    std::filesystem::remove(folder / ".production");
    std::filesystem::create_directories(folder / ".production/adapter.lock");
    EXPECT_THAT([&] { ProjectDisk::lock(folder.string(), 0); },
                ThrowsMessage<StudioError>(StrEq("Expected a project file: .production/adapter.lock")));
    EXPECT_THAT(
        [&] { ProjectDisk::lock((temporary / "missing").string(), 0); },
        ThrowsMessage<StudioError>(StrEq("Project folder not found: " + (temporary / "missing").string())));
}

TEST(ProjectDisk, PlainFileOperations) {
    TemporaryFolder temporary;
    const std::string root = temporary.path().string();
    writeText(temporary / "open.json", "{");
    writeText(temporary / "empty", "");
    std::filesystem::create_symlink(temporary / "nothing", temporary / "dangling");
    std::filesystem::create_directories(temporary / "folder");

    EXPECT_THAT([&] { ProjectDisk::readJSON(root + "/open.json"); },
                ThrowsMessage<StudioError>(StartsWith("open.json: Invalid JSON at byte")));
    for (const auto& path : std::vector<std::string>{root + "/missing.json", root + "/folder"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT([&] { ProjectDisk::read(path); },
                    ThrowsMessage<StudioError>(StrEq("[Errno 2] No such file or directory: '" + path + "'")));
        EXPECT_THAT([&] { ProjectDisk::sha256(path); },
                    ThrowsMessage<StudioError>(StrEq("[Errno 2] No such file or directory: '" + path + "'")));
    }
    // A FIFO is no document: refused at once, never waited on.
    ASSERT_EQ(::mkfifo((root + "/fifo.json").c_str(), 0600), 0);
    EXPECT_THAT([&] { ProjectDisk::read(root + "/fifo.json"); },
                ThrowsMessage<StudioError>(StrEq("[Errno 2] No such file or directory: '" + root + "/fifo.json'")));
    EXPECT_THAT([&] { ProjectDisk::sha256(root + "/fifo.json"); },
                ThrowsMessage<StudioError>(StrEq("[Errno 2] No such file or directory: '" + root + "/fifo.json'")));
    // A document longer than the limit is refused before it is read, also when sparse.
    {
        std::ofstream large(root + "/large.json");
    }
    std::filesystem::resize_file(root + "/large.json", 3'000'000'000);
    EXPECT_THAT([&] { ProjectDisk::read(root + "/large.json"); },
                ThrowsMessage<StudioError>(StrEq("large.json: exceeds 8 MiB")));
    EXPECT_EQ(ProjectDisk::sha256(root + "/empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_TRUE(ProjectDisk::exists(root + "/dangling"));
    EXPECT_TRUE(ProjectDisk::isSymlink(root + "/dangling"));
    EXPECT_FALSE(ProjectDisk::isFile(root + "/dangling"));
    EXPECT_TRUE(ProjectDisk::isDirectory(root + "/folder"));
    EXPECT_EQ(ProjectDisk::size(root + "/open.json"), 1);
    EXPECT_EQ(ProjectDisk::size(root + "/dangling"), std::nullopt);

    const std::string real = std::filesystem::canonical(temporary.path()).string();
    EXPECT_EQ(ProjectDisk::resolved(root + "/folder/../open.json"), real + "/open.json");
    EXPECT_EQ(ProjectDisk::resolved("/no/such/./place/../x//y/"), "/no/such/x/y");

    // Only the first of three components exists, and it is a link elsewhere.
    std::filesystem::create_directories(temporary / "target");
    std::filesystem::create_symlink(temporary / "target", temporary / "first");
    EXPECT_EQ(ProjectDisk::resolvedAllowingMissing(root + "/first/two/three"), real + "/target/two/three");
    EXPECT_EQ(ProjectDisk::resolvedAllowingMissing("/no-such-top/a"), "/no-such-top/a");

    const std::string staging = ProjectDisk::makeTemporaryFolder(root, "stage-");
    EXPECT_THAT(staging, StartsWith(root + "/stage-"));
    EXPECT_EQ(staging.size(), root.size() + 1 + 6 + 6);
    EXPECT_EQ(WendlorinTests::modeOf(staging), 0700u);
    EXPECT_THAT([&] { ProjectDisk::makeTemporaryFolder(root + "/missing", "x"); },
                ThrowsMessage<StudioError>(StrEq("Cannot create a staging folder in " + root +
                                                 "/missing: No such file or directory")));
}

} // namespace
