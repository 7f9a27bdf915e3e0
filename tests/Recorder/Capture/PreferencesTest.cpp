#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/TutorialPreferences.h"
#include "tests/Recorder/Capture/CaptureTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "PlatformKit/Files/FileIO.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace RecordingCore;
using testing::StrEq;
using testing::ThrowsMessage;

constexpr const char* defaultFile =
    R"({"actionStartDelayMilliseconds":0,"background":{"diagnostics":"off","focus":"none","policy":"legacy",)"
    R"("recipe":"target_activation_v1"},"captureArea":"window","captureHeight":810,"captureWidth":1440,)"
    R"("caretStepsPerSecond":15,"cdpDragMode":"pointer","cdpEndpoint":"http:\/\/127.0.0.1:9222",)"
    R"("cdpFocusEmulation":true,"cursorMotion":{"curvature":0.35,"style":"organic"},"inputBackend":"native",)"
    R"("inputMode":"virtual","postActionDelayMilliseconds":250,"recordingCodec":"hevc",)"
    R"("typingWordsPerMinute":120,"validationMode":"standard"})";

mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

TutorialPreferences loadText(const WendlorinTests::TemporaryFolder& folder, const std::string& text) {
    const auto file = folder / "preferences.json";
    PlatformKit::writeFileAtomically(file, text);
    return TutorialPreferences::load(file);
}

TEST(TutorialPreferences, MissingFileGivesDefaultsAndWritesNothing) {
    WendlorinTests::TemporaryFolder folder;
    const auto file = folder / "Support" / "preferences.json";
    EXPECT_EQ(TutorialPreferences::load(file), TutorialPreferences());
    EXPECT_FALSE(std::filesystem::exists(folder / "Support"));
}

TEST(TutorialPreferences, SavesCompactFileWithPrivateModesAndLoadsItBackEqual) {
    WendlorinTests::TemporaryFolder folder;
    ::chmod(folder.path().c_str(), 0755);
    const auto file = folder / "Application" / "wendlorin" / "preferences.json";

    TutorialPreferences().save(file);
    EXPECT_EQ(PlatformKit::readFile(file), defaultFile);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(folder / "Application"), 0700u);
    EXPECT_EQ(modeOf(folder / "Application" / "wendlorin"), 0700u);
    EXPECT_EQ(modeOf(folder.path()), 0755u) << "an existing folder keeps its mode";

    TutorialPreferences changed;
    changed.typingWordsPerMinute = 180;
    changed.caretStepsPerSecond = 2;
    changed.cursorMotion = CursorMotionSettings(CursorMotionStyle::straight, 0);
    changed.approachDelayMilliseconds = 0;
    changed.postActionDelayMilliseconds = 10000;
    changed.validationMode = RecordingValidationMode::diagnostic;
    changed.recordingCodec = RecordingCodec::prores4444;
    changed.background = {BackgroundPolicy::diagnostic, BackgroundFocusStrategy::experimental,
                          NativeFocusRecipe::targetActivationAndKey, BackgroundDiagnostics::fixture};
    changed.captureArea = CaptureArea::content;
    changed.captureWidth = 16384;
    changed.captureHeight = 16;
    changed.inputBackend = TutorialInputBackendKind::cdp;
    changed.inputMode = TutorialInputMode::hybrid;
    changed.cdpEndpoint = "http://[::1]:9333";
    changed.cdpFocusEmulation = false;
    changed.cdpDragMode = CDPDragMode::html5;
    changed.save(file);
    EXPECT_EQ(TutorialPreferences::load(file), changed);
    EXPECT_THAT(PlatformKit::readFile(file), testing::HasSubstr(R"("approachDelayMilliseconds":0,)"));
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(TutorialPreferences, AbsentAndNullKeysTakeTheDefaults) {
    WendlorinTests::TemporaryFolder folder;
    const TutorialPreferences empty = loadText(folder, "{}");
    EXPECT_EQ(empty, TutorialPreferences());
    EXPECT_FALSE(empty.approachDelayMilliseconds);

    const TutorialPreferences nulls =
        loadText(folder, R"({"approachDelayMilliseconds":null,"captureWidth":null,"unknownKey":[1,2],"cdpDragMode":"html5"})");
    EXPECT_FALSE(nulls.approachDelayMilliseconds);
    EXPECT_EQ(nulls.captureWidth, 1440);
    EXPECT_EQ(nulls.cdpDragMode, CDPDragMode::html5);
    nulls.save(folder / "again.json");
    EXPECT_THAT(PlatformKit::readFile(folder / "again.json"), testing::Not(testing::HasSubstr("approach")));
}

