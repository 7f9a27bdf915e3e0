#include "tests/Support/ScopedEnvironment.h"
#include "DodedaZid/Model/FrameRatePreference.h"
#include "DodedaZid/Model/MusicPreferences.h"
#include "DodedaZid/Model/RecordingPicturePreference.h"
#include "DodedaZid/Model/TeamVideoSize.h"
#include "DodedaZid/Model/VideoSize.h"
#include "PlatformKit/Defaults/Defaults.h"
#include "PlatformKit/Files/FileIO.h"

#include "ModelTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace DodedaZid {
namespace {

using ModelTests::failure;
using ModelTests::parse;
using PlatformKit::Defaults;

using ScopedEnvironment = WendlorinTests::ScopedEnvironment;

// Every test gets its own configuration folder and the application's store.
class Settings : public testing::Test {
protected:
    WendlorinTests::TemporaryFolder config;
    ScopedEnvironment xdg{"XDG_CONFIG_HOME", config.path().string()};
    ScopedEnvironment suite{"WENDLORIN_SETTINGS_SUITE", std::nullopt};

    Defaults store(const std::string& name = "com.orvistrand.wendlorin") { return *Defaults::named(name); }
};

TEST_F(Settings, StoreIsOneJSONDocumentPerSuiteReadAfreshEachTime) {
    Defaults app = Defaults::application();
    EXPECT_EQ(app.suite(), "com.orvistrand.wendlorin");
    EXPECT_EQ(app.file(), config.path() / "wendlorin/defaults/com.orvistrand.wendlorin.json");
    EXPECT_EQ(app.value("frameRate"), std::nullopt);

    app.set("frameRate", JSONValue("30"));
    app.set("musicLoop", JSONValue(true));
    EXPECT_EQ(PlatformKit::readFile(app.file()), "{\n  \"frameRate\": \"30\",\n  \"musicLoop\": true\n}\n");
    // Another writer (another process) changes the file; the next read sees it.
    PlatformKit::writeFileAtomically(app.file(), R"({"frameRate": "25"})");
    EXPECT_EQ(app.value("frameRate"), JSONValue("25"));
    app.remove("frameRate");
    EXPECT_EQ(PlatformKit::readFile(app.file()), "{}\n");

    // A file that is not a JSON object reads as an empty store.
    PlatformKit::writeFileAtomically(app.file(), "not json");
    EXPECT_TRUE(app.values().isEmpty());
}

TEST_F(Settings, ConcurrentWritersOfDifferentKeysKeepEachOthersChanges) {
    std::vector<pid_t> children;
    for (int child = 0; child < 4; ++child) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Defaults app = *Defaults::named("com.orvistrand.wendlorin");
            for (int i = 0; i < 10; ++i)
                app.set("key" + std::to_string(child) + "-" + std::to_string(i), JSONValue(i));
            std::_Exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(store().values().count(), 40u);
}

TEST_F(Settings, SuiteNamedByTheEnvironment) {
    {
        ScopedEnvironment named("WENDLORIN_SETTINGS_SUITE", "test-suite");
        EXPECT_EQ(Defaults::application().suite(), "test-suite");
        EXPECT_EQ(MusicPreferences::appDefaults(MusicPreferences::appIdentifier).suite(), "test-suite");
        Defaults app = Defaults::application();
        FrameRatePreference::write("24", app);
        EXPECT_EQ(FrameRatePreference::app(), "24");
    }
    EXPECT_EQ(FrameRatePreference::app(), "60");
    for (const char* refused : {"", "/", "../elsewhere", "..", ".hidden", "a/b", "/etc/passwd"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(Defaults::named(refused).has_value());
        ScopedEnvironment named("WENDLORIN_SETTINGS_SUITE", refused);
        EXPECT_EQ(Defaults::application().suite(), "com.orvistrand.wendlorin");
    }
    EXPECT_FALSE(Defaults::named(std::string(300, 'a')).has_value());
    EXPECT_EQ(Defaults::named("a..b")->suite(), "a..b");
}

TEST_F(Settings, EmptyStoreReadsAsTheDefaults) {
    Defaults app = store();
    EXPECT_EQ(MusicPreferences::fromDefaults(app), MusicPreferences::standard);
    EXPECT_EQ(MusicPreferences::app(), (MusicPreferences{16, true, false, 10}));
    EXPECT_EQ(FrameRatePreference::read(app), "60");
    EXPECT_EQ(VideoSizePreference::read(app), OutputSize::fullHD);
    EXPECT_EQ(VideoSizePreference::app(), (OutputSize{1920, 1080}));
}

TEST_F(Settings, MusicLevelsAreRoundedAndClamped) {
    struct Case {
        std::string key;
        JSONValue stored;
        double belowVoiceDb;
        double raiseDb;
    };
    const std::vector<Case> cases = {
        {"musicBelowVoiceDb", JSONValue(30.6), 30, 10}, {"musicBelowVoiceDb", JSONValue(7.4), 8, 10},
        {"musicBelowVoiceDb", JSONValue(16.5), 17, 10}, {"musicBelowVoiceDb", JSONValue("20"), 16, 10},
        {"musicBaseDb", JSONValue(-20), 18, 10},         {"musicBaseDb", JSONValue("-20"), 16, 10},
        {"musicRaiseDb", JSONValue(1), 16, 3},           {"musicRaiseDb", JSONValue(25), 16, 20},
        {"musicRaiseDb", JSONValue(12.5), 16, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + c.stored.description());
        std::filesystem::remove(store().file());
        store().set(c.key, c.stored);
        const MusicPreferences preferences = MusicPreferences::fromDefaults(store());
        EXPECT_EQ(preferences.belowVoiceDb, c.belowVoiceDb);
        EXPECT_EQ(preferences.raiseDb, c.raiseDb);
    }
    // The current key wins over the earlier one.
    store().set("musicBelowVoiceDb", JSONValue(12));
    store().set("musicBaseDb", JSONValue(-30));
    EXPECT_EQ(MusicPreferences::fromDefaults(store()).belowVoiceDb, 12);
}

TEST_F(Settings, MusicSwitchesAndWriting) {
    Defaults app = store();
    app.set("musicDynamicVolume", JSONValue(false));
    app.set("musicLoop", JSONValue(2));
    MusicPreferences preferences = MusicPreferences::fromDefaults(app);
    EXPECT_FALSE(preferences.dynamic);
    EXPECT_TRUE(preferences.loop);
    EXPECT_EQ(preferences.duckDb(), 0);
    app.set("musicLoop", JSONValue("yes"));
    EXPECT_FALSE(MusicPreferences::fromDefaults(app).loop);

    app.set("musicBaseDb", JSONValue(-20));
    const MusicPreferences chosen{21.5, true, true, 4};
    chosen.write(app);
    EXPECT_FALSE(app.values().has("musicBaseDb"));
    EXPECT_EQ(app.value("musicBelowVoiceDb"), JSONValue(21.5));
    EXPECT_EQ(app.value("musicDynamicVolume"), JSONValue(true));
    EXPECT_EQ(MusicPreferences::fromDefaults(app), (MusicPreferences{22, true, true, 4}));
}

TEST(MusicPreferences, FieldsAndLevels) {
    EXPECT_EQ(JSONWriter::stringify(JSONValue((MusicPreferences{16, false, false, 10}).musicFields())),
              R"({"belowVoiceDb":16,"duckDb":0})");
    EXPECT_EQ(JSONWriter::stringify(JSONValue((MusicPreferences{16, true, true, 10}).musicFields())),
              R"({"belowVoiceDb":16,"duckDb":-10,"loop":true})");

    const MusicPreferences preferences{16, true, false, 12};
    EXPECT_EQ(preferences.applying(std::nullopt), preferences);
    EXPECT_EQ(preferences.applying(MusicLevel{20, 0}), (MusicPreferences{20, false, false, 12}));
    EXPECT_EQ(preferences.applying(MusicLevel{9, 5}), (MusicPreferences{9, true, false, 5}));
    for (const MusicPreferences& own : {preferences, MusicPreferences{10, false, true, 7}})
        EXPECT_EQ(own.applying(MusicLevel::from(own)), own);

    EXPECT_EQ(MusicLevel::fromJSON(parse(R"({"belowVoiceDb": 12, "raiseDb": 0})"), "$"), (MusicLevel{12, 0}));
    EXPECT_EQ(failure([] { MusicLevel::fromJSON(parse("[]"), "$.audio.musicLevel"); }),
              "$.audio.musicLevel: must be an object.");
    EXPECT_EQ(failure([] { MusicLevel::fromJSON(parse(R"({"raiseDb": 0})"), "$"); }),
              "$.belowVoiceDb: must be a finite number.");
}

TEST_F(Settings, FrameRateChoices) {
    Defaults app = store();
    app.set("frameRate", JSONValue("24000/1001"));
    EXPECT_EQ(FrameRatePreference::read(app), "60");
    FrameRatePreference::write("48", app);
    EXPECT_EQ(app.value("frameRate"), JSONValue("24000/1001"));
    FrameRatePreference::write("25", app);
    EXPECT_EQ(FrameRatePreference::read(app), "25");
    app.set("frameRate", JSONValue(30));
    EXPECT_EQ(FrameRatePreference::read(app), "60");
}

TEST(FrameRatePreference, RateTextAndAgentMessage) {
    const JSONValue values[] = {JSONValue(29.97), JSONValue(30), JSONValue(true), JSONValue("30000/1001"),
                                JSONValue(-0.0)};
    EXPECT_EQ(FrameRatePreference::rate(&values[0]), "29.97");
    EXPECT_EQ(FrameRatePreference::rate(&values[1]), "30");
    EXPECT_EQ(FrameRatePreference::rate(&values[2]), std::nullopt);
    EXPECT_EQ(FrameRatePreference::rate(&values[3]), "30000/1001");
    EXPECT_EQ(FrameRatePreference::rate(&values[4]), "0");
    EXPECT_EQ(FrameRatePreference::rate(nullptr), std::nullopt);

    EXPECT_EQ(FrameRatePreference::agentsFollowSettings("30", "60"),
              "The frame rate is the person's choice in Settings > Recording > Frame rate, 60 frames a second now "
              "(decision 0191). Do not set 30; leave output.fps as Settings gives it. When the person wants another "
              "rate for this tutorial, they choose it in Settings first; then set output.fps to Settings' rate.");
    EXPECT_EQ(FrameRatePreference::agentsFollowSettings(std::nullopt, "25"),
              "The frame rate is the person's choice in Settings > Recording > Frame rate, 25 frames a second now "
              "(decision 0191). leave output.fps as Settings gives it. When the person wants another "
              "rate for this tutorial, they choose it in Settings first; then set output.fps to Settings' rate.");
}

TEST(OutputSize, ProblemsAndText) {
    const std::vector<std::pair<OutputSize, std::optional<std::string>>> cases = {
        {{318, 8000}, "The video size must be at least 320 pixels on each side."},
        {{7682, 4320}, "The video size can be at most 7680 × 4320 pixels."},
        {{4320, 7680}, "The video size can be at most 7680 × 4320 pixels."},
        {{1921, 1080}, "The video's width and height must be even numbers of pixels."},
        {{320, 320}, std::nullopt},
        {{7680, 4320}, std::nullopt},
    };
    for (const auto& [size, problem] : cases) {
        SCOPED_TRACE(size.text());
        EXPECT_EQ(size.problem(), problem);
    }
    const std::vector<std::pair<std::string, std::optional<OutputSize>>> texts = {
        {"1920x1080", OutputSize{1920, 1080}}, {"1920X1080", OutputSize{1920, 1080}},
        {"1920 x 1080", std::nullopt},         {"1920x1080x720", std::nullopt},
        {"x2560x1440x", OutputSize{2560, 1440}}, {"+1920x-2", OutputSize{1920, -2}},
        {"1920xabcx1080", OutputSize{1920, 1080}}, {"99999999999999999999x2", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, size] : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(OutputSize::fromText(text), size);
    }
    EXPECT_EQ(OutputSize::offered.front(), OutputSize::fullHD);
    EXPECT_EQ(JSONWriter::stringify(OutputSize{1920, 1080}.json()), R"({"width":1920,"height":1080})");
}

TEST_F(Settings, VideoSizePreferenceFallsBackOnARefusedSize) {
    Defaults app = store();
    for (const auto& [text, size] : std::vector<std::pair<std::string, OutputSize>>{
             {"1921x1080", {1920, 1080}}, {"x2560x1440x", {2560, 1440}}, {"big", {1920, 1080}}}) {
        SCOPED_TRACE(text);
        app.set("videoSize", JSONValue(text));
        EXPECT_EQ(VideoSizePreference::read(app), size);
    }
    VideoSizePreference::write(OutputSize{3, 5}, app);
    EXPECT_EQ(app.value("videoSize"), JSONValue("3x5"));
}

TEST(TeamVideoSize, FirstSettingsFileUpTheTreeDecides) {
    WendlorinTests::TemporaryFolder root;
    const auto home = root.path() / "Users/person";
    const auto team = home / "Work/team";
    std::filesystem::create_directories(team / ".bramel-team");
    std::filesystem::create_directories(team / "lessons");
    ScopedEnvironment homeVariable("HOME", home.string());
    auto write = [](const std::filesystem::path& folder, const std::string& text) {
        std::filesystem::create_directories(folder / ".bramel-team");
        PlatformKit::writeFileAtomically(folder / ".bramel-team/settings.json", text);
    };
    write(team, R"({"format": "bramel-team-settings", "version": 1, "changedBy": "x",
                    "picture": {"video": {"width": 2560, "height": 1440}}})");
    EXPECT_EQ(TeamVideoSize::forNewProject(team / "lessons/new-tutorial"), (OutputSize{2560, 1440}));
    EXPECT_EQ(TeamVideoSize::forNewProject(team / "lessons/x/../new-tutorial/"), (OutputSize{2560, 1440}));

    // The nearest file decides, even when it gives nothing.
    write(team / "lessons", R"({"format": "bramel-team-settings", "version": 2,
                                "picture": {"video": {"width": 1280, "height": 720}}})");
    EXPECT_EQ(TeamVideoSize::forNewProject(team / "lessons/new-tutorial"), std::nullopt);

