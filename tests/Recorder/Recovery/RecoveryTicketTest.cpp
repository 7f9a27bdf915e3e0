#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/BackgroundFocusRecoveryTicket.h"
#include "Recorder/RecordingKit/CDPRecoveryTicket.h"
#include "Recorder/RecordingKit/DragRecoveryTicket.h"
#include "Recorder/RecordingKit/NativeDialogRecoveryTicket.h"
#include "Recorder/RecordingKit/ProcessStart.h"
#include "PlatformKit/Files/FileIO.h"
#include "tests/Support/RecordingErrorText.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace RecordingCore;
using namespace RecordingKit;
using WendlorinTests::ScopedEnvironment;
using WendlorinTests::recordingErrorOf;
using WendlorinTests::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// A real process that receives input in a ticket: sleeps until it is killed.
class Receiver {
public:
    Receiver() {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Receiver() { kill(); }
    pid_t pid() const { return pid_; }
    double start() const { return ProcessStart::referenceDate(pid_).value(); }
    // Kills it; reaped unless asked to leave a zombie behind.
    void kill(bool reap = true) {
        if (pid_ <= 0 || reaped_)
            return;
        ::kill(pid_, SIGKILL);
        if (reap) {
            ::waitpid(pid_, nullptr, 0);
            reaped_ = true;
        } else {
            // Until the zombie shows, the process may still count as running.
            siginfo_t info{};
            ::waitid(P_PID, pid_t(pid_), &info, WEXITED | WNOWAIT);
        }
    }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// Each test gets its own recorder folder through the demo folder setting.
struct TicketFolder {
    TemporaryFolder demo;
    ScopedEnvironment environment{"WENDLORIN_DEMO_FOLDER", demo.path().string()};
    fs::path folder = demo.path() / "Recorder";
    fs::path operator/(const std::string& name) const { return folder / name; }
};

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

RecordingError::Kind kindOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const RecordingError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return RecordingError::Kind::invalid;
}

DragRecoveryTicket dragTicket(std::int32_t processID, double start) {
    DragRecoveryTicket ticket;
    ticket.processID = processID;
    ticket.windowID = 4194311;
    ticket.launchDate = start;
    ticket.recordingDirectory = "/takes/take-1";
    ticket.lease.phase = DragLeasePhase::held;
    ticket.lease.id = "drag-1";
    ticket.lease.position = {120.5, 80};
    ticket.lease.button = 1;
    ticket.lease.revision = 3;
    ticket.lease.deadlineNanoseconds = 9007199254740993;
    return ticket;
}

CDPRecoveryTicket cdpTicket(std::int32_t processID, double start, std::string targetID = "PAGE-1") {
    return {processID, 77, start, "http://127.0.0.1:9222", std::move(targetID)};
}

NativeDialogRecoveryTicket dialogTicket(std::int32_t processID, double start, std::string take = "take-1") {
    return {{processID, 88, start}, std::move(take)};
}

BackgroundFocusRecoveryTicket focusTicket(std::int32_t processID, double start) {
    return {BackgroundFocusLease("session-1", "action-1", processID, start, 99, NativeFocusRecipe::targetActivation,
                                 1234567890123456789, 2)};
}

// One kind of ticket through the same three operations and its own texts.
struct TicketKind {
    std::string file;
    std::function<void(std::int32_t, double)> write;
    std::function<void()> clear;
    std::function<bool(bool)> recover;
    std::string refusal;
};

std::vector<TicketKind> ticketKinds() {
    return {
        {"native-dialog.json", [](std::int32_t p, double s) { dialogTicket(p, s).write(); },
         [] { NativeDialogRecoveryTicket::clear(); }, [](bool f) { return NativeDialogRecoveryTicket::recover(f); },
         "An earlier native dialog interval ended unexpectedly. Manually release/reset its input and inspect the "
         "dialog, then use recording_native_recover(manually_reset=true). No automatic release, activation or cursor "
         "restoration was attempted."},
        {"cdp-input.json", [](std::int32_t p, double s) { cdpTicket(p, s).write(); }, [] { CDPRecoveryTicket::clear(); },
         [](bool f) { return CDPRecoveryTicket::recover(f); },
         "A previous CDP action/drag has an unknown outcome. Reset the original page, then use "
         "recording_cdp_recover(manually_reset=true). No native input or CDP reconnect was attempted."},
        {"held-drag.json", [](std::int32_t p, double s) { dragTicket(p, s).write(); },
         [] { DragRecoveryTicket::clear(); }, [](bool f) { return DragRecoveryTicket::recover(f); },
         "A previous drag is unresolved in PID {pid}. Cancel/reset it in the app, then call recording_recover_drag "
         "with manually_cancelled=true. A blind mouse-up could insert the element. No new take was started."},
        {"background-focus.json", [](std::int32_t p, double s) { focusTicket(p, s).write(); },
         [] { BackgroundFocusRecoveryTicket::clear(); },
         [](bool f) { return BackgroundFocusRecoveryTicket::recover(f); },
         "A previous synthetic-focus lease is unresolved. Manually reset the target, then "
         "recording_recover_focus(manually_reset=true). No new take started."},
    };
}

std::string withPID(std::string text, pid_t pid) {
    if (const auto at = text.find("{pid}"); at != std::string::npos)
        text.replace(at, 5, std::to_string(pid));
    return text;
}

} // namespace

