#include "Recorder/RecordingKit/BramelCapture.h"
#include "Recorder/RecordingCore/BramelProcesses.h"

#include <gtest/gtest.h>

#include <unistd.h>

using PlatformKit::RunningApplication;
using PlatformKit::SystemWindow;
using namespace RecordingKit;

namespace {

SystemWindow window(std::uint32_t number, std::optional<std::int32_t> pid) {
    SystemWindow w;
    w.number = number;
    w.processID = pid;
    return w;
}

std::vector<std::uint32_t> numbers(const std::vector<SystemWindow>& windows) {
    std::vector<std::uint32_t> result;
    for (const auto& w : windows)
        result.push_back(w.number);
    return result;
}

const std::string studio = std::string(RecordingCore::BramelProcesses::bundlePrefix) + ".studio";

TEST(BramelCaptureTest, AnOrdinaryAppKeepsTheProgramsWindowsButNotItsOwnSecondCopy) {
    const std::int32_t self = ::getpid();
    const std::vector running{
        RunningApplication{self, "Studio", studio, false},
        RunningApplication{1001, "Tool", "org.example.Tool", true},
        RunningApplication{1002, "Tool", "org.example.Tool", false},
    };
    const std::vector windows{window(1, self), window(2, 1001), window(3, 1002), window(4, std::nullopt),
                              window(5, 1002)};
    const std::vector filmed{running[1]};
    EXPECT_FALSE(BramelCapture::includesBramel(filmed));
    EXPECT_TRUE(BramelCapture::ownWindows(windows, running, filmed).empty());
    EXPECT_EQ(numbers(BramelCapture::excludedWindows(windows, running, filmed)), (std::vector<std::uint32_t>{3, 5}));
    EXPECT_EQ(BramelCapture::ownWindowIDs(windows, running), (std::unordered_set<std::uint32_t>{1}));

    // Filmed applications without an id exclude no other copy.
    const std::vector nameless{RunningApplication{1001, "Tool", "", true}};
    EXPECT_TRUE(BramelCapture::otherInstanceWindows(windows, running, nameless).empty());
}

TEST(BramelCaptureTest, FilmingAProductAppLeavesOutTheProgramsWindowsOnce) {
    const std::int32_t self = ::getpid();
    // A product app filmed as itself: this process (the program) shares its id, so its
    // windows are both own and another copy's, and are listed once, own first.
    const std::vector running{
        RunningApplication{self, "Studio", studio, false},
        RunningApplication{0, "Ghost", studio, false},
    };
    const std::vector filmed{RunningApplication{777777, "Studio", studio, true}};
    const std::vector windows{window(10, self), window(11, 777777), window(12, self)};
    EXPECT_TRUE(BramelCapture::includesBramel(filmed));
    EXPECT_EQ(numbers(BramelCapture::ownWindows(windows, running, filmed)), (std::vector<std::uint32_t>{10, 12}));
    EXPECT_EQ(numbers(BramelCapture::excludedWindows(windows, running, filmed)), (std::vector<std::uint32_t>{10, 12}));
    // A product app reporting process 0 is never one of the program's own.
    EXPECT_FALSE(BramelCapture::ownProcesses(running).count(0));
}

} // namespace
