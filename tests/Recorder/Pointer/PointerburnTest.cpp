// The pointerburn command, run as its own process on a take folder made in the test.
#include "PointerTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
                        testing::MatchesRegex("Could not read the attributes of .*cursor-track.json: No "
                                              "such file or directory\n"));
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

} // namespace