TEST(RecoveryTickets, FirstWriteMakesAPrivateFolderAndFileThatReadBackExactly) {
    TicketFolder tickets;
    EXPECT_FALSE(DragRecoveryTicket::recover(false));
    EXPECT_EQ(modeOf(tickets.folder), 0700u);

    Receiver receiver;
    const auto drag = dragTicket(receiver.pid(), receiver.start());
    drag.write();
    EXPECT_EQ(modeOf(tickets / "held-drag.json"), 0600u);
    const std::string text = PlatformKit::readFile(tickets / "held-drag.json");
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_EQ(text.find("focusLeaseID"), std::string::npos) << text;
    EXPECT_THAT(text, testing::HasSubstr("\"recordingDirectory\":\"\\/takes\\/take-1\""));
    EXPECT_EQ(DragRecoveryTicket::fromJSON(parseRecordText(text, "t"), "t"), drag);

    auto withLease = drag;
    withLease.focusLeaseID = "lease-7";
    withLease.write();
    EXPECT_EQ(DragRecoveryTicket::fromJSON(parseRecordText(PlatformKit::readFile(tickets / "held-drag.json"), "t"), "t"),
              withLease);

    const auto focus = focusTicket(receiver.pid(), receiver.start());
    focus.write();
    const auto stored = PlatformKit::readFile(tickets / "background-focus.json");
    EXPECT_EQ(BackgroundFocusRecoveryTicket::fromJSON(parseRecordText(stored, "t"), "t"), focus);
    EXPECT_THAT(stored, testing::HasSubstr("\"deadline\":1234567890123456789"));
}

TEST(RecoveryTickets, ALiveReceiverRefusesTheNextTakeUntilConfirmed) {
    for (const auto& kind : ticketKinds()) {
        SCOPED_TRACE(kind.file);
        TicketFolder tickets;
        Receiver receiver;
        kind.write(receiver.pid(), receiver.start());

        EXPECT_EQ(recordingErrorOf([&] { kind.recover(false); }), withPID(kind.refusal, receiver.pid()));
        EXPECT_EQ(kindOf([&] { kind.recover(false); }), RecordingError::Kind::interrupted);
        EXPECT_TRUE(fs::exists(tickets / kind.file));

        EXPECT_TRUE(kind.recover(true));
        EXPECT_FALSE(fs::exists(tickets / kind.file));
        EXPECT_FALSE(kind.recover(false));
    }
}

TEST(RecoveryTickets, AReceiverThatEndedOrRestartedIsClearedSilently) {
    struct Case {
        std::string name;
        std::function<double(Receiver&)> prepare;
    };
    const std::vector<Case> cases = {
        {"killed and reaped", [](Receiver& r) { const double s = r.start(); r.kill(); return s; }},
        {"killed, not yet reaped", [](Receiver& r) { const double s = r.start(); r.kill(false); return s; }},
        // The process id now names a process that started later than the recorded one.
        {"restarted under the same id", [](Receiver& r) { return r.start() - 1; }},
    };
    for (const auto& kind : ticketKinds())
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.file + ", " + c.name);
            TicketFolder tickets;
            Receiver receiver;
            const double start = c.prepare(receiver);
            kind.write(receiver.pid(), start);
            EXPECT_TRUE(kind.recover(false));
            EXPECT_FALSE(fs::exists(tickets / kind.file));
        }
}

