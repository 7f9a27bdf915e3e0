#include "Recorder/RecordingKit/InspectionMetricsJournal.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/System/UUID.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordingKit {

using RecordingCore::InspectionMetrics;
using RecordingCore::RecordingError;

void InspectionMetricsJournal::startInspectionMetrics(const std::string& tool) {
    const std::int64_t now = RecordingClock::now();
    InspectionMetrics metrics(PlatformKit::UUID::random().text(), tool);
    if (lastEnd_)
        metrics.interCallGapNanoseconds = std::max<std::int64_t>(0, now - *lastEnd_);
    open_ = std::move(metrics);
}

void InspectionMetricsJournal::addMetricStage(const std::string& stage, std::int64_t started) {
    if (open_)
        open_->add(stage, started, RecordingClock::now());
}

void InspectionMetricsJournal::append(const InspectionMetrics& metrics) const {
    const std::filesystem::path file = directory_ / fileName;
    const std::string line = DodedaZid::JSONWriter::stringify(metrics.json()) + "\n";
    // Created 0600 when missing; never followed through a link, never a FIFO or device.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        throw RecordingError::io("Cannot create performance journal.");
    if (fd < 0)
        fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw RecordingError::io("open performance journal", errno);
    struct stat facts {};
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        ::close(fd);
        throw RecordingError::io("The performance journal is not a regular file.");
    }
    if (::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        ::close(fd);
        throw RecordingError::io("seek performance journal", error);
    }
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            throw RecordingError::io("write performance journal", error);
        }
        written += std::size_t(n);
    }
    ::close(fd);
}

std::optional<std::string> InspectionMetricsJournal::finishInspectionMetrics(const InspectionMetrics& metrics) {
    open_.reset();
    if (metrics.tool() != clientUsageTool)
        lastEnd_ = RecordingClock::now();
    recent_.push_back(metrics);
    if (recent_.size() > recentLimit)
        recent_.pop_front();
    try {
        append(metrics);
    } catch (const std::exception& error) {
        return "Performance journal write failed; action/recording outcomes are unchanged: " + std::string(error.what());
    }
    return std::nullopt;
}

void InspectionMetricsJournal::attachClientUsage(const std::string& actionID, const RecordingCore::ClientUsage& usage,
                                                 const std::function<bool(const std::string&)>& isRecordedAction) {
    if (!isRecordedAction || !isRecordedAction(actionID))
        throw RecordingError::invalid("Unknown action ID.");
    InspectionMetrics metrics(PlatformKit::UUID::random().text(), clientUsageTool);
    metrics.actionID = actionID;
    metrics.clientUsage = usage;
    if (const auto warning = finishInspectionMetrics(metrics))
        throw RecordingError::io(*warning);
}

} // namespace RecordingKit
