#include "StudioMedia/Audio/ProjectVoiceFiles.h"

#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "StudioMedia/Audio/WAV.h"
#include "StudioMedia/Support/ProjectPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StudioMedia {

namespace {

// A WAV file's sizes are 32-bit: nothing larger is a file the mixer can use.
constexpr std::int64_t largestFile = 0x100000000LL + 44;

// Reads up to count bytes at offset; fewer only at the end of the file.
std::int64_t readAt(int fd, char* into, std::int64_t count, std::int64_t offset, const std::string& step) {
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, into + done, static_cast<std::size_t>(count - done), offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformKit::SystemError(step, errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int openRegularFile(const std::filesystem::path& path) {
    // Opened as PlatformKit::readRegularFile opens: never waiting on a FIFO or a device.
    const std::string step = "Could not read " + path.string();
    PlatformKit::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen())
        throw PlatformKit::SystemError(step, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw PlatformKit::SystemError(step, errno);
    if (!S_ISREG(info.st_mode))
        throw PlatformKit::SystemError(step, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    return fd.release();
}

std::string readWAVFile(const std::filesystem::path& path) { return PlatformKit::readRegularFile(path, largestFile); }

ProjectVoiceFiles::ProjectVoiceFiles(std::filesystem::path root) : root_(std::move(root)) {}

ProjectVoiceFiles::~ProjectVoiceFiles() {
    for (auto& [path, open] : handles_)
        ::close(open.fd);
}

std::size_t ProjectVoiceFiles::openFiles() {
    std::lock_guard guard(lock_);
    return handles_.size();
}

std::filesystem::path ProjectVoiceFiles::url(const NarrationBeat& beat) const {
    if (!beat.path)
        throw WAVError("Invalid or unrecorded narration: " + beat.segmentId + ".");
    return ProjectPath::resolve(*beat.path, root_);
}

std::optional<std::int64_t> ProjectVoiceFiles::size(const NarrationBeat& beat) {
    const auto file = url(beat);
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

std::vector<std::int16_t> ProjectVoiceFiles::samples(const NarrationBeat& beat, std::int64_t offset, std::int64_t count) {
    return window(url(beat), "Voice " + beat.segmentId, offset, count);
}

std::vector<std::int16_t> ProjectVoiceFiles::appSound(const std::string& path, std::int64_t offset, std::int64_t count) {
    return window(ProjectPath::resolve(path, root_), path, offset, count);
}

int ProjectVoiceFiles::handle(const std::string& file) {
    if (auto found = handles_.find(file); found != handles_.end()) {
        uses_.splice(uses_.begin(), uses_, found->second.use);
        return found->second.fd;
    }
    const int fd = openRegularFile(file);
    if (handles_.size() >= maxOpenFiles) {
        const auto oldest = handles_.find(uses_.back());
        ::close(oldest->second.fd);
        handles_.erase(oldest);
        uses_.pop_back();
    }
    uses_.push_front(file);
    handles_.emplace(file, Open{fd, uses_.begin()});
    return fd;
}

std::vector<std::int16_t> ProjectVoiceFiles::window(const std::filesystem::path& file, const std::string& name,
                                                    std::int64_t offset, std::int64_t count) {
    if (offset < 0 || count < 0 || count > largestFile / 2 || offset > largestFile / 2)
        throw WAVError(name + " was truncated while reading.");
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    if (count == 0)
        return out;
    std::string bytes(static_cast<std::size_t>(2 * count), '\0');
    {
        std::lock_guard guard(lock_);
        // One handle per file, however its path was spelled.
        const int fd = handle(file.lexically_normal().string());
        const auto n = readAt(fd, bytes.data(), 2 * count, 44 + 2 * offset, "Could not read " + file.string());
        if (n < 2 * count)
            throw WAVError(name + " was truncated while reading.");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::int64_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    return out;
}

std::int64_t ProjectVoiceFiles::appSoundLength(const std::string& path) {
    const auto file = ProjectPath::resolve(path, root_);
    PlatformKit::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.isOpen())
        throw WAVError("The app sound " + path + " is missing.");
    struct stat info {};
    const std::string refusal = "The app sound " + path + " is not a 48 kHz mono PCM16 WAV.";
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        throw WAVError(refusal);
    char header[44];
    const auto n = readAt(fd.get(), header, 44, 0, "Could not read " + file.string());
    const auto* b = reinterpret_cast<const unsigned char*>(header);
    const bool canonical = n == 44 && std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0 &&
                           std::memcmp(header + 12, "fmt ", 4) == 0 && b[20] == 1 && b[21] == 0 && b[22] == 1 &&
                           b[23] == 0 && b[24] == 0x80 && b[25] == 0xBB && b[26] == 0 && b[27] == 0 && b[34] == 16 &&
                           b[35] == 0 && std::memcmp(header + 36, "data", 4) == 0;
    if (!canonical)
        throw WAVError(refusal);
    const std::uint32_t dataSize = b[40] | (b[41] << 8) | (b[42] << 16) | (static_cast<std::uint32_t>(b[43]) << 24);
    return dataSize / 2;
}

} // namespace StudioMedia
