#include "Recorder/RecordingKit/ProcessStart.h"

#include "PlatformKit/System/ProcessInfo.h"
#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/BramelProcesses.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

namespace RecordingKit {

namespace {

// Unicode case-insensitive equality without a locale.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return PlatformKit::lowercased(a) == PlatformKit::lowercased(b);
}

// An optional sign and decimal digits only, within 32 bits.
std::optional<std::int32_t> decimal(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return std::int32_t(value);
}

} // namespace

std::optional<std::uint64_t> ProcessStart::date(std::int32_t processID) {
    return PlatformKit::processStartTicks(processID);
}

std::optional<double> ProcessStart::seconds(std::uint64_t ticks) {
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);)
        if (line.rfind("btime ", 0) == 0) {
            std::uint64_t boot = 0;
            const auto* begin = line.data() + 6;
            if (std::from_chars(begin, line.data() + line.size(), boot).ec != std::errc())
                return std::nullopt;
            const long perSecond = ::sysconf(_SC_CLK_TCK);
            return double(boot) + double(ticks) / double(perSecond > 0 ? perSecond : 100);
        }
    return std::nullopt;
}

std::optional<double> ProcessStart::referenceSeconds(std::uint64_t ticks) {
    // 2001-01-01T00:00:00Z in seconds since 1970.
    constexpr double referenceDate = 978307200;
    const auto since1970 = seconds(ticks);
    if (!since1970)
        return std::nullopt;
    return *since1970 - referenceDate;
}

std::optional<double> ProcessStart::referenceDate(std::int32_t processID) {
    const auto ticks = date(processID);
    if (!ticks)
        return std::nullopt;
    return referenceSeconds(*ticks);
}

std::optional<PlatformKit::RunningApplication> RunningApps::find(
    std::string_view query, const std::vector<PlatformKit::RunningApplication>& running) {
    const std::string trimmed = PlatformKit::trimmingWhitespaceAndNewlines(query);
    // Ended processes are not running applications.
    std::vector<const PlatformKit::RunningApplication*> candidates;
    for (const auto& app : running)
        if (ProcessStart::date(app.processID))
            candidates.push_back(&app);

    if (PlatformKit::uppercased(trimmed).rfind("PID:", 0) == 0) {
        if (const auto id = decimal(std::string_view(trimmed).substr(4))) {
            for (const auto* app : candidates)
                if (app->processID == *id)
                    return *app;
            return std::nullopt;
        }
    }

    std::vector<const PlatformKit::RunningApplication*> ordered;
    std::vector<const PlatformKit::RunningApplication*> own;
    for (const auto* app : candidates)
        (RecordingCore::BramelProcesses::isOwn(app->processID, app->bundleID) ? own : ordered).push_back(app);
    ordered.insert(ordered.end(), own.begin(), own.end());
    for (const auto* app : ordered)
        if (equalIgnoringCase(app->bundleID, trimmed))
            return *app;
    for (const auto* app : ordered)
        if (equalIgnoringCase(app->name, trimmed))
            return *app;
    return std::nullopt;
}

} // namespace RecordingKit