struct Refusal {
    std::string name;
    std::function<void(TutorialPreferences&)> change;
    std::string message;
};

TEST(TutorialPreferences, ValidationRefusesWithTheFirstBrokenRule) {
    const std::string dimensions = "Capture dimensions must be 16–16384 logical points.";
    const std::string pacing =
        "Pacing speed must be 0.25–3, typing speed 20–180 WPM, and caret speed 2–25 steps/second.";
    const std::string delays = "Presentation delays must be 0–10000 ms.";
    const std::string endpoint =
        "CDP requires an explicit loopback HTTP endpoint and port, without credentials, path, query or fragment.";
    const std::vector<Refusal> cases = {
        {"width 15", [](auto& p) { p.captureWidth = 15; }, dimensions},
        {"width 16385", [](auto& p) { p.captureWidth = 16385; }, dimensions},
        {"width -1", [](auto& p) { p.captureWidth = -1; }, dimensions},
        {"height 15", [](auto& p) { p.captureHeight = 15; }, dimensions},
        {"height 16385", [](auto& p) { p.captureHeight = 16385; }, dimensions},
        {"dimensions before endpoint", [](auto& p) { p.captureHeight = 0; p.cdpEndpoint = "ftp://x"; }, dimensions},
        {"endpoint without port", [](auto& p) { p.cdpEndpoint = "http://127.0.0.1"; }, endpoint},
        {"cdp foreground", [](auto& p) { p.inputBackend = TutorialInputBackendKind::cdp; p.inputMode = TutorialInputMode::foreground; },
         "CDP supports virtual or hybrid input. Select native for foreground input."},
        {"background legacy validated",
         [](auto& p) { p.background.focus = BackgroundFocusStrategy::validated; },
         "Legacy delivery does not run new focus recipes. Select diagnostic or strict policy."},
        {"background before pacing",
         [](auto& p) { p.background.diagnostics = BackgroundDiagnostics::fixture; p.typingWordsPerMinute = 5; },
         "Fixture diagnostics require diagnostic policy."},
        {"words 19", [](auto& p) { p.typingWordsPerMinute = 19; }, pacing},
        {"words 181", [](auto& p) { p.typingWordsPerMinute = 181; }, pacing},
        {"caret 1", [](auto& p) { p.caretStepsPerSecond = 1; }, pacing},
        {"caret 26", [](auto& p) { p.caretStepsPerSecond = 26; }, pacing},
        {"pacing before delays", [](auto& p) { p.caretStepsPerSecond = 26; p.postActionDelayMilliseconds = -1; }, pacing},
        {"start 10001", [](auto& p) { p.actionStartDelayMilliseconds = 10001; }, delays},
        {"approach -1", [](auto& p) { p.approachDelayMilliseconds = -1; }, delays},
        {"post 10001", [](auto& p) { p.postActionDelayMilliseconds = 10001; }, delays},
    };
    WendlorinTests::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialPreferences preferences;
        c.change(preferences);
        EXPECT_THAT([&] { preferences.validated(); }, ThrowsMessage<RecordingError>(StrEq(c.message)));
        const auto file = folder / "sub" / "preferences.json";
        EXPECT_THROW(preferences.save(file), RecordingError);
        EXPECT_FALSE(std::filesystem::exists(folder / "sub")) << "a refused save creates nothing";
    }
}

TEST(TutorialPreferences, LimitsThemselvesPass) {
    const std::vector<std::function<void(TutorialPreferences&)>> cases = {
        [](auto& p) { p.captureWidth = 16; p.captureHeight = 16384; },
        [](auto& p) { p.captureWidth = 16384; p.captureHeight = 16; },
        [](auto& p) { p.typingWordsPerMinute = 20; p.caretStepsPerSecond = 25; },
        [](auto& p) { p.typingWordsPerMinute = 180; p.caretStepsPerSecond = 2; },
        [](auto& p) { p.actionStartDelayMilliseconds = 10000; p.approachDelayMilliseconds = 10000; },
        [](auto& p) { p.inputBackend = TutorialInputBackendKind::cdp; p.inputMode = TutorialInputMode::hybrid; },
        [](auto& p) { p.inputBackend = TutorialInputBackendKind::cdp; p.inputMode = TutorialInputMode::virtualInput; },
        // Strict background needs virtual input, but the check always assumes it.
        [](auto& p) {
            p.inputMode = TutorialInputMode::foreground;
            p.background = {BackgroundPolicy::strict, BackgroundFocusStrategy::validated,
                            NativeFocusRecipe::targetActivation, BackgroundDiagnostics::metadata};
        },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        TutorialPreferences preferences;
        cases[i](preferences);
        EXPECT_EQ(preferences.validated(), preferences);
    }
}

