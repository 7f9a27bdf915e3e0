#pragma once
// The Whisper models that on-device listening can use: the fixed catalogue of model files,
// the check that a file on disk is exactly one of them, and the record of the chosen file
// ("whisper-model.json"), which follows the file when the models folder moves.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace VudodUro {

struct WhisperModel {
    std::string id;
    std::string name;
    // The model's file name on disk and on the model hub.
    std::string fileName;
    std::int64_t size = 0;
    // The expected digest of the pinned file; empty while the catalogue's pinned revisions
    // are not configured, so no file passes the check for that row.
    std::string sha256;
    std::string url;
    std::string license;

    // The four models, in the order every list shows them.
    static const std::vector<WhisperModel>& catalogue();
    static const WhisperModel& largeV3Turbo();
    bool operator==(const WhisperModel&) const = default;
};

struct WhisperModelStore {
    using Progress = std::function<void(double)>;

    // The folder that holds the choice file.
    std::filesystem::path folder;

    std::filesystem::path choiceFile() const { return folder / "whisper-model.json"; }

    // The catalogue row the file is, by size and SHA-256, with the file's digest. Throws
    // listening errors naming the file when it is not a readable regular .gguf file that
    // starts with "GGUF" and has the size and digest of a row.
    static std::pair<WhisperModel, std::string> check(const std::filesystem::path& file,
                                                      const std::vector<WhisperModel>& catalogue,
                                                      const Progress& progress = nullptr, std::stop_token stop = {});
    // The SHA-256 of everything from the descriptor's position to its end, read in 8 MiB
    // pieces, reporting whole percents of size.
    static std::string sha256(int descriptor, std::int64_t size, const Progress& progress = nullptr,
                              std::stop_token stop = {});
    // When the recorded choice names `from`, it names `to` from now on (with `to`'s
    // modification time); any other record, or none, is left alone.
    void moved(const std::filesystem::path& from, const std::filesystem::path& to) const;
};

} // namespace VudodUro
