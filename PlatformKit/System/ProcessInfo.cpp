#include "PlatformKit/System/ProcessInfo.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Text/UTF16.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <filesystem>
#include <unistd.h>

namespace PlatformKit {

namespace {

std::optional<std::string> readProcFile(pid_t pid, const char* name) {
    if (pid <= 0)
        return std::nullopt;
    try {
        return readFileIfPresent("/proc/" + std::to_string(pid) + "/" + name);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Ill-formed UTF-8 becomes U+FFFD per bad byte, as the UTF-16 walker decodes it.
std::string validUTF8(std::string_view bytes) { return fromUTF16(toUTF16(bytes)); }

} // namespace

std::optional<std::vector<std::string>> processArguments(pid_t pid) {
    auto bytes = readProcFile(pid, "cmdline");
    // A process that has ended (a zombie included) has no argument area left.
    if (!bytes || bytes->empty())
        return std::nullopt;
    std::vector<std::string> arguments;
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        const auto end = rest.find('\0');
        arguments.push_back(validUTF8(rest.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return arguments;
}

std::optional<pid_t> parentProcessID(pid_t pid) {
    auto status = readProcFile(pid, "status");
    if (!status)
        return std::nullopt;
    std::string_view text(*status);
    static constexpr std::string_view label = "\nPPid:";
    const auto at = text.find(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(at + label.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    pid_t parent = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parent);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return parent;
}

std::optional<std::uint64_t> processStartTicks(pid_t pid) {
    auto stat = readProcFile(pid, "stat");
    if (!stat)
        return std::nullopt;
    // The command name (field 2) is in parentheses and may itself hold blanks and
    // parentheses: the fields after it start past the last ')'.
    std::string_view text(*stat);
    const auto close = text.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(close + 1);
    // Fields 3 to 21 come before the start time.
    for (int field = 3; field <= 22; ++field) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        if (text.empty())
            return std::nullopt;
        if (field == 22) {
            std::uint64_t ticks = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks);
            if (error != std::errc() || end == text.data())
                return std::nullopt;
            return ticks;
        }
        const auto blank = text.find(' ');
        if (blank == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(blank);
    }
    return std::nullopt;
}

std::string currentProcessName() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && !executable.filename().empty())
        return executable.filename().string();
    // Without the executable's link the name the process was started under still names it.
    auto arguments = processArguments(::getpid());
    if (arguments && !arguments->empty())
        return std::filesystem::path(arguments->front()).filename().string();
    return std::string();
}

bool processExists(pid_t pid) {
    if (pid <= 0)
        return false;
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace PlatformKit
