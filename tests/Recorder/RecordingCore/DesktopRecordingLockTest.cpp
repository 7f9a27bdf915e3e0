#include "Recorder/RecordingCore/DesktopRecordingLock.h"
#include "Recorder/RecordingCore/RecorderFolders.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include "ChildProcess.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace RecordingCore;
using RecordingCoreTests::ChildProcess;
using RecordingCoreTests::ScopedEnvironment;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {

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

// A process that takes a lock, says "held" (or the error's text) and keeps it until killed.
std::unique_ptr<ChildProcess> holder(const fs::path& directory, const std::string& name) {
    auto child = std::make_unique<ChildProcess>([directory, name](int report) {
        try {
            const auto lock = name == DesktopRecordingLock::realInputLockName
                                  ? DesktopRecordingLock::acquireRealInput(directory)
                                  : DesktopRecordingLock::acquire(directory, name);
            ChildProcess::report(report, "held");
            for (;;)
                ::pause();
        } catch (const RecordingError& error) {
            ChildProcess::report(report, error.description());
        }
        return 1;
    });
    EXPECT_EQ(child->readLine(), "held");
    return child;
}

const std::string busyTail =
    ", another agent's take or the recorder's test suite. Nothing was changed. Wait until it stops, then start again; "
    "if it is your own earlier session, stop its take there.";

} // namespace