TEST(RecoveryTickets, LinksAreRefusedAndNothingIsFollowed) {
    TicketFolder tickets;
    TemporaryFolder elsewhere;
    const auto victim = elsewhere / "victim.json";
    PlatformKit::writeFileAtomically(victim, "{}", 0600);

    // A link at held-drag.json stops every operation of every ticket.
    fs::create_directories(tickets.folder);
    fs::create_symlink(victim, tickets / "held-drag.json");
    for (const auto& kind : ticketKinds()) {
        SCOPED_TRACE(kind.file);
        const std::string message = "Drag recovery ticket must not be a symlink.";
        EXPECT_EQ(recordingErrorOf([&] { kind.write(1, 1); }), message);
        EXPECT_EQ(recordingErrorOf([&] { kind.clear(); }), message);
        EXPECT_EQ(recordingErrorOf([&] { kind.recover(true); }), message);
        EXPECT_EQ(kindOf([&] { kind.clear(); }), RecordingError::Kind::io);
    }
    fs::remove(tickets / "held-drag.json");

    // A ticket's own link: its own message, except the drag ticket's own check above.
    const std::vector<std::pair<std::string, std::string>> own = {
        {"native-dialog.json", "Native dialog recovery file must not be a symlink."},
        {"cdp-input.json", "CDP recovery file must not be a symlink."},
        {"background-focus.json", "Focus recovery ticket must not be a symlink."},
    };
    for (const auto& kind : ticketKinds())
        for (const auto& [file, message] : own)
            if (kind.file == file) {
                SCOPED_TRACE(file);
                fs::create_symlink(victim, tickets / file);
                EXPECT_EQ(recordingErrorOf([&] { kind.write(1, 1); }), message);
                EXPECT_EQ(recordingErrorOf([&] { kind.clear(); }), message);
                EXPECT_EQ(recordingErrorOf([&] { kind.recover(true); }), message);
                fs::remove(tickets / file);
            }
    EXPECT_EQ(PlatformKit::readFile(victim), "{}");

    // A folder that is itself a link.
    TicketFolder linked;
    fs::create_symlink(elsewhere.path(), linked.folder);
    for (const auto& kind : ticketKinds()) {
        SCOPED_TRACE(kind.file);
        EXPECT_EQ(recordingErrorOf([&] { kind.write(1, 1); }), "Drag recovery directory must not be a symlink.");
        EXPECT_EQ(recordingErrorOf([&] { kind.recover(false); }), "Drag recovery directory must not be a symlink.");
    }
}

