// The tidy's record file and its undo phrases, without a desktop: begin and its refusal,
// left-over records of ended owners, the message of restoreLeftovers, the picture files
// and the display choice's JSON form.
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Pictures/PNG.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/DesktopTidy.h"
#include "Recorder/RecordingKit/ProcessStart.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace RecordingCore;
using namespace RecordingKit;
using namespace WendlorinTests;
namespace fs = std::filesystem;

namespace {

// A data folder of its own and no display: nothing here reaches a desktop.
struct TidyFolder {
    TemporaryFolder data;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().string()};
    ScopedEnvironment display{"DISPLAY", std::nullopt};
    ScopedEnvironment demo{"WENDLORIN_DEMO_FOLDER", std::nullopt};
    fs::path recordPath = data.path() / "wendlorin" / "desktop-take" / "tidy.json";
    RecorderExecutor executor;

    template <class T>
    T run(std::function<Task<T>()> body) {
        return executor.run({}, [&](TaskContext&) -> Task<T> { co_return co_await body(); });
    }
    void write(const DesktopTidyRecord& record) {
        fs::create_directories(recordPath.parent_path());
        PlatformKit::writeFileAtomically(recordPath, encodePretty(record.json()));
    }
    // What restoreLeftovers answers; "(nothing)" for no message.
    std::string leftovers() {
        return run<std::string>([]() -> Task<std::string> {
            co_return (co_await DesktopTidy::restoreLeftovers()).value_or("(nothing)");
        });
    }
    DesktopTidyRecord stored() const {
        return DesktopTidyRecord::fromJSON(parseRecordText(PlatformKit::readFile(recordPath), "t"), "t");
    }
};

double secondsSince1970(pid_t pid) { return ProcessStart::seconds(ProcessStart::date(pid).value()).value(); }

// A process that has ended and been reaped: its id names nothing now.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

TEST(DesktopTidyRecordFile, BeginWritesAnOwnedRecordAndRefusesASecondTidy) {
    TidyFolder folder;
    const auto tidy = folder.run<std::shared_ptr<DesktopTidy>>([] { return DesktopTidy::begin(7); });
    EXPECT_EQ(DesktopTidy::active(), tidy);
    const auto record = folder.stored();
    EXPECT_EQ(record.owner.processID, ::getpid());
    EXPECT_NEAR(record.owner.started, secondsSince1970(::getpid()), 0.01);
    EXPECT_EQ(record.displayID, 7u);
    EXPECT_FALSE(record.wallpaper);
    EXPECT_TRUE(record.hiddenApps.empty() && record.windowFrames.empty() && !record.displayMode);
    EXPECT_FALSE(tidy->showDock());

    // The owner of the record on disk is alive: this very process.
    EXPECT_EQ(recordingErrorOf([&] { folder.run<std::shared_ptr<DesktopTidy>>([] { return DesktopTidy::begin(7); }); }),
              RecordingError::busy().message());
    EXPECT_EQ(folder.leftovers(), "(nothing)");
    EXPECT_TRUE(fs::exists(folder.recordPath));

    // An undo of a tidy that changed nothing: two empty lists, the record gone; again at once.
    EXPECT_EQ(folder.run<DesktopTidy::Undone>([&] { return tidy->undo(); }), DesktopTidy::Undone{});
    EXPECT_FALSE(fs::exists(folder.recordPath));
    EXPECT_EQ(DesktopTidy::active(), nullptr);
    PlatformKit::RunningApplication late{4321, "Late", "org.example.Late", false};
    tidy->noteHidden(late);
    EXPECT_TRUE(tidy->record().hiddenApps.empty());
    EXPECT_EQ(folder.run<DesktopTidy::Undone>([&] { return tidy->undo(); }), DesktopTidy::Undone{});
}

