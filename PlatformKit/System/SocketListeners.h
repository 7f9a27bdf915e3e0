#pragma once
// Which processes listen on a TCP port, read from /proc: the LISTEN rows of
// /proc/net/tcp and /proc/net/tcp6, matched by socket inode with the descriptors in
// /proc/<pid>/fd. What cannot be read (another user's descriptors, a process that ended
// meanwhile) counts as nothing found.
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace PlatformKit {

struct TCPListener {
    pid_t processID = 0;
    int port = 0;
    std::string address; // numeric: "127.0.0.1", "0.0.0.0", "::1", "::"

    bool operator==(const TCPListener&) const = default;
};

// Every listening TCP socket on the port, over all processes, or of one process.
std::vector<TCPListener> listeningTCPSockets(int port, std::optional<pid_t> process = std::nullopt);

// The short name of a process (/proc/<pid>/comm), ill-formed UTF-8 repaired; none when unreadable.
std::optional<std::string> processName(pid_t pid);

} // namespace PlatformKit
