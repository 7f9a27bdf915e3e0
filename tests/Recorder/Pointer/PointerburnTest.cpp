// The pointerburn command, run as its own process on a take folder made in the test.
#include "PointerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace RecordingCore;
using PointerTests::TemporaryFolder;

const std::string usage = "Usage: pointerburn --directory SESSION [--track EDITED.json] [--output new.mov] "
                          "[--codec hevc|h264] [--fps 30|60]\n";

PointerTests::Run pointerburn(std::vector<std::string> arguments, const std::filesystem::path& folder = ".") {
    arguments.insert(arguments.begin(), PointerTests::pointerburnProgram().string());
    return PointerTests::run(arguments, folder);
}

TEST(Pointerburn, RefusesArgumentsWithItsMessagesAndExitStatus1) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no arguments", {}, usage},
        {"no directory", {"--codec", "hevc"}, usage},
        {"an odd count", {"--directory", "take", "--output"}, "Arguments must be --name value pairs.\n"},
        {"a directory twice",
         {"--directory", "a", "--directory", "b"},
         "Unknown or duplicate renderer argument.\n"},
        {"a duplicate before the usage check",
         {"--fps", "30", "--fps", "60"},
         "Unknown or duplicate renderer argument.\n"},
        {"an unknown name", {"--directory", "a", "--size", "2"}, "Unknown or duplicate renderer argument.\n"},
        {"a value that looks like a name", {"--output", "--directory"}, usage},
        {"ProRes", {"--directory", "a", "--codec", "prores4444"}, "Invalid codec or FPS.\n"},
        {"HEVC in capitals", {"--directory", "a", "--codec", "HEVC"}, "Invalid codec or FPS.\n"},
        {"a frame rate with a point", {"--directory", "a", "--fps", "30.0"}, "Invalid codec or FPS.\n"},
        {"a frame rate with letters", {"--directory", "a", "--fps", "sixty"}, "Invalid codec or FPS.\n"},
        {"25 fps, refused by the renderer",
         {"--directory", "a", "--fps", "+25"},
         "Invalid renderer output name or FPS.\n"},
        {"an output in a folder",
         {"--directory", "a", "--output", "out/new.mov"},
         "Invalid renderer output name or FPS.\n"},
        {"an empty folder name", {"--directory", ""}, usage},
        {"an empty track name", {"--directory", "a", "--track", ""}, usage},
        {"a take without a track", {"--directory", "no-such-take"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PointerTests::Run result = pointerburn(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "");
        if (!c.message.empty())
            EXPECT_EQ(result.errors, c.message);
        else
            EXPECT_THAT(result.errors,
                        testing::MatchesRegex("Could not read .*cursor-track.json: No such file or directory\n"));
    }
}

CursorTrackFrame move(std::int64_t time, double x, double y) {
    CursorTrackFrame frame;
    frame.timeNanoseconds = time;
    frame.kind = "pointer.move";
    frame.point = CursorPoint{x, y};
    frame.scene = 0;
    return frame;
}

TEST(Pointerburn, RendersATakeWithItsDefaultsAndPrintsTheNewMoviesPath) {
    const TemporaryFolder parent;
    const auto take = parent.path() / "take-1";
    std::filesystem::create_directory(take);
    PointerTests::makeMaster(take / "tutorial.mov");
    const CursorTrackDocument track("tutorial.mov", 320, 240, 1000000000, 24,
                                    {move(0, 20, 20), move(900000000, 300, 200)});
    PointerTests::writeText(take / "cursor-track.json", track.encoded());
    ASSERT_FALSE(std::filesystem::exists(take / "manifest.json"));

    // A relative folder, given with a final slash, from the folder above it.
    const PointerTests::Run result = pointerburn({"--directory", "take-1/"}, parent.path());
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, (take / "tutorial-with-cursor.mov").string() + "\n");
    EXPECT_EQ(result.errors, "");
    const auto probe = PointerTests::probe(take / "tutorial-with-cursor.mov");
    const auto& stream = (*probe["streams"]->arrayValue())[0];
    EXPECT_EQ(*stream["codec_tag_string"]->stringValue(), "hvc1");
    EXPECT_EQ(*stream["nb_read_frames"]->stringValue(), "60");
    EXPECT_TRUE(std::filesystem::exists(take / "tutorial-with-cursor.mov.validation.json"));
    EXPECT_TRUE(std::filesystem::exists(take / "tutorial-with-cursor.mov.final-frame.png"));

    // An edited track, a name and a codec of the caller's choice.
    CursorTrackDocument edited = track;
    edited.events.push_back(move(950000000, 10, 10));
    PointerTests::writeText(parent.path() / "edited.json", edited.encoded());
    const PointerTests::Run second = pointerburn({"--fps", "30", "--codec", "h264", "--output", "edited.mov",
                                                  "--track", "edited.json", "--directory", take.string()},
                                                 parent.path());
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(second.output, (take / "edited.mov").string() + "\n");

    const PointerTests::Run again = pointerburn({"--directory", take.string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.output, "");
    EXPECT_EQ(again.errors, "Refusing to overwrite tutorial-with-cursor.mov. Choose a new output name.\n");
}

