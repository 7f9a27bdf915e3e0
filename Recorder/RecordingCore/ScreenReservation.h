#pragma once
// Commands that need the screen take turns in the order in which they asked, across
// processes, with nothing but files in one folder D and advisory flock locks:
// D/screen.lock (whoever holds its lock has the screen; it names the holder),
// D/screen-queue.lock (serialises joining the line and counting who is ahead) and one
// numbered ticket per waiting command in D/screen-queue/, locked by its waiter while it
// waits. The operating system drops a dead process's locks; the next look at the line
// deletes its ticket.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace RecordingCore {

class ScreenReservation {
public:
    using Time = std::chrono::system_clock::time_point;

    static constexpr const char* lockName = "screen.lock";
    static constexpr const char* queueLockName = "screen-queue.lock";
    static constexpr const char* queueFolderName = "screen-queue";
    static constexpr double defaultWaitSeconds = 2700;

    // What a command claims the screen for.
    struct Claim {
        std::optional<std::string> session;
        std::optional<std::string> tutorial;
        std::optional<std::string> scene;
        std::string doing;

        bool operator==(const Claim&) const = default;
    };

    // The record in screen.lock and in each ticket.
    struct Holder {
        std::int32_t processID = 0;
        std::string process;
        std::optional<std::string> session;
        std::optional<std::string> tutorial;
        std::optional<std::string> scene;
        std::optional<std::string> doing;
        // Seconds since 1970 when the ticket or the screen was taken.
        double since = 0;

        // This process's record for a claim, at a time.
        static Holder of(const Claim& claim, Time at);

        std::string who(const std::optional<Claim>& asking) const;
        std::string what() const;
        double heldSeconds(Time now) const;
        std::string state(Time at, const std::optional<Claim>& asking) const;
        std::string held(Time at, const std::optional<Claim>& asking) const;

        static Holder fromJSON(const JSONValue& json, const std::string& path);
        JSONValue json() const;

        bool operator==(const Holder&) const = default;
    };

    // The wait ran out; names the live holder when there is one.
    struct Busy : std::exception {
        std::optional<Holder> holder;
        std::int64_t place = 1;
        double waitedSeconds = 0;
        std::string message;

        Busy(std::optional<Holder> holder, std::int64_t place, double waitedSeconds, std::string message)
            : holder(std::move(holder)), place(place), waitedSeconds(waitedSeconds), message(std::move(message)) {}
        const std::string& description() const { return message; }
        const char* what() const noexcept override { return message.c_str(); }
        bool operator==(const Busy& other) const {
            return holder == other.holder && place == other.place && waitedSeconds == other.waitedSeconds &&
                   message == other.message;
        }
    };

    // One command's place in line, kept until it takes the screen, leaves or goes away.
    class Waiter {
    public:
        Waiter(Claim claim, std::filesystem::path directory, Time now);
        ~Waiter() { leave(); }
        Waiter(const Waiter&) = delete;
        Waiter& operator=(const Waiter&) = delete;

        const Claim& claim() const { return claim_; }
        const std::filesystem::path& directory() const { return directory_; }
        std::int64_t number() const { return number_; }
        // 1 for first in line, as of the last look.
        std::int64_t place() const { return place_; }
        bool hasLeft() const { return descriptor_ < 0; }

        // Looks at the line; the held screen when nobody is ahead and it is free.
        std::optional<ScreenReservation> tryTake(Time now);
        // Gives the place up: deletes and unlocks the ticket. A second call does nothing.
        void leave();

    private:
        friend class ScreenReservation;
        // Counts who is ahead and updates place; nobody ahead gives true.
        bool lookAtLine();

        Claim claim_;
        std::filesystem::path directory_;
        std::int64_t number_ = 0;
        int descriptor_ = -1;
        std::int64_t place_ = 1;
    };

    // Joins the line and waits, polling, until the screen is this command's or the wait
    // runs out (Busy). Time comes only from now, waiting only through sleep; progress
    // texts go to say. The place in line is given up however the call ends.
    static ScreenReservation reserve(const Claim& claim, const std::filesystem::path& directory, double waitSeconds,
                                     double pollSeconds, double saySeconds, const std::function<Time()>& now,
                                     const std::function<void(double)>& sleep,
                                     const std::function<void(const std::string&)>& say);

    // The live holder named by D/screen.lock, its texts shortened to their first line.
    static std::optional<Holder> holder(const std::filesystem::path& directory);
    static std::string placeInLine(std::int64_t place);
    static std::string span(double seconds);

    ScreenReservation(ScreenReservation&& other) noexcept;
    ScreenReservation& operator=(ScreenReservation&& other) noexcept;
    ScreenReservation(const ScreenReservation&) = delete;
    ScreenReservation& operator=(const ScreenReservation&) = delete;
    ~ScreenReservation() { release(); }

    const Holder& holderRecord() const { return holder_; }
    bool isHeld() const { return descriptor_ >= 0; }
    void update(const std::string& scene);
    // Empties screen.lock and frees the screen. A second call does nothing.
    void release();

private:
    ScreenReservation(int descriptor, Holder holder) : descriptor_(descriptor), holder_(std::move(holder)) {}
    static std::optional<ScreenReservation> takeScreen(const Waiter& waiter, Time at);

    int descriptor_ = -1;
    Holder holder_;
};

} // namespace RecordingCore
