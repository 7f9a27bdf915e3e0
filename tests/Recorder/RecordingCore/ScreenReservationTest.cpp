#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingCore/ScreenReservation.h"

#include "ChildProcess.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "tests/Support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

using namespace RecordingCore;
using RecordingCoreTests::ChildProcess;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using Claim = ScreenReservation::Claim;
using Holder = ScreenReservation::Holder;

namespace {

// Time that moves only when the waiting command sleeps.
struct FakeTime {
    Clock::time_point now = Clock::time_point(std::chrono::seconds(1'800'000'000));
    std::vector<double> sleeps;
    std::vector<std::string> said;

    ScreenReservation reserve(const Claim& claim, const fs::path& directory, double waitSeconds, double saySeconds = 3600) {
        return ScreenReservation::reserve(
            claim, directory, waitSeconds, 5, saySeconds, [this] { return now; },
            [this](double seconds) {
                sleeps.push_back(seconds);
                now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            },
            [this](const std::string& text) { said.push_back(text); });
    }
    ScreenReservation::Busy busy(const Claim& claim, const fs::path& directory, double waitSeconds,
                                 double saySeconds = 3600) {
        try {
            reserve(claim, directory, waitSeconds, saySeconds);
        } catch (const ScreenReservation::Busy& busy) {
            return busy;
        }
        ADD_FAILURE() << "expected Busy";
        return ScreenReservation::Busy(std::nullopt, 0, 0, "");
    }
};

ScreenReservation reserveNow(const Claim& claim, const fs::path& directory) {
    return ScreenReservation::reserve(
        claim, directory, 600, 0.05, 3600, [] { return Clock::now(); },
        [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
        [](const std::string&) {});
}

const Claim recordingIntro{"s-A", "Demo", "Intro", "recording"};

std::vector<std::string> queueFiles(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory / "screen-queue"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Waits until a command's ticket is in the line (the order of arrival the test needs).
void waitForTicket(const fs::path& directory, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "%010d.json", number);
    while (!fs::exists(directory / "screen-queue" / name))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// A command in another process that waits for the screen, reports what it is told, and
// notes its turn in the file "order".
std::unique_ptr<ChildProcess> command(const fs::path& directory, const std::string& name) {
    return std::make_unique<ChildProcess>([directory, name](int report) {
        auto reservation = ScreenReservation::reserve(
            Claim{std::nullopt, std::nullopt, std::nullopt, name}, directory, 600, 0.02, 3600, [] { return Clock::now(); },
            [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); },
            [report](const std::string& text) { ChildProcess::report(report, text); });
        const int order = ::open((directory / "order").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const std::string line = name + "\n";
        [[maybe_unused]] const ssize_t n = ::write(order, line.data(), line.size());
        ::close(order);
        reservation.release();
        return 0;
    });
}

} // namespace

TEST(ScreenReservation, FreeScreenIsTakenAtOnceInSilence) {
    TemporaryFolder folder;
    FakeTime time;
    auto reservation = time.reserve(Claim{std::nullopt, std::nullopt, std::nullopt, "filming a/b"}, folder / "d", 60);
    EXPECT_TRUE(time.said.empty());
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_TRUE(queueFiles(folder / "d").empty());
    EXPECT_EQ(PlatformKit::readFile(folder / "d" / "screen.lock"),
              R"({"doing":"filming a/b","process":")" + PlatformKit::currentProcessName() + R"(","processID":)" +
                  std::to_string(::getpid()) + R"(,"since":1800000000})");
    reservation.update("Scene 2");
    EXPECT_EQ(ScreenReservation::holder(folder / "d")->scene, "Scene 2");
    reservation.release();
    EXPECT_EQ(PlatformKit::readFile(folder / "d" / "screen.lock"), "");
    reservation.release();
    reservation.update("Scene 3");
    EXPECT_EQ(PlatformKit::readFile(folder / "d" / "screen.lock"), "");
    EXPECT_EQ(ScreenReservation::holder(folder / "d"), std::nullopt);
}

TEST(ScreenReservation, WaitersAreToldWhoHoldsTheScreenAndTheirPlace) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    FakeTime time;
    const auto held = time.reserve(recordingIntro, d, 60);

    const Claim other{"s-B", std::nullopt, std::nullopt, "typing"};
    const auto first = time.busy(other, d, 1);
    EXPECT_EQ(time.said, std::vector<std::string>{"waiting for the screen: session s-A is recording \"Intro\" of \"Demo\" "
                                                  "(0 s so far); you are next in line"});
    EXPECT_EQ(time.sleeps, std::vector<double>{1});
    EXPECT_EQ(first.place, 1);
    EXPECT_EQ(first.holder->session, "s-A");
    EXPECT_EQ(first.message, "The screen was still reserved after 1 s of waiting: session s-A has been recording \"Intro\" "
                             "of \"Demo\" for 1 s.");
    EXPECT_TRUE(queueFiles(d).empty());

    // B stays in line; C joins behind it with the next number.
    ScreenReservation::Waiter waiting(other, d, time.now);
    EXPECT_EQ(waiting.number(), 1);
    EXPECT_FALSE(waiting.tryTake(time.now));
    time.said.clear();
    const auto second = time.busy(Claim{std::nullopt, std::nullopt, std::nullopt, "clicking"}, d, 1);
    EXPECT_EQ(second.place, 2);
    ASSERT_EQ(time.said.size(), 1u);
    EXPECT_TRUE(time.said[0].ends_with("; you are 2nd in line")) << time.said[0];
    EXPECT_EQ(queueFiles(d), std::vector<std::string>{"0000000001.json"});

    time.said.clear();
    time.sleeps.clear();
    const auto now = time.busy(recordingIntro, d, 0);
    EXPECT_TRUE(time.said.empty());
    EXPECT_TRUE(time.sleeps.empty());
    EXPECT_EQ(now.message, "The screen is reserved: session s-A, which this command uses too, has been recording "
                           "\"Intro\" of \"Demo\" for 2 s.");
}

TEST(ScreenReservation, AScreenHeldWithoutALiveRecordIsAnotherProcesss) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    fs::create_directories(d);
    const int screen = ::open((d / "screen.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(screen, LOCK_EX | LOCK_NB), 0);
    FakeTime time;
    const auto busy = time.busy(Claim{std::nullopt, std::nullopt, std::nullopt, "x"}, d, 1);
    EXPECT_EQ(time.said, std::vector<std::string>{"waiting for the screen: another process holds it; you are next in line"});
    EXPECT_EQ(busy.message, "The screen was still reserved after 1 s of waiting: another process holds it.");
    EXPECT_EQ(busy.holder, std::nullopt);
    ::close(screen);
}

TEST(ScreenReservation, AnnouncementsRepeatOnlyAfterTheirInterval) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    FakeTime time;
    const auto held = time.reserve(recordingIntro, d, 60);
    // Looks every 5 s for 30 s; nothing changes, so it speaks at most every 12 s.
    time.busy(Claim{std::nullopt, std::nullopt, std::nullopt, "x"}, d, 30, 12);
    EXPECT_EQ(time.sleeps, (std::vector<double>{5, 5, 5, 5, 5, 5}));
    const std::string start = "waiting for the screen: session s-A is recording \"Intro\" of \"Demo\" (";
    EXPECT_EQ(time.said, (std::vector<std::string>{start + "0 s so far); you are next in line",
                                                   start + "15 s so far); you are next in line"}));
}

TEST(ScreenReservation, TextsOfTheHolder) {
    const auto at = Clock::time_point(std::chrono::seconds(1000));
    Holder holder{7, "recorder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 850};
    EXPECT_EQ(holder.who(std::nullopt), "recorder (process 7)");
    EXPECT_EQ(holder.what(), "using it");
    EXPECT_EQ(holder.state(at, std::nullopt), "recorder (process 7) is using it (2 min so far)");
    holder.doing = "";
    holder.tutorial = "Demo";
    EXPECT_EQ(holder.what(), "using it in \"Demo\"");
    holder.doing = "filming";
    holder.scene = "Intro";
    EXPECT_EQ(holder.what(), "filming \"Intro\" of \"Demo\"");
    holder.session = "";
    EXPECT_EQ(holder.who(Claim{"", std::nullopt, std::nullopt, "x"}), "recorder (process 7)");
    holder.since = 2000;
    EXPECT_EQ(holder.heldSeconds(at), 0);
    EXPECT_EQ(holder.held(at, std::nullopt), "recorder (process 7) has been filming \"Intro\" of \"Demo\" for 0 s");

    const std::vector<std::pair<std::int64_t, std::string>> places = {
        {0, "next in line"}, {1, "next in line"}, {2, "2nd in line"},   {3, "3rd in line"},   {4, "4th in line"},
        {11, "11th in line"}, {12, "12th in line"}, {13, "13th in line"}, {21, "21st in line"}, {22, "22nd in line"},
        {111, "111th in line"}, {122, "122nd in line"}};
    for (const auto& [place, text] : places)
        EXPECT_EQ(ScreenReservation::placeInLine(place), text);
    const std::vector<std::pair<double, std::string>> spans = {
        {0, "0 s"}, {59.9, "59 s"}, {60, "1 min"}, {119, "1 min"}, {3600, "60 min"}, {-3, "0 s"}};
    for (const auto& [seconds, text] : spans)
        EXPECT_EQ(ScreenReservation::span(seconds), text);
}

TEST(ScreenReservation, HolderRecordIsShortenedToFirstLines) {
    TemporaryFolder folder;
    const auto d = folder.path();
    const std::string self = std::to_string(::getpid());
    auto record = [&](const std::string& members) {
        PlatformKit::writeFileAtomically(d / "screen.lock", "{\"processID\":" + self + ",\"since\":5" + members + "}");
        return ScreenReservation::holder(d);
    };
    EXPECT_EQ(record(R"(,"process":"")")->process, "process");
    EXPECT_EQ(record(R"(,"process":"\n\r\u2028")")->process, "process");
    const auto doing = record(R"(,"process":"p","doing":"\n\n)" + std::string(90, 'w') + R"(\nsecond","scene":"\u2029")");
    EXPECT_EQ(doing->doing, std::string(80, 'w'));
    EXPECT_EQ(doing->scene, std::nullopt);
    EXPECT_EQ(doing->since, 5);
    EXPECT_EQ(record(R"(,"process":"p","session":null)")->session, std::nullopt);
    EXPECT_EQ(record(""), std::nullopt);

    PlatformKit::writeFileAtomically(d / "screen.lock", R"({"processID":0,"process":"p","since":5})");
    EXPECT_EQ(ScreenReservation::holder(d), std::nullopt);
    PlatformKit::writeFileAtomically(d / "screen.lock", "");
    EXPECT_EQ(ScreenReservation::holder(d), std::nullopt);
}

TEST(ScreenReservation, PlacesAreGivenUpForGood) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    ScreenReservation::Waiter waiter(Claim{std::nullopt, std::nullopt, std::nullopt, "x"}, d, Clock::now());
    waiter.leave();
    waiter.leave();
    try {
        waiter.tryTake(Clock::now());
        FAIL() << "expected a refusal";
    } catch (const RecordingError& error) {
        EXPECT_EQ(error.description(), "This place in line for the screen was given up.");
    }
    EXPECT_TRUE(queueFiles(d).empty());

    for (const char* refused : {"relative/d", ""}) {
        try {
            ScreenReservation::Waiter bad(Claim{std::nullopt, std::nullopt, std::nullopt, "x"}, refused, Clock::now());
            FAIL() << refused;
        } catch (const RecordingError& error) {
            EXPECT_EQ(error.description(), "The screen's reservation must be in a local non-symlink directory.");
        }
    }
    fs::create_directory_symlink(d, folder / "link");
    EXPECT_THROW(ScreenReservation::Waiter(Claim{}, folder / "link", Clock::now()), RecordingError);
}

TEST(ScreenReservation, OnlyNumberedTicketsCount) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    fs::create_directories(d / "screen-queue");
    for (const char* name : {"notes.txt", "0.json", "abc.json"})
        PlatformKit::writeFileAtomically(d / "screen-queue" / name, "{}");
    // Ticket 7 of a live waiter (its lock held by another open file), and a dead ticket 9.
    PlatformKit::writeFileAtomically(d / "screen-queue" / "0000000007.json", "{}");
    const int seven = ::open((d / "screen-queue" / "0000000007.json").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(seven, LOCK_EX | LOCK_NB), 0);
    PlatformKit::writeFileAtomically(d / "screen-queue" / "0000000009.json", "{}");

    ScreenReservation::Waiter waiter(Claim{}, d, Clock::now());
    EXPECT_EQ(waiter.number(), 8);
    EXPECT_FALSE(waiter.tryTake(Clock::now()));
    EXPECT_EQ(waiter.place(), 2);
    EXPECT_EQ(queueFiles(d), (std::vector<std::string>{"0.json", "0000000007.json", "0000000008.json", "abc.json", "notes.txt"}));
    ::close(seven);
    EXPECT_TRUE(waiter.tryTake(Clock::now()));
    EXPECT_EQ(queueFiles(d), (std::vector<std::string>{"0.json", "abc.json", "notes.txt"}));
}

TEST(ScreenReservation, ThreeProcessesAreServedFirstComeFirstServed) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    auto held = reserveNow(recordingIntro, d);
    auto first = command(d, "first");
    waitForTicket(d, 1);
    auto second = command(d, "second");
    waitForTicket(d, 2);
    auto third = command(d, "third");
    waitForTicket(d, 3);
    EXPECT_EQ(first->readLine()->substr(0, 49), "waiting for the screen: session s-A is recording ");
    EXPECT_EQ(second->readLine()->substr(0, 49), "waiting for the screen: session s-A is recording ");
    const auto third1 = third->readLine().value();
    EXPECT_EQ(third1.substr(third1.size() - 21), "; you are 3rd in line");