    // The folders at and above the home folder's parent are never looked at.
    write(root.path() / "Users", R"({"format": "bramel-team-settings", "version": 1,
                                     "picture": {"video": {"width": 1280, "height": 720}}})");
    EXPECT_EQ(TeamVideoSize::forNewProject(home / "new-tutorial"), std::nullopt);
    EXPECT_EQ(TeamVideoSize::forNewProject(home / "Other/new-tutorial"), std::nullopt);
}

TEST(TeamVideoSize, ReadsOnlyAUsableSize) {
    WendlorinTests::TemporaryFolder folder;
    const auto file = folder / "settings.json";
    const std::vector<std::pair<std::string, std::optional<OutputSize>>> cases = {
        {R"({"format": "bramel-team-settings", "version": 1, "picture": {"video": {"width": 1920, "height": 1080}}})",
         OutputSize{1920, 1080}},
        {R"({"format": "bramel-team-settings", "version": 1.0, "picture": {"video": {"width": 1920, "height": 1080}}})",
         OutputSize{1920, 1080}},
        {R"({"format": "other", "version": 1, "picture": {"video": {"width": 1920, "height": 1080}}})", std::nullopt},
        {R"({"format": "bramel-team-settings", "version": "1", "picture": {"video": {"width": 1920, "height": 1080}}})",
         std::nullopt},
        {R"({"format": "bramel-team-settings", "version": 1, "picture": {}})", std::nullopt},
        {R"({"format": "bramel-team-settings", "version": 1, "picture": {"video": {"width": 1920.5, "height": 1080}}})",
         std::nullopt},
        {R"({"format": "bramel-team-settings", "version": 1, "picture": {"video": {"width": 1921, "height": 1080}}})",
         std::nullopt},
        {"{not json", std::nullopt},
        {"[]", std::nullopt},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        PlatformKit::writeFileAtomically(file, text);
        EXPECT_EQ(TeamVideoSize::read(file), size);
    }
    EXPECT_EQ(TeamVideoSize::read(folder / "missing.json"), std::nullopt);
}

