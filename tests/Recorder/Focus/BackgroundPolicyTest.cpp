// The environment that background evidence is judged in, built for real processes (a
// Debian-packaged program and copies of it beside the files of bundled browser runtimes),
// the refusals of the host's evidence file, and the status report's JSON form.
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CapturePreparation.h"
#include "Recorder/RecordingKit/NativeBackgroundPolicy.h"
#include "tests/Support/ChildProcess.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/utsname.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

RivavuviVurordingOptions optionsFor(pid_t pid, BackgroundFocusStrategy focus = BackgroundFocusStrategy::validated) {
    auto options = CapturePreparation::options(pid, 1, {});
    options.background.focus = focus;
    options.background.recipe = NativeFocusRecipe::targetActivationAndKey;
    return options;
}

// A started program, once its process runs the program rather than the test's fork.
std::unique_ptr<ChildProcess> started(const std::string& program) {
    auto child = std::make_unique<ChildProcess>(std::vector<std::string>{program, "30"});
    const auto self = fs::read_symlink("/proc/self/exe");
    std::error_code error;
    for (int attempt = 0; attempt < 500 && fs::read_symlink("/proc/" + std::to_string(child->pid()) + "/exe", error) == self;
         ++attempt)
        ::usleep(2000);
    return child;
}

std::string machine() {
    utsname names{};
    ::uname(&names);
    return names.machine;
}

BackgroundValidationEvidence record(const std::string& id) {
    BackgroundEnvironment environment("debian 12", "x86_64", "org.example.App", "1.0", "runtime", "public",
                                      NativeFocusRecipe::targetActivation);
    return {id, environment, BackgroundCapability::pointerHover, 10, 10, 0, 60, {}, true, true, true, "operator",
            {}, 0};
}

std::string evidenceText(std::size_t count, bool duplicate = false) {
    JSONValue::Array records;
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(record(duplicate && i == 1 ? "e0" : "e" + std::to_string(i)).json());
    return encodeCompact(JSONValue(std::move(records)));
}

} // namespace

TEST(NativeBackgroundPolicy, TheEnvironmentDescribesTheRecordedProcessAndTheRecorder) {
    auto sleeper = started("/bin/sleep");
    const auto executable = fs::canonical("/proc/" + std::to_string(sleeper->pid()) + "/exe");
    const auto environment = NativeBackgroundPolicy::environment(optionsFor(sleeper->pid()), {});

    // The recorder's own architecture, aarch64 written as arm64.
    EXPECT_EQ(environment.architecture(), machine() == "aarch64" ? "arm64" : machine());
    utsname names{};
    ::uname(&names);
    EXPECT_NE(environment.osBuild().find(names.release), std::string::npos) << environment.osBuild();
    EXPECT_EQ(environment.applicationID(), executable.string());
    const auto owner = ChildProcess::run({"/usr/bin/dpkg-query", "-S", executable.string()});
    if (owner.status == 0) {
        const auto package = owner.out.substr(0, owner.out.find(':'));
        const auto version = ChildProcess::run({"/usr/bin/dpkg-query", "-W", "-f=${Version}", package});
        EXPECT_EQ(environment.applicationVersion(), version.out);
    }
    const std::string machineNumber = machine() == "x86_64" ? "62" : machine() == "aarch64" ? "183" : "";
    EXPECT_EQ(environment.runtimeIdentity(),
              "executable-sha256=" + PlatformKit::sha256Hex(PlatformKit::readFile(executable)) +
                  ";target-architecture=" + machineNumber + ";principal=unknown;frameworks=none-detected");
    EXPECT_EQ(environment.backend(), "public");

    struct RecipeCase {
        BackgroundFocusStrategy focus;
        NativeFocusRecipe recipe;
    };
    for (const auto& c : std::vector<RecipeCase>{{BackgroundFocusStrategy::none, NativeFocusRecipe::none},
                                                 {BackgroundFocusStrategy::window, NativeFocusRecipe::targetActivationAndKey},
                                                 {BackgroundFocusStrategy::experimental, NativeFocusRecipe::targetActivationAndKey}}) {
        SCOPED_TRACE(std::string(toString(c.focus)));
        auto options = optionsFor(sleeper->pid(), c.focus);
        EXPECT_EQ(NativeBackgroundPolicy::environment(options, {}).recipe(), c.recipe);
    }
    auto browser = optionsFor(sleeper->pid());
    browser.inputBackend = TutorialInputBackendKind::cdp;
    EXPECT_EQ(NativeBackgroundPolicy::environment(browser, {}).backend(), "cdp");
    auto routed = optionsFor(sleeper->pid());
    routed.backgroundBackend = VirtualEventBackend::skyLight;
    EXPECT_EQ(NativeBackgroundPolicy::environment(routed, {}).backend(), "skylight");

    // The application id the toolkit announces wins over the executable's path.
    PlatformKit::SystemWindow window;
    window.processID = sleeper->pid();
    window.applicationID = "org.example.Sleeper";
    EXPECT_EQ(NativeBackgroundPolicy::environment(optionsFor(sleeper->pid()), {window}).applicationID(),
              "org.example.Sleeper");

    // A process that has ended: every fact is unknown, and an environment is still made.
    const pid_t ended = sleeper->pid();
    sleeper.reset();
    const auto gone = NativeBackgroundPolicy::environment(optionsFor(ended), {});
    EXPECT_EQ(gone.applicationID(), "unknown");
    EXPECT_EQ(gone.applicationVersion(), "unknown");
    EXPECT_EQ(gone.runtimeIdentity(),
              "executable-sha256=unknown;target-architecture=unknown;principal=unknown;frameworks=none-detected");
}

