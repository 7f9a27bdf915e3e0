// The browser profile setting: its stored form, the lasting and clean profile folders,
// and the holder of a profile folder, found on a real headless Chromium.
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/BrowserProfileSetting.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using namespace RecordingCore;
using WendlorinTests::ScopedEnvironment;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

// A process started without a shell, its output thrown away; killed and reaped at the end.
class Process {
public:
    explicit Process(std::vector<std::string> arguments) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int error = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            throw std::runtime_error("cannot start " + arguments[0]);
    }
    ~Process() { stop(SIGKILL); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // Sends the signal and reaps the process; one that is still there after 30 seconds
    // is killed.
    void stop(int signal) {
        if (pid_ <= 0)
            return;
        ::kill(pid_, signal);
        for (int i = 0; i < 600 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (::kill(pid_, SIGKILL) == 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

TEST(BrowserProfileSetting, StoresOnlyTheCleanChoice) {
    TemporaryFolder config;
    ScopedEnvironment home("XDG_CONFIG_HOME", config.path().string());
    ScopedEnvironment suite("WENDLORIN_SETTINGS_SUITE", std::nullopt);
    auto defaults = PlatformKit::Defaults::application();

    EXPECT_EQ(BrowserProfileSettings::read(defaults), BrowserProfileSetting::lasting);
    BrowserProfileSettings::write(BrowserProfileSetting::clean, defaults);
    EXPECT_EQ(defaults.value("browserProfile"), DodedaZid::JSONValue("clean"));
    EXPECT_EQ(BrowserProfileSettings::read(defaults), BrowserProfileSetting::clean);
    BrowserProfileSettings::write(BrowserProfileSetting::lasting, defaults);
    EXPECT_FALSE(defaults.values().has("browserProfile")) << "lasting is the absence of the key";

    for (const auto& stored : {DodedaZid::JSONValue("Clean"), DodedaZid::JSONValue("lasting"),
                               DodedaZid::JSONValue(1), DodedaZid::JSONValue(true)}) {
        SCOPED_TRACE(stored.description());
        defaults.set("browserProfile", stored);
        EXPECT_EQ(BrowserProfileSettings::read(defaults), BrowserProfileSetting::lasting);
    }
    EXPECT_THAT(BrowserProfileSettings::allCases,
                testing::ElementsAre(BrowserProfileSetting::lasting, BrowserProfileSetting::clean));
    EXPECT_EQ(parseBrowserProfileSetting("clean"), BrowserProfileSetting::clean);
    EXPECT_EQ(parseBrowserProfileSetting("CLEAN"), std::nullopt);
}

TEST(BrowserProfileSetting, NamesTheLastingFolderAfterTheBrowser) {
    const fs::path support = "/home/ada/.local/share/wendlorin";
    struct Case {
        std::string browser;
        const char* folder;
    };
    const std::vector<Case> cases = {
        {"/usr/lib/chromium/chromium", "chromium"},
        {"/opt/Brave:Beta.app", "Brave-Beta"},
        {"/usr/bin/google-chrome-stable/", "google-chrome-stable"},
        {"/opt/browsers/edge.bin.sh", "edge.bin"},
        {"/usr/bin/.hidden", "Browser"},
        {"", "Browser"},
        {"/", "Browser"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.browser);
        EXPECT_EQ(BrowserProfileSettings::lastingFolder(c.browser, support), support / "Browsers" / c.folder);
    }
    EXPECT_THAT([&] { BrowserProfileSettings::lastingFolder(std::string("/usr/bin/chro\0mium", 18), support); },
                testing::ThrowsMessage<RecordingError>(testing::StrEq("The browser's path holds a NUL character.")));
}

TEST(BrowserProfileSetting, MakesEachCleanFolderNewAndPrivate) {
    TemporaryFolder temporary;
    const fs::path nested = temporary.path() / "not" / "there";
    ScopedEnvironment tmpdir("TMPDIR", nested.string());
    const mode_t oldMask = ::umask(0);
    const auto first = BrowserProfileSettings::cleanFolder();
    const auto second = BrowserProfileSettings::cleanFolder();
    ::umask(oldMask);
    EXPECT_NE(first, second);
    for (const auto& folder : {first, second}) {
        SCOPED_TRACE(folder.string());
        EXPECT_EQ(folder.parent_path(), nested);
        const std::string name = folder.filename().string();
        ASSERT_EQ(name.size(), 26u);
        EXPECT_TRUE(name.starts_with("wendlorin-browser-"));
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 18), std::string::npos) << name;
        struct stat info {};
        ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u) << "private to the user whatever the umask";
        EXPECT_EQ(info.st_uid, ::geteuid());
    }

    std::ofstream(temporary.path() / "file") << "x";
    ScopedEnvironment blocked("TMPDIR", (temporary.path() / "file" / "tmp").string());
    EXPECT_THROW(BrowserProfileSettings::cleanFolder(), PlatformKit::SystemError);
}

TEST(BrowserProfileSetting, ReadsTheHolderFromTheLockLink) {
    TemporaryFolder folder;
    EXPECT_EQ(BrowserProfileSettings::holder(folder.path()), std::nullopt) << "no lock";
    Process sleeper({"/bin/sleep", "300"});
    const auto lock = folder.path() / "SingletonLock";
    struct Case {
        std::string target;
        std::optional<pid_t> holder;
    };
    const std::vector<Case> cases = {
        {"host-" + std::to_string(sleeper.pid()), sleeper.pid()},
        {"my-host-name-+" + std::to_string(sleeper.pid()), sleeper.pid()},
        {"host-", std::nullopt},
        {"host-12ab", std::nullopt},
        {"host", std::nullopt},
        {"host-0", std::nullopt},
        {"host-99999999999", std::nullopt},
        {"host-4194304", std::nullopt}, // above the kernel's largest process ID
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        fs::remove(lock);
        fs::create_symlink(c.target, lock);
        EXPECT_EQ(BrowserProfileSettings::holder(folder.path()), c.holder);
    }
    fs::remove(lock);
    std::ofstream(lock) << "host-" << sleeper.pid();
    EXPECT_EQ(BrowserProfileSettings::holder(folder.path()), std::nullopt) << "a file is no lock link";

    fs::remove(lock);
    fs::create_symlink("host-" + std::to_string(sleeper.pid()), lock);
    const pid_t gone = sleeper.pid();
    sleeper.stop(SIGKILL);
    EXPECT_EQ(BrowserProfileSettings::holder(folder.path()), std::nullopt) << "process " << gone << " has ended";
}

TEST(BrowserProfileSetting, NamesAHolderThatBelongsToAnotherUser) {
    TemporaryFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // As root the check runs as "nobody" against a process of root; otherwise against
    // process 1, which belongs to root.
    std::optional<Process> rootProcess;
    pid_t holder = 1;
    if (::geteuid() == 0) {
        rootProcess.emplace(std::vector<std::string>{"/bin/sleep", "300"});
        holder = rootProcess->pid();
    }
    fs::create_symlink("host-" + std::to_string(holder), folder.path() / "SingletonLock");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        if (::kill(holder, 0) != -1 || errno != EPERM)
            ::_exit(3); // the test's premise: the process exists and is someone else's
        ::_exit(BrowserProfileSettings::holder(folder.path()) == holder ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The executable of the system's Chromium.
std::optional<std::string> chromiumExecutable() {
    for (const char* candidate : {"/usr/bin/chromium", "/usr/lib/chromium/chromium"})
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return std::nullopt;
}

TEST(BrowserProfileSetting, FindsTheHeadlessChromiumThatHoldsACleanFolder) {
    const auto chromium = chromiumExecutable();
    ASSERT_TRUE(chromium) << "Chromium is not installed; scripts/bootstrap installs it.";
    TemporaryFolder temporary;
    ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    const auto profile = BrowserProfileSettings::cleanFolder();
    EXPECT_EQ(BrowserProfileSettings::holder(profile), std::nullopt);

    std::vector<std::string> arguments = {*chromium,
                                          "--headless",
                                          "--disable-gpu",
                                          "--disable-background-networking",
                                          "--no-first-run",
                                          "--disable-component-update",
                                          "--disable-sync",
                                          "--user-data-dir=" + profile.string(),
                                          "about:blank"};
    if (::geteuid() == 0)
        arguments.insert(arguments.begin() + 1, "--no-sandbox");
    Process browser(arguments);
    std::optional<pid_t> holder;
    for (int attempt = 0; attempt < 600 && holder != browser.pid(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder = BrowserProfileSettings::holder(profile);
    }
    EXPECT_EQ(holder, browser.pid()) << "the browser's lock names it while it runs";

    browser.stop(SIGTERM);
    EXPECT_EQ(BrowserProfileSettings::holder(profile), std::nullopt) << "no holder once the browser has exited";
}

} // namespace
