#include "Recorder/RecordingCore/ScreenReservation.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/System/SystemError.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace RecordingCore {

namespace {

using PlatformKit::FileDescriptor;

constexpr int openFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
// A record is one short line of JSON; anything longer is not one of ours.
constexpr std::size_t largestRecord = 65536;

double secondsSince1970(ScreenReservation::Time time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

double secondsBetween(ScreenReservation::Time from, ScreenReservation::Time to) {
    return std::chrono::duration<double>(to - from).count();
}

std::filesystem::path ticketPath(const std::filesystem::path& directory, std::int64_t number) {
    char name[40];
    std::snprintf(name, sizeof name, "%010" PRId64 ".json", number);
    return directory / ScreenReservation::queueFolderName / name;
}

// The number of a ticket's file name: decimal digits (leading zeros allowed) of at least
// 1, then ".json". Anything else in the folder is not a ticket.
std::optional<std::int64_t> ticketNumber(const std::string& name) {
    static constexpr std::string_view suffix = ".json";
    if (name.size() <= suffix.size() || !name.ends_with(suffix))
        return std::nullopt;
    const std::string_view digits(name.data(), name.size() - suffix.size());
    std::int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || number > (INT64_MAX - (c - '0')) / 10)
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number >= 1 ? std::optional(number) : std::nullopt;
}

// Replaces the record in an open, locked file. Nothing is written when the record cannot
// be encoded; a failed truncation or write leaves the lock held all the same.
void writeRecord(int fd, const ScreenReservation::Holder& holder) {
    std::string bytes;
    try {
        bytes = encodeCompact(holder.json(), Slashes::plain);
    } catch (const RecordingError&) {
        return;
    }
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), 0);
}

// Runs work under the exclusive lock of D/screen-queue.lock.
template <class Work>
auto withLine(const std::filesystem::path& directory, Work work) {
    const auto path = directory / ScreenReservation::queueLockName;
    FileDescriptor line(::open(path.c_str(), openFlags | O_CREAT, 0600));
    if (!line.isOpen())
        throw RecordingError::io("Cannot open the line for the screen", errno);
    while (::flock(line.get(), LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        throw RecordingError::io("Cannot lock the line for the screen", errno);
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::flock(fd, LOCK_UN); }
    } unlock{line.get()};
    return work();
}

// Removes an entry named like a ticket that is no ticket file (a folder, a link, a FIFO):
// no waiter can ever hold it, and its name would stop the next waiter from making its
// ticket. A folder with entries of its own is left in place; its number is skipped.
void removeForeignEntry(const std::filesystem::path& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        ::rmdir(path.c_str());
    else
        ::unlink(path.c_str());
}

struct Line {
    // The numbers of the live tickets, ascending.
    std::vector<std::int64_t> live;
    // The highest number any entry of the folder bears, live or not.
    std::int64_t highest = 0;
};

// The line as the folder shows it. Tickets nobody holds any more are deleted, and so are
// entries named like tickets that are not ticket files.
Line listLine(const std::filesystem::path& directory, std::optional<std::int64_t> own) {
    Line line;
    std::vector<std::int64_t>& numbers = line.live;
    std::error_code error;
    std::filesystem::directory_iterator entries(directory / ScreenReservation::queueFolderName, error);
    if (error)
        return line;
    for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error)
            break;
        const auto number = ticketNumber(entry->path().filename().string());
        if (!number)
            continue;
        if (number == own) {
            numbers.push_back(*number);
            line.highest = std::max(line.highest, *number);
            continue;
        }
        struct stat info {};
        if (::lstat(entry->path().c_str(), &info) != 0)
            continue;
        if (!S_ISREG(info.st_mode)) {
            removeForeignEntry(entry->path(), info);
            if (::lstat(entry->path().c_str(), &info) == 0)
                line.highest = std::max(line.highest, *number);
            continue;
        }
        FileDescriptor ticket(::open(entry->path().c_str(), openFlags | O_NONBLOCK));
        if (!ticket.isOpen()) {
            // Ignored, but its name is still taken.
            line.highest = std::max(line.highest, *number);
            continue;
        }
        if (::flock(ticket.get(), LOCK_EX | LOCK_NB) == 0) {
            // Its waiter is gone: the lock died with it.
            if (::unlink(entry->path().c_str()) != 0)
                line.highest = std::max(line.highest, *number);
            ::flock(ticket.get(), LOCK_UN);
        } else if (errno == EWOULDBLOCK) {
            numbers.push_back(*number);
            line.highest = std::max(line.highest, *number);
        } else {
            line.highest = std::max(line.highest, *number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return line;
}

// The first non-empty line of a text, at most 80 characters; none when there is none.
std::optional<std::string> firstLine(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::size_t start = 0;
    const std::string& value = *text;
    while (start <= value.size()) {
        std::size_t end = start;
        std::size_t next = value.size() + 1;
        while (end < value.size()) {
            const unsigned char c = static_cast<unsigned char>(value[end]);
            if (c == '\n' || c == '\r' || c == '\v' || c == '\f') {
                next = end + 1;
                break;
            }
            if (c == 0xC2 && end + 1 < value.size() && static_cast<unsigned char>(value[end + 1]) == 0x85) {
                next = end + 2;
                break;
            }
            if (c == 0xE2 && end + 2 < value.size() && static_cast<unsigned char>(value[end + 1]) == 0x80 &&
                (static_cast<unsigned char>(value[end + 2]) == 0xA8 || static_cast<unsigned char>(value[end + 2]) == 0xA9)) {
                next = end + 3;
                break;
            }
            ++end;
        }
        if (end > start)
            return characterPrefix(std::string_view(value).substr(start, end - start), 80);
        start = next;
    }
    return std::nullopt;
}

bool isEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

} // namespace