TEST(DesktopTidyRecordFile, LeftoversOfEndedOwnersArePutBackWithOneSentence) {
    const pid_t ended = endedProcess();
    const double now = secondsSince1970(::getpid());
    struct Case {
        std::string name;
        DesktopTidyRecord record;
        std::optional<std::string> message;
    };
    auto framesOnly = DesktopTidyRecord::make({ended, now}, 7);
    framesOnly.windowFrames = {{ended, now, 11, {0, 0, 100, 100}}, {ended, now, 12, {10, 10, 100, 100}}};
    // This process's id, but a start more than a second before this process began.
    auto reused = DesktopTidyRecord::make({::getpid(), now - 5}, 7);
    reused.hiddenApps = {{ended, now, std::nullopt, "Gone"}};
    const std::vector<Case> cases = {
        {"nothing changed", DesktopTidyRecord::make({ended, now}, 7), std::nullopt},
        {"frames that cannot come back", framesOnly,
         "Put back after an earlier desktop take: nothing; not possible: 2 window frame(s) the app kept elsewhere."},
        // An app that has quit is left out silently.
        {"a reused owner id and an app that quit", reused, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TidyFolder folder;
        folder.write(c.record);
        EXPECT_EQ(folder.leftovers(), c.message.value_or("(nothing)"));
        EXPECT_FALSE(fs::exists(folder.recordPath));
    }
}

TEST(DesktopTidyRecordFile, BeginReplacesLeftoversAndUnreadableRecords) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not JSON", "{"},
        {"a record of another shape", R"({"version":1,"owner":{"processID":"x"}})"},
        {"a left-over record", encodePretty(DesktopTidyRecord::make({endedProcess(), 1000}, 3).json())},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        TidyFolder folder;
        fs::create_directories(folder.recordPath.parent_path());
        PlatformKit::writeFileAtomically(folder.recordPath, text);
        const auto tidy = folder.run<std::shared_ptr<DesktopTidy>>([] { return DesktopTidy::begin(9); });
        EXPECT_EQ(folder.stored().owner.processID, ::getpid());
        EXPECT_EQ(folder.stored().displayID, 9u);
        folder.run<DesktopTidy::Undone>([&] { return tidy->undo(); });
    }

    // An unreadable record is left for the person by restoreLeftovers: broken, nested
    // deeper than any record, larger than any record, or no file at all.
    for (const std::string& text : {std::string("{"), std::string(1000000, '['), "[" + std::string(5000000, ' ') + "]"}) {
        TidyFolder folder;
        fs::create_directories(folder.recordPath.parent_path());
        PlatformKit::writeFileAtomically(folder.recordPath, text);
        EXPECT_EQ(folder.leftovers(), "(nothing)");
        EXPECT_EQ(PlatformKit::readFile(folder.recordPath), text);
    }
    TidyFolder folder;
    fs::create_directories(folder.recordPath.parent_path());
    ASSERT_EQ(::mkfifo(folder.recordPath.c_str(), 0600), 0);
    EXPECT_EQ(folder.leftovers(), "(nothing)");
    const auto tidy = folder.run<std::shared_ptr<DesktopTidy>>([] { return DesktopTidy::begin(9); });
    EXPECT_EQ(folder.stored().displayID, 9u);
    folder.run<DesktopTidy::Undone>([&] { return tidy->undo(); });
}

TEST(DesktopTidyRecordFile, NotedAppsAreRecordedOnceAndSaved) {
    TidyFolder folder;
    const auto tidy = folder.run<std::shared_ptr<DesktopTidy>>([] { return DesktopTidy::begin(7); });
    const PlatformKit::RunningApplication unnamed{::getppid(), "", "", false};
    tidy->noteHidden(unnamed);
    tidy->noteHidden(unnamed);
    tidy->noteHidden({0, "Nobody", "", false});
    const auto record = folder.stored();
    ASSERT_EQ(record.hiddenApps.size(), 1u);
    EXPECT_EQ(record.hiddenApps[0].name, "an app");
    EXPECT_EQ(record.hiddenApps[0].bundleID, std::nullopt);
    EXPECT_NEAR(record.hiddenApps[0].started, secondsSince1970(::getppid()), 0.01);
    folder.run<DesktopTidy::Undone>([&] { return tidy->undo(); });
}

