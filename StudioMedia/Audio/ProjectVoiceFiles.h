#pragma once
// How the mixer reads narration voices and recorded app sound: windows of 16-bit samples
// from canonical 48 kHz mono WAV files (44-byte header, sample i at byte 44 + 2i), and the
// one implementation of both readers over a tutorial folder.
#include "StudioMedia/Audio/AudioPlan.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace StudioMedia {

class VoiceSampleReader {
public:
    virtual ~VoiceSampleReader() = default;
    // The byte size of the beat's voice file, or none when it cannot be read.
    virtual std::optional<std::int64_t> size(const NarrationBeat& beat) = 0;
    // count samples of the beat's voice from sample offset.
    virtual std::vector<std::int16_t> samples(const NarrationBeat& beat, std::int64_t offset, std::int64_t count) = 0;
};

class AppSoundSampleReader {
public:
    virtual ~AppSoundSampleReader() = default;
    // The declared sample count of a recording, after its header is checked.
    virtual std::int64_t appSoundLength(const std::string& path) = 0;
    virtual std::vector<std::int16_t> appSound(const std::string& path, std::int64_t offset, std::int64_t count) = 0;
};

// Both readers for one tutorial folder. Files stay open between reads, at most
// maxOpenFiles at a time (the least recently used one is closed first), so a long
// tutorial never runs out of descriptors; one lock covers the table and every read.
class ProjectVoiceFiles : public VoiceSampleReader, public AppSoundSampleReader {
public:
    static constexpr std::size_t maxOpenFiles = 64;

    explicit ProjectVoiceFiles(std::filesystem::path root);
    ~ProjectVoiceFiles() override;
    ProjectVoiceFiles(const ProjectVoiceFiles&) = delete;
    ProjectVoiceFiles& operator=(const ProjectVoiceFiles&) = delete;

    std::optional<std::int64_t> size(const NarrationBeat& beat) override;
    std::vector<std::int16_t> samples(const NarrationBeat& beat, std::int64_t offset, std::int64_t count) override;
    std::int64_t appSoundLength(const std::string& path) override;
    std::vector<std::int16_t> appSound(const std::string& path, std::int64_t offset, std::int64_t count) override;

    const std::filesystem::path& root() const { return root_; }
    // How many files are open now.
    std::size_t openFiles();

private:
    std::filesystem::path url(const NarrationBeat& beat) const;
    std::vector<std::int16_t> window(const std::filesystem::path& file, const std::string& name, std::int64_t offset,
                                     std::int64_t count);
    int handle(const std::string& file);

    struct Open {
        int fd;
        std::list<std::string>::iterator use;
    };
    std::filesystem::path root_;
    std::mutex lock_;
    std::unordered_map<std::string, Open> handles_;
    // Most recently used first.
    std::list<std::string> uses_;
};

// Opens a file for reading only when it is a regular file, never waiting on a FIFO; throws
// PlatformKit::SystemError ("Could not read <path>: ...") as PlatformKit::readRegularFile does.
int openRegularFile(const std::filesystem::path& path);
// The whole of a regular file, refused (EFBIG) beyond the 4 GB a WAV file can hold.
std::string readWAVFile(const std::filesystem::path& path);

} // namespace StudioMedia