// Holder

ScreenReservation::Holder ScreenReservation::Holder::of(const Claim& claim, Time at) {
    return {static_cast<std::int32_t>(::getpid()), PlatformKit::currentProcessName(), claim.session, claim.tutorial,
            claim.scene, claim.doing, secondsSince1970(at)};
}

std::string ScreenReservation::Holder::who(const std::optional<Claim>& asking) const {
    if (!isEmpty(session)) {
        std::string text = "session " + *session;
        if (asking && asking->session == session)
            text += ", which this command uses too,";
        return text;
    }
    return process + " (process " + std::to_string(processID) + ")";
}

std::string ScreenReservation::Holder::what() const {
    std::string text = isEmpty(doing) ? "using it" : *doing;
    const bool hasScene = !isEmpty(scene);
    if (hasScene)
        text += " \"" + *scene + "\"";
    if (!isEmpty(tutorial))
        text += std::string(hasScene ? " of" : " in") + " \"" + *tutorial + "\"";
    return text;
}

double ScreenReservation::Holder::heldSeconds(Time now) const {
    return std::max(0.0, secondsSince1970(now) - since);
}

std::string ScreenReservation::Holder::state(Time at, const std::optional<Claim>& asking) const {
    return who(asking) + " is " + what() + " (" + span(heldSeconds(at)) + " so far)";
}

std::string ScreenReservation::Holder::held(Time at, const std::optional<Claim>& asking) const {
    return who(asking) + " has been " + what() + " for " + span(heldSeconds(at));
}

ScreenReservation::Holder ScreenReservation::Holder::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.requiredInt32("processID"), reader.requiredString("process"), reader.optionalString("session"),
            reader.optionalString("tutorial"),  reader.optionalString("scene"),    reader.optionalString("doing"),
            reader.requiredNumber("since")};
}

JSONValue ScreenReservation::Holder::json() const {
    return RecordWriter()
        .set("processID", processID)
        .set("process", process)
        .setIfPresent("session", session)
        .setIfPresent("tutorial", tutorial)
        .setIfPresent("scene", scene)
        .setIfPresent("doing", doing)
        .set("since", since);
}

// Waiter

ScreenReservation::Waiter::Waiter(Claim claim, std::filesystem::path directory, Time now)
    : claim_(std::move(claim)), directory_(std::move(directory)) {
    const std::string text = directory_.string();
    struct stat info {};
    if (text.empty() || text.front() != '/' || (::lstat(directory_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)))
        throw RecordingError::invalid("The screen's reservation must be in a local non-symlink directory.");
    const auto queue = directory_ / queueFolderName;
    try {
        PlatformKit::createFolders(queue, 0700);
    } catch (const PlatformKit::SystemError& error) {
        throw RecordingError::io("Cannot use " + queue.string() + ": " + PlatformKit::errnoText(error.error()));
    }
    const Holder record = Holder::of(claim_, now);
    withLine(directory_, [&] {
        // Above every live ticket, and above any name that is still in the way.
        const std::int64_t number = listLine(directory_, std::nullopt).highest + 1;
        FileDescriptor ticket(::open(ticketPath(directory_, number).c_str(), openFlags | O_CREAT, 0600));
        if (!ticket.isOpen())
            throw RecordingError::io("Cannot open a ticket for the screen", errno);
        if (::flock(ticket.get(), LOCK_EX | LOCK_NB) != 0)
            throw RecordingError::io("Cannot lock a ticket for the screen", errno);
        writeRecord(ticket.get(), record);
        number_ = number;
        descriptor_ = ticket.release();
        return 0;
    });
}

bool ScreenReservation::Waiter::lookAtLine() {
    const auto numbers = withLine(directory_, [&] { return listLine(directory_, number_).live; });
    const auto ahead = std::count_if(numbers.begin(), numbers.end(), [&](std::int64_t n) { return n < number_; });
    place_ = static_cast<std::int64_t>(ahead) + 1;
    return ahead == 0;
}

std::optional<ScreenReservation> ScreenReservation::Waiter::tryTake(Time now) {
    if (hasLeft())
        throw RecordingError::invalid("This place in line for the screen was given up.");
    if (!lookAtLine())
        return std::nullopt;
    auto reservation = takeScreen(*this, now);
    if (reservation)
        leave();
    return reservation;
}

