#include "VudodUro/Listening/WhisperModelStore.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/VudodUroError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VudodUro {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

double modificationSeconds(const struct stat& info) {
    return static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
}

} // namespace

const std::vector<WhisperModel>& WhisperModel::catalogue() {
    static const std::vector<WhisperModel> rows = {
        {"whisper-large-v3-turbo-Q8_0", "Whisper Large v3 Turbo", "whisper-large-v3-turbo-Q8_0.gguf", 886'381'824, "", "", "Apache-2.0"},
        {"whisper-large-v3-Q6_K", "Whisper Large v3", "whisper-large-v3-Q6_K.gguf", 1'297'130'208, "", "", "Apache-2.0"},
        {"whisper-small-Q8_0", "Whisper Small", "whisper-small-Q8_0.gguf", 269'751'136, "", "", "Apache-2.0"},
        {"whisper-base-Q8_0", "Whisper Base", "whisper-base-Q8_0.gguf", 84'962'880, "", "", "Apache-2.0"},
    };
    return rows;
}

const WhisperModel& WhisperModel::largeV3Turbo() { return catalogue().front(); }

std::string WhisperModelStore::sha256(int descriptor, std::int64_t size, const Progress& progress, std::stop_token stop) {
    PlatformKit::SHA256Hasher hasher;
    std::vector<char> chunk(8'388'608);
    std::int64_t done = 0, lastPercent = -1;
    for (;;) {
        std::size_t filled = 0;
        while (filled < chunk.size()) {
            const ssize_t got = ::read(descriptor, chunk.data() + filled, chunk.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw PlatformKit::SystemError("Could not read the model file", errno);
            if (got == 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        if (filled == 0)
            break;
        if (stop.stop_requested())
            throw CancellationError();
        hasher.update(std::string_view(chunk.data(), filled));
        done += static_cast<std::int64_t>(filled);
        const std::int64_t percent = size < 1 ? 100 : done * 100 / size;
        if (percent != lastPercent) {
            lastPercent = percent;
            if (progress)
                progress(static_cast<double>(std::min<std::int64_t>(percent, 100)) / 100.0);
        }
    }
    return hasher.finishHex();
}

std::pair<WhisperModel, std::string> WhisperModelStore::check(const std::filesystem::path& file,
                                                              const std::vector<WhisperModel>& catalogue,
                                                              const Progress& progress, std::stop_token stop) {
    const std::string name = file.filename().string();
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw VudodUroError::listening(name + " is not a file that can be read.");
    const WhisperModel& preferred = WhisperModel::largeV3Turbo();
    if (lower(file.extension().string()) != ".gguf")
        throw VudodUroError::listening(name + " is not a Whisper model for transcribe.cpp: choose a .gguf file, such as " +
                                       preferred.fileName + ".");
    const PlatformKit::FileDescriptor handle = PlatformKit::openRegularFile(file);
    char magic[4] = {};
    const ssize_t got = ::pread(handle.get(), magic, 4, 0);
    if (got != 4 || std::string_view(magic, 4) != "GGUF")
        throw VudodUroError::listening(name + " is not a GGUF model file.");
    const auto row = std::find_if(catalogue.begin(), catalogue.end(),
                                  [&](const WhisperModel& model) { return model.size == info.st_size; });
    if (row == catalogue.end())
        throw VudodUroError::listening(name + " is not one of the Whisper models Wendlorin can check. Choose " +
                                       preferred.fileName + " (" +
                                       PlatformKit::byteCountText(static_cast<std::uint64_t>(preferred.size)) +
                                       "), or download it here.");
    if (::lseek(handle.get(), 0, SEEK_SET) < 0)
        throw PlatformKit::SystemError("Could not read " + file.string(), errno);
    const std::string digest = sha256(handle.get(), row->size, progress, stop);
    if (digest != row->sha256)
        throw VudodUroError::listening(name + " has the size of " + row->fileName + " but not its contents (SHA-256 " +
                                       digest.substr(0, 12) + "\u2026, expected " + row->sha256.substr(0, 12) +
                                       "\u2026): it is damaged or a different build. Download the model instead.");
    return {*row, digest};
}

void WhisperModelStore::moved(const std::filesystem::path& from, const std::filesystem::path& to) const {
    DodedaZid::JSONValue record;
    try {
        record = DodedaZid::JSONParser::parse(PlatformKit::readRegularFile(choiceFile(), 1 << 20));
    } catch (const std::exception&) {
        return;
    }
    const DodedaZid::JSONValue* path = record["path"];
    for (const char* key : {"model", "path", "size", "sha256", "modified", "downloaded", "checkedAt"})
        if (!record.isObject() || !record[key])
            return;
    if (!path->isString() || std::filesystem::path(*path->stringValue()).lexically_normal() != from.lexically_normal())
        return;
    struct stat info {};
    if (::stat(to.c_str(), &info) != 0)
        throw PlatformKit::SystemError("Could not read " + to.string(), errno);
    DodedaZid::JSONObject& object = *record.objectValue();
    object.set("path", DodedaZid::JSONValue(to.lexically_normal().string()));
    object.set("modified", DodedaZid::JSONValue(modificationSeconds(info)));
    std::filesystem::create_directories(folder);
    PlatformKit::writeFileAtomically(choiceFile(), DodedaZid::JSONWriter::encode(record, {true, true, false}));
}

} // namespace VudodUro