// A take folder beside others, with a master long enough that a render is still
// running when the test interrupts it.
struct Take {
    TemporaryFolder parent;
    std::filesystem::path folder = parent.path() / "take-1";

    explicit Take(double seconds = 1) {
        std::filesystem::create_directory(folder);
        PointerTests::MasterMovie master;
        master.seconds = seconds;
        PointerTests::makeMaster(folder / "tutorial.mov", master);
        const auto duration = static_cast<std::int64_t>(seconds * 1e9);
        const CursorTrackDocument track("tutorial.mov", 320, 240, duration, 24,
                                        {move(0, 20, 20), move(duration - 100000000, 300, 200)});
        PointerTests::writeText(folder / "cursor-track.json", track.encoded());
    }

    std::vector<std::string> names() const { return PointerTests::namesIn(folder); }

    bool holdsUnfinishedMovie() const {
        const auto all = names();
        return std::any_of(all.begin(), all.end(), [](const std::string& name) {
            return name.starts_with(".unfinished-") && name.ends_with(".mov");
        });
    }

    // Starts a render and returns once it is writing its movie.
    pid_t startWriting(const std::filesystem::path& errors) const {
        const pid_t child =
            PointerTests::start({PointerTests::pointerburnProgram().string(), "--directory", folder.string(),
                                 "--codec", "h264"},
                                ".", "/dev/null", errors);
        while (!holdsUnfinishedMovie()) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                throw std::runtime_error("the render ended before it was interrupted: " +
                                         PointerTests::readText(errors));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return child;
    }
};

TEST(Pointerburn, AnInterruptedRenderLeavesNoMovieAndNeverBlocksTheNextRun) {
    const Take take(12);
    const TemporaryFolder logs;
    const std::vector<std::string> untouched = {"cursor-track.json", "tutorial.mov"};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t child = take.startWriting(logs.path() / "errors");
        ASSERT_EQ(::kill(child, signal), 0);
        const int status = PointerTests::waitFor(child);
        // The command ends as the signal would have ended it, after removing its movie.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(PointerTests::readText(logs.path() / "errors"), "The operation was cancelled.\n");
        EXPECT_EQ(take.names(), untouched);
    }

    // Killed outright, it leaves its unfinished movie under a hidden name of its own, which
    // the next run neither mistakes for the output nor trips over, and removes.
    const pid_t killed = take.startWriting(logs.path() / "errors");
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    PointerTests::waitFor(killed);
    EXPECT_TRUE(take.holdsUnfinishedMovie());
    EXPECT_FALSE(std::filesystem::exists(take.folder / "tutorial-with-cursor.mov"));

    const PointerTests::Run next =
        PointerTests::run({PointerTests::pointerburnProgram().string(), "--directory", take.folder.string(),
                           "--fps", "30", "--codec", "h264"});
    EXPECT_EQ(next.status, 0) << next.errors;
    EXPECT_EQ(next.output, (take.folder / "tutorial-with-cursor.mov").string() + "\n");
    EXPECT_EQ(take.names(), (std::vector<std::string>{"cursor-track.json", "tutorial-with-cursor.mov",
                                                       "tutorial-with-cursor.mov.final-frame.png",
                                                       "tutorial-with-cursor.mov.validation.json",
                                                       "tutorial.mov"}));
    const auto probe = PointerTests::probe(take.folder / "tutorial-with-cursor.mov");
    EXPECT_EQ(*(*probe["streams"]->arrayValue())[0]["duration"]->stringValue(), "12.000000");
}

TEST(Pointerburn, SaysWhyItCouldNotStartOrPrintThePath) {
    const Take take;
    const std::string program = PointerTests::pointerburnProgram().string();

    // A folder it may not write into. The superuser may write anywhere, so as the
    // superuser the command runs as the unprivileged user "nobody".
    std::vector<std::string> arguments = {program, "--directory", take.folder.string()};
    if (::geteuid() == 0)
        arguments.insert(arguments.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ::chmod(take.parent.path().c_str(), 0755);
    ::chmod(take.folder.c_str(), 0555);
    for (const char* name : {"tutorial.mov", "cursor-track.json"})
        ::chmod((take.folder / name).c_str(), 0644);
    const PointerTests::Run readOnly = PointerTests::run(arguments);
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.output, "");
    EXPECT_EQ(readOnly.errors, "Cannot start cursor export: Permission denied.\n");
    ::chmod(take.folder.c_str(), 0755);

    // A good render whose path cannot be written out.
    const TemporaryFolder logs;
    const int status = PointerTests::waitFor(PointerTests::start(
        {program, "--directory", take.folder.string()}, ".", "/dev/full", logs.path() / "errors"));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(PointerTests::readText(logs.path() / "errors"),
              "The movie was written to " + (take.folder / "tutorial-with-cursor.mov").string() +
                  ", but its path could not be printed: No space left on device.\n");
    EXPECT_TRUE(std::filesystem::exists(take.folder / "tutorial-with-cursor.mov"));
}

} // namespace