TEST(TutorialPreferences, EndpointIsStoredInItsCanonicalText) {
    WendlorinTests::TemporaryFolder folder;
    TutorialPreferences preferences;
    preferences.cdpEndpoint = " \t http://LocalHost:9222/ \n";
    EXPECT_EQ(preferences.validated().cdpEndpoint, "http://127.0.0.1:9222");
    preferences.save(folder / "preferences.json");
    EXPECT_THAT(PlatformKit::readFile(folder / "preferences.json"),
                testing::HasSubstr(R"("cdpEndpoint":"http:\/\/127.0.0.1:9222")"));
    EXPECT_EQ(TutorialPreferences::load(folder / "preferences.json").cdpEndpoint, "http://127.0.0.1:9222");
}

TEST(TutorialPreferences, ReadingRefusesTheWholeFileWithTheFirstWrongKey) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {R"({"recordingCodec":"HEVC"})", R"(preferences.json.recordingCodec: "HEVC" is not one of its words.)"},
        {R"({"captureWidth":"1440"})", "preferences.json.captureWidth: must be an integer that fits 64 bits."},
        {R"({"captureWidth":1440.5})", "preferences.json.captureWidth: must be an integer that fits 64 bits."},
        {R"({"cdpFocusEmulation":1})", "preferences.json.cdpFocusEmulation: must be true or false."},
        {R"({"background":{"policy":"legacy","focus":"none","recipe":"none"}})",
         "preferences.json.background.diagnostics: is required."},
        {R"({"cursorMotion":{"curvature":1.5}})", "Cursor curvature must be a finite number from 0 to 1."},
        // Reading order: typing speed before the background, the codec before the background.
        {R"({"background":7,"typingWordsPerMinute":"fast"})",
         "preferences.json.typingWordsPerMinute: must be an integer that fits 64 bits."},
        {R"({"background":7,"recordingCodec":"av1","validationMode":"deep"})",
         R"(preferences.json.validationMode: "deep" is not one of its words.)"},
        {R"({"postActionDelayMilliseconds":20000})", "Presentation delays must be 0–10000 ms."},
        {R"([])", "preferences.json: must be an object."},
    };
    WendlorinTests::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { loadText(folder, c.text); }, ThrowsMessage<RecordingError>(StrEq(c.message)));
    }
    EXPECT_THAT([&] { loadText(folder, "{"); }, ThrowsMessage<RecordingError>(testing::StartsWith("preferences.json: Invalid JSON at byte 1")));
}

TEST(TutorialPreferences, PacingOfATakeUsesTheSpeedAndAlwaysCarriesTheHold) {
    TutorialPreferences preferences;
    preferences.typingWordsPerMinute = 60;
    const TutorialPacing pacing = preferences.recordingPacing(2);
    EXPECT_EQ(pacing, TutorialPacing(2, 60, 15, CursorMotionSettings::standard(), 0, std::nullopt, 250));
    EXPECT_THAT([&] { preferences.recordingPacing(3.5); },
                ThrowsMessage<RecordingError>(StrEq(
                    "Pacing speed must be 0.25–3, typing speed 20–180 WPM, and caret speed 2–25 steps/second.")));
}