TEST(RecoveryTickets, OversizeForeignAndOddFilesGetTheBoundsMessages) {
    struct Bounds {
        std::string file;
        std::string message;
        bool everyOperation;
    };
    const std::vector<Bounds> bounds = {
        {"native-dialog.json", "Native dialog recovery needs a bounded current-user-owned regular file.", true},
        {"cdp-input.json", "CDP recovery requires a bounded current-user-owned regular file.", true},
        {"held-drag.json", "Invalid drag recovery ticket: require a bounded current-user-owned regular file.", false},
        {"background-focus.json", "Invalid focus recovery ticket.", false},
    };
    const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> oddFiles = {
        {"65,537 bytes", [](const fs::path& p) { PlatformKit::writeFileAtomically(p, std::string(65537, ' '), 0600); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"another user's file",
         [](const fs::path& p) {
             PlatformKit::writeFileAtomically(p, "{}", 0644);
             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }},
    };
    for (const auto& kind : ticketKinds())
        for (const auto& b : bounds)
            if (b.file == kind.file)
                for (const auto& [name, make] : oddFiles) {
                    SCOPED_TRACE(kind.file + " as " + name);
                    // Only the superuser can give a file to another user.
                    if (name == "another user's file" && ::geteuid() != 0)
                        continue;
                    TicketFolder tickets;
                    fs::create_directories(tickets.folder);
                    make(tickets / kind.file);
                    EXPECT_EQ(recordingErrorOf([&] { kind.recover(true); }), b.message);
                    EXPECT_EQ(kindOf([&] { kind.recover(true); }), RecordingError::Kind::io);
                    if (b.everyOperation) {
                        EXPECT_EQ(recordingErrorOf([&] { kind.write(1, 1); }), b.message);
                        EXPECT_EQ(recordingErrorOf([&] { kind.clear(); }), b.message);
                    } else if (name != "a folder") {
                        // These two replace whatever stands at their name unread.
                        kind.write(1, 1);
                        EXPECT_EQ(modeOf(tickets / kind.file), 0600u);
                        kind.clear();
                        EXPECT_FALSE(fs::exists(tickets / kind.file));
                    }
                    if (name != "a folder")
                        fs::remove(tickets / kind.file);
                }

    // The bound itself is allowed: 65,536 bytes pass the check and reach the decoder.
    TicketFolder tickets;
    fs::create_directories(tickets.folder);
    PlatformKit::writeFileAtomically(tickets / "native-dialog.json", std::string(65536, ' '), 0600);
    EXPECT_TRUE(NativeDialogRecoveryTicket::validateFile());
    EXPECT_EQ(kindOf([] { NativeDialogRecoveryTicket::recover(false); }), RecordingError::Kind::invalid);
    // An undecodable ticket stays for recovery but clear removes it.
    EXPECT_TRUE(fs::exists(tickets / "native-dialog.json"));
    NativeDialogRecoveryTicket::clear();
    EXPECT_FALSE(NativeDialogRecoveryTicket::validateFile());
}

TEST(RecoveryTickets, TheSameDialogOrBrowserTicketTwiceLeavesTheFileAndAnotherIsRefused) {
    TicketFolder tickets;
    Receiver receiver;
    struct Guarded {
        std::string file;
        std::function<void()> first;
        std::function<void()> other;
        std::string refusal;
    };
    const std::vector<Guarded> guarded = {
        {"native-dialog.json", [&] { dialogTicket(receiver.pid(), receiver.start()).write(); },
         [&] { dialogTicket(receiver.pid(), receiver.start(), "take-2").write(); },
         "A previous native dialog requires manual recovery."},
        {"cdp-input.json", [&] { cdpTicket(receiver.pid(), receiver.start()).write(); },
         [&] { cdpTicket(receiver.pid(), receiver.start(), "PAGE-2").write(); },
         "A different CDP receiver still needs recovery."},
    };
    for (const auto& g : guarded) {
        SCOPED_TRACE(g.file);
        g.first();
        const auto path = tickets / g.file;
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const std::string bytes = PlatformKit::readFile(path);

        g.first();
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0640u);

        EXPECT_EQ(recordingErrorOf(g.other), g.refusal);
        EXPECT_EQ(kindOf(g.other), RecordingError::Kind::interrupted);
        EXPECT_EQ(PlatformKit::readFile(path), bytes);
    }
}

TEST(RecoveryTickets, ATicketWithMissingOrMistypedFieldsIsNotRemovedByRecovery) {
    TicketFolder tickets;
    fs::create_directories(tickets.folder);
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"cdp-input.json", R"({"processID":1,"windowID":2,"receiverStart":3,"endpoint":"e"})"},
        {"held-drag.json", R"({"processID":"1","windowID":2,"launchDate":3,"recordingDirectory":"d","lease":{}})"},
        {"background-focus.json", R"({"lease":[]})"},
        {"native-dialog.json", R"({"target":{"processID":1,"windowID":2},"sessionID":"s"})"},
        // Nesting as deep as the size bound allows.
        {"native-dialog.json", std::string(65536, '[')},
        {"held-drag.json", "{\"lease\":" + std::string(65000, '[')},
    };
    for (const auto& kind : ticketKinds())
        for (const auto& [file, text] : broken)
            if (file == kind.file) {
                SCOPED_TRACE(file);
                PlatformKit::writeFileAtomically(tickets / file, text, 0600);
                EXPECT_EQ(kindOf([&] { kind.recover(true); }), RecordingError::Kind::invalid);
                EXPECT_TRUE(fs::exists(tickets / file));
            }
}