TEST(RecordingPicturePreference, ReadsThreeKeysWithDefaults) {
    WendlorinTests::TemporaryFolder folder;
    const auto file = folder / "preferences.json";
    EXPECT_EQ(RecordingPicturePreference::read(file), (RecordingPicturePreference{"window", 1440, 810}));
    EXPECT_EQ(RecordingPicturePreference::read(std::nullopt).pixels(), "2880 × 1620 pixels");
    const std::vector<std::pair<std::string, RecordingPicturePreference>> cases = {
        {R"({"captureArea": "content", "captureWidth": 1280, "captureHeight": 720, "other": 1})",
         {"content", 1280, 720}},
        {R"({"captureArea": "Content"})", {"window", 1440, 810}},
        {R"({"captureWidth": "1600"})", {"window", 1440, 810}},
        {R"({"captureHeight": 900})", {"window", 1440, 900}},
        {R"({"captureWidth": 1440.9, "captureHeight": -3.7})", {"window", 1440, -3}},
        {R"({"captureWidth": 1e300})", {"window", 1440, 810}},
        {R"(["content"])", {"window", 1440, 810}},
        {R"({"captureArea": "content",)", {"window", 1440, 810}},
    };
    for (const auto& [text, preference] : cases) {
        SCOPED_TRACE(text);
        PlatformKit::writeFileAtomically(file, text);
        EXPECT_EQ(RecordingPicturePreference::read(file), preference);
    }
    EXPECT_EQ((RecordingPicturePreference{"content", 1280, 720}).pixels(), "2560 × 1440 pixels");
}

TEST(RecordingPicturePreference, FindsThePreferencesFile) {
    {
        ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", "/tmp/demo");
        EXPECT_EQ(RecordingPicturePreference::defaultURL(), std::filesystem::path("/tmp/demo/Support/preferences.json"));
    }
    ScopedEnvironment demo("WENDLORIN_DEMO_FOLDER", "demo");
    ScopedEnvironment data("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(RecordingPicturePreference::defaultURL(), std::filesystem::path("/data/home/wendlorin/preferences.json"));
    ScopedEnvironment relative("XDG_DATA_HOME", "relative");
    ScopedEnvironment home("HOME", "/home/person");
    EXPECT_EQ(RecordingPicturePreference::defaultURL(),
              std::filesystem::path("/home/person/.local/share/wendlorin/preferences.json"));
}

} // namespace
} // namespace DodedaZid