TEST(TutorialPreferences, FileLocationFollowsTheDemoFolderAndTheDataHome) {
    using Environment = std::map<std::string, std::string>;
    EXPECT_EQ(TutorialPreferences::fileURL(Environment{{"WENDLORIN_DEMO_FOLDER", "/demo"}, {"HOME", "/home/a"}}),
              "/demo/Support/preferences.json");
    EXPECT_EQ(TutorialPreferences::fileURL(Environment{{"WENDLORIN_DEMO_FOLDER", "demo"}, {"HOME", "/home/a"}}),
              "/home/a/.local/share/wendlorin/preferences.json");
    EXPECT_EQ(TutorialPreferences::fileURL(Environment{{"WENDLORIN_DEMO_FOLDER", ""}, {"XDG_DATA_HOME", "/data"}}),
              "/data/wendlorin/preferences.json");
    EXPECT_EQ(TutorialPreferences::fileURL(Environment{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/a"}}),
              "/home/a/.local/share/wendlorin/preferences.json");

    CaptureTests::ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", "/tmp/demo-copy");
    EXPECT_EQ(TutorialPreferences::fileURL(), "/tmp/demo-copy/Support/preferences.json");
}

TEST(CDPEndpoint, AcceptsOnlyExplicitLoopbackHTTPWithAPort) {
    struct Case {
        std::string text;
        std::optional<std::string> canonical;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:9222", "http://127.0.0.1:9222"},
        {"http://localhost:9222/", "http://127.0.0.1:9222"},
        {"http://LOCALHOST:1", "http://127.0.0.1:1"},
        {"http://[::1]:65535", "http://[::1]:65535"},
        {"http://127.0.0.1:09222", "http://127.0.0.1:9222"},
        {"http://127.0.0.1", std::nullopt},
        {"http://127.0.0.1:", std::nullopt},
        {"http://127.0.0.1:0", std::nullopt},
        {"http://127.0.0.1:65536", std::nullopt},
        {"http://127.0.0.1:92a2", std::nullopt},
        {"https://127.0.0.1:9222", std::nullopt},
        {"ws://127.0.0.1:9222", std::nullopt},
        {"http://192.168.1.2:9222", std::nullopt},
        {"http://127.0.0.2:9222", std::nullopt},
        {"http://localhost.example.com:9222", std::nullopt},
        {"http://user@127.0.0.1:9222", std::nullopt},
        {"http://user:secret@127.0.0.1:9222", std::nullopt},
        {"http://127.0.0.1:9222/json", std::nullopt},
        {"http://127.0.0.1:9222//", std::nullopt},
        {"http://127.0.0.1:9222?x=1", std::nullopt},
        {"http://127.0.0.1:9222#top", std::nullopt},
        {"http://[::1]9222", std::nullopt},
        {" http://127.0.0.1:9222", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.canonical)
            EXPECT_EQ(CDPEndpoint(c.text).url(), *c.canonical);
        else
            EXPECT_THAT([&] { CDPEndpoint endpoint(c.text); },
                        ThrowsMessage<RecordingError>(StrEq("CDP requires an explicit loopback HTTP endpoint and port, "
                                                            "without credentials, path, query or fragment.")));
    }
}

TEST(BackgroundConfiguration, ReportsTheFirstBrokenRuleInOrder) {
    using P = BackgroundPolicy;
    using F = BackgroundFocusStrategy;
    using R = NativeFocusRecipe;
    using D = BackgroundDiagnostics;
    const auto virtualInput = TutorialInputMode::virtualInput;
    struct Case {
        BackgroundConfiguration configuration;
        TutorialInputMode input;
        CaptureMode capture;
        std::optional<std::string> message;
    };
    const std::vector<Case> cases = {
        {{P::legacy, F::none, R::targetActivation, D::off}, virtualInput, CaptureMode::window, std::nullopt},
        {{P::legacy, F::window, R::none, D::metadata}, virtualInput, CaptureMode::display, std::nullopt},
        {{P::strict, F::validated, R::targetActivation, D::off}, virtualInput, CaptureMode::window, std::nullopt},
        {{P::diagnostic, F::experimental, R::targetActivationAndKey, D::fixture}, virtualInput, CaptureMode::window,
         std::nullopt},
        {{P::strict, F::experimental, R::none, D::fixture}, TutorialInputMode::hybrid, CaptureMode::window,
         "Strict background requires virtual input and selected-window capture."},
        {{P::strict, F::validated, R::targetActivation, D::off}, virtualInput, CaptureMode::display,
         "Strict background requires virtual input and selected-window capture."},
        {{P::strict, F::experimental, R::none, D::fixture}, virtualInput, CaptureMode::window,
         "Experimental focus requires background_policy=diagnostic and host approval."},
        {{P::strict, F::window, R::none, D::fixture}, virtualInput, CaptureMode::window,
         "Strict background needs validated focus; focus_strategy=window is not validated evidence."},
        {{P::legacy, F::validated, R::none, D::fixture}, TutorialInputMode::foreground, CaptureMode::window,
         "Legacy delivery does not run new focus recipes. Select diagnostic or strict policy."},
        {{P::diagnostic, F::window, R::targetActivation, D::off}, TutorialInputMode::foreground, CaptureMode::window,
         "Focus preparation requires virtual input and an explicit native focus recipe."},
        {{P::strict, F::validated, R::none, D::fixture}, virtualInput, CaptureMode::window,
         "Focus preparation requires virtual input and an explicit native focus recipe."},
        {{P::strict, F::none, R::none, D::fixture}, virtualInput, CaptureMode::window,
         "Fixture diagnostics require diagnostic policy."},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        if (c.message)
            EXPECT_THAT([&] { c.configuration.validate(c.input, c.capture); },
                        ThrowsMessage<RecordingError>(StrEq(*c.message)));
        else
            EXPECT_NO_THROW(c.configuration.validate(c.input, c.capture));
    }
}

} // namespace