void ScreenReservation::Waiter::leave() {
    if (descriptor_ < 0)
        return;
    ::unlink(ticketPath(directory_, number_).c_str());
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}

// ScreenReservation

std::optional<ScreenReservation> ScreenReservation::takeScreen(const Waiter& waiter, Time at) {
    const auto path = waiter.directory_ / lockName;
    FileDescriptor screen(::open(path.c_str(), openFlags | O_CREAT, 0600));
    if (!screen.isOpen())
        throw RecordingError::io("Cannot open the screen's reservation", errno);
    if (::flock(screen.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return std::nullopt;
        throw RecordingError::io("Cannot lock the screen's reservation", errno);
    }
    Holder record = Holder::of(waiter.claim_, at);
    writeRecord(screen.get(), record);
    return ScreenReservation(screen.release(), std::move(record));
}

ScreenReservation ScreenReservation::reserve(const Claim& claim, const std::filesystem::path& directory,
                                             double waitSeconds, double pollSeconds, double saySeconds,
                                             const std::function<Time()>& now, const std::function<void(double)>& sleep,
                                             const std::function<void(const std::string&)>& say) {
    Waiter waiter(claim, directory, now());
    const Time start = now();
    struct Announcement {
        std::string key;
        Time at;
    };
    std::optional<Announcement> last;
    bool announced = false;
    Time t = now();
    for (;;) {
        if (waiter.hasLeft())
            throw RecordingError::invalid("This place in line for the screen was given up.");
        if (waiter.lookAtLine()) {
            if (auto reservation = takeScreen(waiter, t)) {
                waiter.leave();
                if (announced)
                    say("the screen is yours, after " + span(secondsBetween(start, now())) + " of waiting");
                return std::move(*reservation);
            }
        }
        const std::int64_t place = waiter.place();
        const double waited = secondsBetween(start, now());
        const auto current = holder(directory);
        if (waited >= waitSeconds) {
            const std::string reason = current ? current->held(now(), claim)
                                       : place <= 1 ? "another process holds it"
                                                    : "another command is before this one in line";
            throw Busy(current, place, waited,
                       waitSeconds > 0 ? "The screen was still reserved after " + span(waited) + " of waiting: " + reason + "."
                                       : "The screen is reserved: " + reason + ".");
        }
        const std::string key = std::to_string(current ? current->processID : 0) + " " +
                                (current ? current->session.value_or("") : "") + " " + std::to_string(place);
        if (!last || last->key != key || secondsBetween(last->at, now()) >= saySeconds) {
            const std::string state = current ? current->state(now(), claim)
                                      : place <= 1 ? "another process holds it"
                                                   : "the command before this one is taking it";
            say("waiting for the screen: " + state + "; you are " + placeInLine(place));
            last = Announcement{key, now()};
            announced = true;
        }
        sleep(std::max(0.05, std::min(waitSeconds - waited, pollSeconds)));
        t = now();
    }
}

std::optional<ScreenReservation::Holder> ScreenReservation::holder(const std::filesystem::path& directory) {
    std::optional<Holder> record;
    try {
        const auto text = PlatformKit::readRegularFile(directory / lockName, largestRecord);
        if (text.empty())
            return std::nullopt;
        record = Holder::fromJSON(parseRecordText(text, lockName), lockName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (record->processID <= 0 || !PlatformKit::processExists(record->processID))
        return std::nullopt;
    record->process = firstLine(record->process).value_or("process");
    record->session = firstLine(record->session);
    record->tutorial = firstLine(record->tutorial);
    record->scene = firstLine(record->scene);
    record->doing = firstLine(record->doing);
    return record;
}

std::string ScreenReservation::placeInLine(std::int64_t place) {
    if (place < 2)
        return "next in line";
    const std::int64_t lastTwo = place % 100;
    const std::int64_t last = place % 10;
    const char* ending = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    return std::to_string(place) + ending + " in line";
}

std::string ScreenReservation::span(double seconds) {
    char text[400];
    if (!(seconds >= 60))
        std::snprintf(text, sizeof text, "%.0f s", seconds > 0 ? std::floor(seconds) : 0.0);
    else
        std::snprintf(text, sizeof text, "%.0f min", std::floor(seconds / 60));
    return text;
}

ScreenReservation::ScreenReservation(ScreenReservation&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), holder_(std::move(other.holder_)) {}

ScreenReservation& ScreenReservation::operator=(ScreenReservation&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        holder_ = std::move(other.holder_);
    }
    return *this;
}

void ScreenReservation::update(const std::string& scene) {
    if (descriptor_ < 0)
        return;
    holder_.scene = scene;
    writeRecord(descriptor_, holder_);
}

void ScreenReservation::release() {
    if (descriptor_ < 0)
        return;
    [[maybe_unused]] const int truncated = ::ftruncate(descriptor_, 0);
    ::flock(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}

} // namespace RecordingCore