TEST(DesktopTidyPictures, ColoursAreNamedByValueAndSizeAndImagesAreCopied) {
    TemporaryFolder folder;
    const auto orange = DesktopTidy::picture(ScreenBackground("#FF8000"), 1440, 900, 2, folder.path());
    EXPECT_EQ(orange.filename(), "colour-FF8000-2880x1800.png");
    const auto picture = PlatformKit::decodePNG(PlatformKit::readFile(orange));
    EXPECT_EQ(picture.width, 2880);
    EXPECT_EQ(picture.height, 1800);
    EXPECT_EQ(picture.row(900)[0], 0x00);
    EXPECT_EQ(picture.row(900)[1], 0x80);
    EXPECT_EQ(picture.row(900)[2], 0xFF);

    ScreenBackground half("#000000");
    half.value = ScreenBackground::Color{1, 0.5, 0};
    // 0.5 × 255 = 127.5 rounds away from zero.
    EXPECT_EQ(DesktopTidy::picture(half, 1, 0.5, 1, folder.path()).filename(), "colour-FF8000-1x1.png");
    const auto before = fs::last_write_time(orange);
    EXPECT_EQ(DesktopTidy::picture(ScreenBackground("#FF8000"), 1440, 900, 2, folder.path()), orange);
    EXPECT_EQ(fs::last_write_time(orange), before);

    // An image without extension is copied as PNG; each change gives a new name and
    // removes the earlier copy.
    const auto source = folder / "backdrop";
    PlatformKit::PixelPicture small(4, 4);
    PlatformKit::writeFileAtomically(source, PlatformKit::encodePNG(small));
    const auto first = DesktopTidy::picture(ScreenBackground(source.string()), 100, 100, 1, folder.path());
    const auto second = DesktopTidy::picture(ScreenBackground(source.string()), 100, 100, 1, folder.path());
    EXPECT_NE(first, second);
    EXPECT_EQ(second.extension(), ".png");
    EXPECT_EQ(second.filename().string().size(), std::string("picture-12345678.png").size());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(PlatformKit::readFile(second), PlatformKit::readFile(source));

    // A file that is no picture is refused by the backdrop check.
    PlatformKit::writeFileAtomically(folder / "notes.txt", "words");
    EXPECT_EQ(recordingErrorOf([&] { DesktopTidy::picture(ScreenBackground((folder / "notes.txt").string()), 10, 10, 1, folder.path()); })
                  .rfind("The background image cannot be read", 0),
              0u);
}

TEST(DesktopTidyDisplays, ADisplayChoiceHasItsEightKeysAndNeedsThem) {
    const RecordingDisplayChoice choice{42, 0, 0, 1920, 1080, 1, true, {{1920, 1080, true}, {1280, 720, false}}};
    const auto json = choice.json();
    auto keys = json.objectValue()->keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"displayID", "height", "main", "pixelsPerPoint", "sharpModes", "width",
                                              "x", "y"}));
    EXPECT_EQ(RecordingDisplayChoice::fromJSON(json, "d"), choice);
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        auto missing = *json.objectValue();
        missing.remove(key);
        EXPECT_THROW(RecordingDisplayChoice::fromJSON(JSONValue(missing), "d"), RecordingError);
    }
    auto modeless = *json.objectValue();
    modeless.set("sharpModes", JSONValue(JSONValue::Array{JSONValue(JSONObject{{"width", JSONValue(1)}, {"height", JSONValue(2)}})}));
    EXPECT_THROW(RecordingDisplayChoice::fromJSON(JSONValue(modeless), "d"), RecordingError);

    // Without a desktop there is nothing to list and no mode to read.
    const ScopedEnvironment display("DISPLAY", std::string(":9999"));
    EXPECT_TRUE(DisplayModes::displays().empty());
    EXPECT_EQ(DisplayModes::current(42), std::nullopt);
}