    held.release();
    for (auto* child : {first.get(), second.get(), third.get()})
        EXPECT_EQ(child->wait(), 0);
    EXPECT_EQ(PlatformKit::readFile(d / "order"), "first\nsecond\nthird\n");
    std::string last;
    while (auto line = third->readLine())
        last = *line;
    EXPECT_TRUE(last.starts_with("the screen is yours, after ") && last.ends_with(" s of waiting")) << last;
    EXPECT_TRUE(queueFiles(d).empty());
}

TEST(ScreenReservation, AKilledWaitersTicketIsRemovedByTheNextLook) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    auto held = reserveNow(recordingIntro, d);
    auto gone = command(d, "gone");
    waitForTicket(d, 1);
    auto behind = command(d, "behind");
    waitForTicket(d, 2);
    const auto before = behind->readLine().value();
    EXPECT_EQ(before.substr(before.size() - 21), "; you are 2nd in line");

    gone->kill();
    gone->wait();
    // Its place changed, so it is told at once rather than after the repeat interval.
    const auto after = behind->readLine().value();
    EXPECT_EQ(after.substr(after.size() - 22), "; you are next in line");
    EXPECT_FALSE(fs::exists(d / "screen-queue" / "0000000001.json"));

    held.release();
    EXPECT_EQ(behind->wait(), 0);
    EXPECT_EQ(PlatformKit::readFile(d / "order"), "behind\n");
}