TEST(DesktopRecordingLock, OneHolderAtATimeWithinAProcess) {
    TemporaryFolder folder;
    const auto directory = folder / "recorder";
    {
        const auto lock = DesktopRecordingLock::acquire(directory, DesktopRecordingLock::takeLockName);
        EXPECT_EQ(failureOf([&] { DesktopRecordingLock::acquire(directory, "recorder.lock"); }).kind(),
                  RecordingError::Kind::busy);
        struct stat info {};
        ASSERT_EQ(::stat((directory / "recorder.lock").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        ASSERT_EQ(::stat(directory.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        const auto record = PlatformKit::readFile(directory / "recorder.lock");
        EXPECT_EQ(record.substr(0, record.rfind('\n', record.size() - 2) + 1),
                  std::to_string(::getpid()) + "\n" + PlatformKit::currentProcessName() + "\nthe Wendlorin agents use\n");
    }
    EXPECT_NO_THROW(DesktopRecordingLock::acquire(directory, "recorder.lock"));
    EXPECT_TRUE(fs::exists(directory / "recorder.lock"));
}

TEST(DesktopRecordingLock, RefusesRelativeAndLinkedFoldersBeforeCreatingAnything) {
    TemporaryFolder folder;
    const std::string message = "Recorder lock must be in a local non-symlink directory.";
    EXPECT_EQ(failureOf([] { DesktopRecordingLock::acquire("relative/recorder", "recorder.lock"); }).description(), message);
    fs::create_directory(folder / "real");
    fs::create_directory_symlink(folder / "real", folder / "link");
    EXPECT_EQ(failureOf([&] { DesktopRecordingLock::acquire(folder / "link", "recorder.lock"); }).description(), message);
    EXPECT_TRUE(fs::is_empty(folder / "real"));

    fs::create_symlink(folder / "elsewhere", folder / "real" / "recorder.lock");
    const auto error = failureOf([&] { DesktopRecordingLock::acquire(folder / "real", "recorder.lock"); });
    EXPECT_EQ(error.kind(), RecordingError::Kind::io);
    EXPECT_EQ(error.description().rfind("Cannot open recorder lock: ", 0), 0u);
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

TEST(DesktopRecordingLock, AKilledHolderFreesTheLockAtOnce) {
    TemporaryFolder folder;
    const auto directory = folder / "recorder";
    ScopedEnvironment environment;
    environment.set("WENDLORIN_DEMO_FOLDER", std::nullopt);
    auto child = holder(directory, "recorder.lock");

    EXPECT_EQ(failureOf([&] { DesktopRecordingLock::acquire(directory, "recorder.lock"); }).kind(),
              RecordingError::Kind::busy);
    const auto live = DesktopRecordingLock::holder(directory, "recorder.lock");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->processID, child->pid());
    EXPECT_EQ(live->name, PlatformKit::currentProcessName());
    EXPECT_EQ(live->copy, "the Wendlorin agents use");
    ASSERT_TRUE(live->since);
    const std::string name = PlatformKit::currentProcessName() + " (process " + std::to_string(child->pid());
    EXPECT_EQ(DesktopRecordingLock::busyMessage(directory, *live->since + std::chrono::seconds(30)),
              "Another recording session holds the recorder lock of the Wendlorin agents use: " + name + ", for 30 s)" + busyTail);
    EXPECT_EQ(DesktopRecordingLock::busyMessage(directory, *live->since + std::chrono::seconds(150)),
              "Another recording session holds the recorder lock of the Wendlorin agents use: " + name + ", for 2 min)" + busyTail);
    EXPECT_EQ(DesktopRecordingLock::busyMessage(directory, *live->since - std::chrono::seconds(30)),
              "Another recording session holds the recorder lock of the Wendlorin agents use: " + name + ", for 0 s)" + busyTail);

    child->kill();
    child->wait();
    EXPECT_EQ(DesktopRecordingLock::holder(directory, "recorder.lock"), std::nullopt);
    EXPECT_EQ(DesktopRecordingLock::busyMessage(directory, Clock::now()),
              "Another recording session holds the recorder lock of the Wendlorin agents use: another process" + busyTail);
    const auto lock = DesktopRecordingLock::acquire(directory, "recorder.lock");
    EXPECT_EQ(DesktopRecordingLock::holder(directory, "recorder.lock")->processID, ::getpid());
}

TEST(DesktopRecordingLock, DemoCopyKeepsItsTakeLockButSharesTheRealInput) {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    environment.set("HOME", (folder / "home").string()).set("WENDLORIN_DEMO_FOLDER", (folder / "demo").string());
    EXPECT_EQ(DesktopRecordingLock::defaultDirectory(), folder / "demo" / "Recorder");

    // The demo copy's process records the take and drives the real pointer.
    auto take = holder(DesktopRecordingLock::defaultDirectory(), "recorder.lock");
    auto input = holder(RecorderFolders::mac(), DesktopRecordingLock::realInputLockName);
    EXPECT_TRUE(fs::exists(folder / "demo" / "Recorder" / "recorder.lock"));
    EXPECT_TRUE(fs::exists(folder / "home" / ".wendlorin" / "real-input.lock"));
    EXPECT_FALSE(fs::exists(folder / "home" / ".wendlorin" / "recorder.lock"));

    // The normal copy takes its own take lock, and is refused the real pointer and keys.
    environment.set("WENDLORIN_DEMO_FOLDER", std::nullopt);
    EXPECT_EQ(DesktopRecordingLock::defaultDirectory(), folder / "home" / ".wendlorin");
    const auto ownTake = DesktopRecordingLock::acquire(DesktopRecordingLock::defaultDirectory(), "recorder.lock");
    const auto refused = failureOf([&] { DesktopRecordingLock::acquireRealInput(RecorderFolders::mac()); });
    EXPECT_EQ(refused.kind(), RecordingError::Kind::invalid);
    EXPECT_EQ(refused.description(),
              "Another take uses the Mac's real pointer and keys: " + PlatformKit::currentProcessName() + " (process " +
                  std::to_string(input->pid()) +
                  ") of the demo copy of Wendlorin. Only one take at a time may (decision 0099). Nothing was changed. "
                  "Use virtual or CDP input in a window take, or wait until that take stops.");
}

TEST(DesktopRecordingLock, HolderRecordsAreReadWithoutTrust) {
    TemporaryFolder folder;
    const auto directory = folder.path();
    const std::string self = std::to_string(::getpid());
    auto record = [&](const std::string& text) {
        PlatformKit::writeFileAtomically(directory / "recorder.lock", text);
        return DesktopRecordingLock::holder(directory, "recorder.lock");
    };
    const auto bare = record(self + "\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->name, "process " + self);
    EXPECT_EQ(bare->copy, std::nullopt);
    EXPECT_EQ(bare->since, std::nullopt);
    EXPECT_EQ(record(self), std::nullopt);
    EXPECT_EQ(record("\nname\n"), std::nullopt);
    EXPECT_EQ(record("0\nname\n"), std::nullopt);
    EXPECT_EQ(record(" " + self + "\nname\n"), std::nullopt);
    EXPECT_EQ(record("99999999999\nname\n"), std::nullopt);
    EXPECT_EQ(record("+" + self + "\nname\n")->processID, ::getpid());
    // Process 1 belongs to another user here or to us: either way it is alive.
    EXPECT_EQ(record("1\ninit\n")->name, "init");

    ChildProcess gone([](int) { return 0; });
    gone.wait();
    EXPECT_EQ(record(std::to_string(gone.pid()) + "\nrecorder\n"), std::nullopt);

    const auto full = record(self + "\n" + std::string(70, 'n') + "\n" + std::string(70, 'c') + "\n1700000000.5\n");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, std::string(64, 'n'));
    EXPECT_EQ(full->copy, std::string(64, 'c'));
    EXPECT_EQ(full->since, Clock::time_point(std::chrono::milliseconds(1'700'000'000'500)));
    EXPECT_EQ(record(self + "\nn\nc\n 17\n")->since, std::nullopt);
    EXPECT_EQ(record(self + "\nn\nc\nsoon\n")->since, std::nullopt);

    PlatformKit::writeFileAtomically(directory / "real-input.lock", self + "\nrecorder\n");
    EXPECT_NE(DesktopRecordingLock::realInputBusyMessage(directory).find(": recorder (process " + self + "). Only one"),
              std::string::npos);
    PlatformKit::writeFileAtomically(directory / "real-input.lock", self + "\nrecorder\nthe demo copy of Wendlorin\n");
    EXPECT_EQ(DesktopRecordingLock::realInputBusyMessage(directory),
              "Another take uses the Mac's real pointer and keys: recorder (process " + self +
                  ") of the demo copy of Wendlorin. Only one take at a time may (decision 0099). Nothing was changed. "
                  "Use virtual or CDP input in a window take, or wait until that take stops.");
}

TEST(DesktopRecordingLock, AMomentTheClockCannotHoldMakesTheRecordStale) {
    TemporaryFolder folder;
    const auto directory = folder.path();
    const std::string self = std::to_string(::getpid());
    for (const char* since : {"-1e300", "1e300", "-9.3e9", "9.3e9"}) {
        SCOPED_TRACE(since);
        PlatformKit::writeFileAtomically(directory / "recorder.lock", self + "\nrecorder\nc\n" + since + "\n");
        EXPECT_EQ(DesktopRecordingLock::holder(directory, "recorder.lock"), std::nullopt);
        EXPECT_EQ(DesktopRecordingLock::busyMessage(directory, Clock::now()),
                  "Another recording session holds the recorder lock of " + RecorderFolders::copyName() +
                      ": another process" + busyTail);
    }
    // The farthest past the clock holds is a moment; the time since it is told in minutes.
    PlatformKit::writeFileAtomically(directory / "recorder.lock", self + "\nrecorder\nc\n-9.2e9\n");
    const auto message = DesktopRecordingLock::busyMessage(directory, Clock::now());
    EXPECT_NE(message.find(": recorder (process " + self + ", for "), std::string::npos) << message;
}

TEST(DesktopRecordingLock, ARecordThatIsNoRegularFileIsNoHolder) {
    TemporaryFolder folder;
    const auto directory = folder.path();
    ASSERT_EQ(::mkfifo((directory / "recorder.lock").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", directory / "real-input.lock");
    EXPECT_EQ(DesktopRecordingLock::holder(directory, "recorder.lock"), std::nullopt);
    EXPECT_EQ(DesktopRecordingLock::holder(directory, "real-input.lock"), std::nullopt);
}
