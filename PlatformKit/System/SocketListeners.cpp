#include "PlatformKit/System/SocketListeners.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Text/UTF16.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>

namespace PlatformKit {

namespace {

constexpr std::uint64_t maximumTableBytes = 64ull << 20;

std::optional<std::uint32_t> hexWord(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The kernel prints addresses as 32-bit words in the host's byte order.
std::optional<std::string> addressText(std::string_view hex, bool v6) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!v6) {
        const auto word = hex.size() == 8 ? hexWord(hex) : std::nullopt;
        if (!word)
            return std::nullopt;
        in_addr address{};
        std::memcpy(&address, &*word, 4);
        if (!::inet_ntop(AF_INET, &address, text, sizeof text))
            return std::nullopt;
        return std::string(text);
    }
    if (hex.size() != 32)
        return std::nullopt;
    in6_addr address{};
    for (int i = 0; i < 4; ++i) {
        const auto word = hexWord(hex.substr(static_cast<std::size_t>(i) * 8, 8));
        if (!word)
            return std::nullopt;
        std::memcpy(reinterpret_cast<unsigned char*>(&address) + i * 4, &*word, 4);
    }
    if (!::inet_ntop(AF_INET6, &address, text, sizeof text))
        return std::nullopt;
    return std::string(text);
}

// Socket inode to local address, for the LISTEN rows (state 0A) on the port.
void readTable(const char* path, bool v6, int port, std::map<std::uint64_t, std::string>& into) {
    std::string table;
    try {
        table = readRegularFile(path, maximumTableBytes);
    } catch (const std::exception&) {
        return;
    }
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line); // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (state != "0A")
            continue;
        const auto colon = local.rfind(':');
        if (colon == std::string::npos || hexWord(local.substr(colon + 1)) != std::optional<std::uint32_t>(port))
            continue;
        const auto address = addressText(std::string_view(local).substr(0, colon), v6);
        std::uint64_t number = 0;
        const auto [end, error] = std::from_chars(inode.data(), inode.data() + inode.size(), number);
        if (address && error == std::errc() && end == inode.data() + inode.size() && number != 0)
            into.emplace(number, *address);
    }
}

void collect(pid_t pid, int port, const std::map<std::uint64_t, std::string>& sockets, std::vector<TCPListener>& into) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        char target[64] = {};
        const ssize_t length = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (length <= 0)
            continue;
        std::string_view link(target, static_cast<std::size_t>(length));
        constexpr std::string_view prefix = "socket:[";
        if (link.substr(0, prefix.size()) != prefix || link.back() != ']')
            continue;
        link = link.substr(prefix.size(), link.size() - prefix.size() - 1);
        std::uint64_t inode = 0;
        const auto [end, error] = std::from_chars(link.data(), link.data() + link.size(), inode);
        if (error != std::errc() || end != link.data() + link.size())
            continue;
        if (const auto found = sockets.find(inode); found != sockets.end())
            into.push_back({pid, port, found->second});
    }
    ::closedir(directory);
}

} // namespace

std::vector<TCPListener> listeningTCPSockets(int port, std::optional<pid_t> process) {
    std::vector<TCPListener> result;
    if (port < 1 || port > 65535)
        return result;
    std::map<std::uint64_t, std::string> sockets;
    readTable("/proc/net/tcp", false, port, sockets);
    readTable("/proc/net/tcp6", true, port, sockets);
    if (sockets.empty())
        return result;
    if (process) {
        if (*process > 0)
            collect(*process, port, sockets, result);
        return result;
    }
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return result;
    while (const dirent* entry = ::readdir(proc)) {
        pid_t pid = 0;
        const std::string_view name(entry->d_name);
        const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (error == std::errc() && end == name.data() + name.size() && pid > 0)
            collect(pid, port, sockets, result);
    }
    ::closedir(proc);
    return result;
}

std::optional<std::string> processName(pid_t pid) {
    if (pid <= 0)
        return std::nullopt;
    std::optional<std::string> name;
    try {
        name = readRegularFile("/proc/" + std::to_string(pid) + "/comm", 256);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!name || name->empty())
        return std::nullopt;
    if (name->back() == '\n')
        name->pop_back();
    return fromUTF16(toUTF16(*name));
}

} // namespace PlatformKit
