#pragma once
// What the four recovery tickets share. A recovery ticket is a small JSON file that a
// recording process writes before it leaves the recorded application in a state that a
// later take must not inherit (a synthetic focus lease, browser input with an open
// outcome, a held drag button, a dialog handed to the person) and removes once the state
// is released. A ticket that outlives its process makes the next take refuse to open while
// the receiving process still runs, until the person has reset it and the agent confirms.
//
// The tickets lie directly in the recorder's own folder, one of each kind per folder. The
// folder gets mode 0700 when it is created here; a ticket file is written atomically with
// mode 0600. Every failure is a RecordingError: the folder and file checks are io; a ticket
// still in force is interrupted; file system failures keep the system's text, as io.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace RecordingKit::RecoveryTicketFiles {

// The largest ticket file that is read (this size itself is allowed).
inline constexpr std::uint64_t maximumBytes = 65536;

inline constexpr std::string_view focusFile = "background-focus.json";
inline constexpr std::string_view cdpFile = "cdp-input.json";
inline constexpr std::string_view dragFile = "held-drag.json";
inline constexpr std::string_view dialogFile = "native-dialog.json";

// The folder check that every operation on every ticket runs first: the folder is no
// symbolic link, it exists (created with any missing parents, new ones 0700) and no
// symbolic link stands at held-drag.json. Returns the folder.
std::filesystem::path ensureSafeDirectory();

// The folder check, then: no symbolic link at the ticket's name (linkMessage) and, when
// a bounds message is given and the file exists, the bounds (checkBounds). Returns the
// ticket's path.
std::filesystem::path checkedTicket(std::string_view file, std::string_view linkMessage,
                                    std::optional<std::string_view> boundsMessage);
// Fails with io and the message when a symbolic link stands at path; no entry is fine.
void refuseLink(const std::filesystem::path& path, std::string_view message);
// Whether any entry stands at path (without following a link).
bool exists(const std::filesystem::path& path);
// Fails with io and the message unless the entry at path (not followed) is a regular
// file of the current user of at most maximumBytes bytes. A failure to read its
// attributes is passed on.
void checkBounds(const std::filesystem::path& path, std::string_view message);

// The ticket's JSON, read without following a link and within the bounds (message as in
// checkBounds); a decoding failure is passed on.
RecordingCore::JSONValue read(const std::filesystem::path& path, std::string_view boundsMessage);
// Writes the ticket as compact JSON through a temporary file and one rename, mode 0600.
void write(const std::filesystem::path& path, const RecordingCore::JSONValue& ticket);
// Removes the ticket file when there is one.
void remove(const std::filesystem::path& path);

// Writes a ticket that keeps its first content: when a ticket stands at path already, the
// same one (by `same` on the stored JSON) is left untouched and another one is refused
// with `refusal` (interrupted) and kept.
void writeOnce(const std::filesystem::path& path, std::string_view boundsMessage, const RecordingCore::JSONValue& ticket,
               const std::function<bool(const RecordingCore::JSONValue&)>& same, std::string_view refusal);

// The process a ticket names and its recorded start, in seconds since 2001.
struct Receiver {
    std::int32_t processID = 0;
    double start = 0;
};
// Recovery, after the ticket's checks: false without a ticket; the refusal (interrupted,
// made for the receiver) while its receiver still runs as the same process and the
// person has not confirmed; otherwise the ticket is removed and the answer is true.
bool recover(const std::filesystem::path& path, std::string_view boundsMessage, bool confirmed,
             const std::function<Receiver(const RecordingCore::JSONValue&)>& receiverOf,
             const std::function<std::string(const Receiver&)>& refusal);

// Whether the process that a ticket names still runs as the same process: it has not
// ended and its start time, in seconds since 2001-01-01T00:00:00Z, equals the recorded one
// exactly. A start that cannot be read never equals.
bool sameReceiver(std::int32_t processID, double recordedStart);

} // namespace RecordingKit::RecoveryTicketFiles