TEST(NativeBackgroundPolicy, BundledBrowserRuntimesAreNamedWithTheirVersions) {
    TemporaryFolder app;
    fs::copy_file("/bin/sleep", app / "app");
    fs::create_directories(app / "resources");
    PlatformKit::writeFileAtomically(app / "resources" / "electron.asar", "asar");
    PlatformKit::writeFileAtomically(app / "version", "30.1.0\n");
    PlatformKit::writeFileAtomically(app / "libcef.so", "elf");
    const auto running = started((app / "app").string());
    const auto identity = NativeBackgroundPolicy::environment(optionsFor(running->pid()), {}).runtimeIdentity();
    EXPECT_EQ(identity.substr(identity.find(";frameworks=")),
              ";frameworks=Chromium Embedded Framework:unknown;Electron:30.1.0");
    EXPECT_EQ(NativeBackgroundPolicy::executableDigest(std::nullopt), "unknown");
    PlatformKit::writeFileAtomically(app / "empty", "");
    EXPECT_EQ(NativeBackgroundPolicy::executableDigest(app / "empty"), "unknown");
}

TEST(NativeBackgroundPolicy, TheEvidenceFileIsRefusedUnlessBoundedAndTheOwners) {
    TemporaryFolder folder;
    const std::string placement = "Capability evidence must be an absolute, non-symlink host-selected file.";
    const std::string bounds = "Evidence must be a bounded, owner-controlled regular file, not group/world writable.";
    const std::string many = "Too many or duplicate background evidence records.";
    const auto file = [&](const std::string& name, const std::string& text, mode_t mode = 0600) {
        const auto path = folder / name;
        PlatformKit::writeFileAtomically(path, text, mode);
        ::chmod(path.c_str(), mode);
        return path.string();
    };
    fs::create_symlink(file("target.json", "[]"), folder / "link.json");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string value;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"relative", "evidence.json", placement},
        {"a link", (folder / "link.json").string(), placement},
        {"group-writable", file("shared.json", "[]", 0664), bounds},
        {"1,048,577 bytes", file("large.json", "[" + std::string(1048575, ' ') + "]"), bounds},
        {"a FIFO", (folder / "fifo").string(), bounds},
        {"a folder", folder.path().string(), bounds},
        {"257 records", file("many.json", evidenceText(257)), many},
        {"a repeated id", file("twice.json", evidenceText(3, true)), many},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnvironment variable("WENDLORIN_CAPABILITY_EVIDENCE", c.value);
        EXPECT_EQ(recordingErrorOf([] { NativeBackgroundPolicy::loadEvidence(); }), c.message);
    }
    {
        // Exactly the size bound passes it, and what follows is the decoder's.
        const ScopedEnvironment variable("WENDLORIN_CAPABILITY_EVIDENCE",
                                         file("bound.json", "[" + std::string(1048574, ' ') + "]"));
        EXPECT_TRUE(NativeBackgroundPolicy::loadEvidence().empty());
    }
    {
        const ScopedEnvironment variable("WENDLORIN_CAPABILITY_EVIDENCE", file("full.json", evidenceText(256)));
        const auto records = NativeBackgroundPolicy::loadEvidence();
        ASSERT_EQ(records.size(), 256u);
        EXPECT_EQ(records[255].id, "e255");
    }
    const ScopedEnvironment unset("WENDLORIN_CAPABILITY_EVIDENCE", std::nullopt);
    EXPECT_TRUE(NativeBackgroundPolicy::loadEvidence().empty());

    // A browser take never reads the file.
    const ScopedEnvironment variable("WENDLORIN_CAPABILITY_EVIDENCE", "relative.json");
    auto browser = optionsFor(::getpid());
    browser.inputBackend = TutorialInputBackendKind::cdp;
    const auto policy = NativeBackgroundPolicy::make(browser, {});
    EXPECT_TRUE(policy.evidence().empty());
    EXPECT_EQ(policy.environment().backend(), "cdp");
    EXPECT_EQ(recordingErrorOf([] { NativeBackgroundPolicy::make(optionsFor(::getpid()), {}); }), placement);
}

TEST(NativeBackgroundStatus, WritesSixKeysWithoutItsOptionalPartsAndReadsBackWhole) {
    const auto environment = NativeBackgroundPolicy::environment(optionsFor(::getpid()), {});
    NativeBackgroundStatus status{BackgroundConfiguration{}, environment, {}, true, std::nullopt, std::nullopt,
                                  CaptureHealth("stream-1"), "Background input ready.", std::nullopt, std::nullopt};
    auto keys = status.json().objectValue()->keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"available", "capabilities", "captureHealth", "configuration",
                                              "environment", "label"}));

    status.available = false;
    status.unavailableReason = "The receiver is in front.";
    status.focusLease = BackgroundFocusLease("session", "action", 42, 800000000.25, 7,
                                             NativeFocusRecipe::targetActivation, 123456789012345, 3);
    status.focusPreparation = FocusPreparationEvidence{FocusPreparationSequenceState::sequenceCompleted, 99, "unobserved"};
    status.capabilities = {BackgroundCapabilityReport{}};
    const auto read = NativeBackgroundStatus::fromJSON(parseRecordText(encodeCompact(status.json()), "s"), "s");
    EXPECT_EQ(read.json(), status.json());
    EXPECT_EQ(read.focusLease, status.focusLease);
    EXPECT_EQ(read.unavailableReason, status.unavailableReason);

    auto missing = *status.json().objectValue();
    missing.remove("label");
    EXPECT_THROW(NativeBackgroundStatus::fromJSON(JSONValue(missing), "s"), RecordingError);
}