TEST(ScreenReservation, AKilledHoldersScreenGoesToTheFirstInLine) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    ChildProcess holder([d](int report) {
        auto reservation = reserveNow(Claim{"s-H", std::nullopt, std::nullopt, "filming"}, d);
        ChildProcess::report(report, "held");
        for (;;)
            ::pause();
        return 0;
    });
    ASSERT_EQ(holder.readLine(), "held");
    ScreenReservation::Waiter waiter(Claim{}, d, Clock::now());
    EXPECT_FALSE(waiter.tryTake(Clock::now()));
    EXPECT_EQ(ScreenReservation::holder(d)->processID, holder.pid());

    holder.kill();
    holder.wait();
    EXPECT_EQ(ScreenReservation::holder(d), std::nullopt);
    const auto reservation = waiter.tryTake(Clock::now());
    ASSERT_TRUE(reservation);
    EXPECT_TRUE(waiter.hasLeft());
    EXPECT_EQ(ScreenReservation::holder(d)->processID, ::getpid());
}

TEST(ScreenReservation, EntriesNamedLikeTicketsThatAreNoTicketFilesNeverWedgeTheLine) {
    TemporaryFolder folder;
    const auto d = folder / "d";
    const auto queue = d / "screen-queue";
    fs::create_directories(queue / "0000000001.json");
    fs::create_directories(queue / "0000000003.json" / "inside");
    fs::create_symlink("/dev/zero", queue / "0000000002.json");
    ASSERT_EQ(::mkfifo((queue / "0000000004.json").c_str(), 0600), 0);
    fs::create_symlink(queue / "nowhere", queue / "0000000005.json");

    // The first look removes what it can; a folder with entries of its own stays, and its
    // number is passed over.
    ScreenReservation::Waiter waiter(Claim{}, d, Clock::now());
    EXPECT_EQ(waiter.number(), 4);
    EXPECT_EQ(queueFiles(d), (std::vector<std::string>{"0000000003.json", "0000000004.json"}));
    EXPECT_TRUE(waiter.tryTake(Clock::now()));
    EXPECT_EQ(queueFiles(d), std::vector<std::string>{"0000000003.json"});

    // A FIFO or a link in place of the screen's record is no holder.
    fs::remove(d / "screen.lock");
    ASSERT_EQ(::mkfifo((d / "screen.lock").c_str(), 0600), 0);
    EXPECT_EQ(ScreenReservation::holder(d), std::nullopt);
}
