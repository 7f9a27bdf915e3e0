#pragma once
// The Whisper models that on-device listening can use: the fixed catalogue of model files,
// the check that a file on disk is exactly one of them, the record of the chosen file
// ("whisper-model.json") with its state, and the download of a catalogue model.
//
// The hub address, the account that owns the model repositories and each model's pinned
// revision and SHA-256 come from the settings store (key "whisperModelSources"); a model
// without a configured revision or digest has an empty url or sha256: no file passes its
// check, and its download is refused before any transfer.
#include "PlatformKit/Defaults/Defaults.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VudodUro {

// Where the catalogue's files come from.
struct WhisperModelSources {
    static constexpr std::string_view key = "whisperModelSources";

    // The model hub, without a final "/".
    std::string hub = "https://huggingface.co";
    // The account that owns the model repositories; empty when not configured.
    std::string owner;
    // By model id: the pinned revision (40 lower-case hexadecimal digits) and the SHA-256
    // of that revision's file (64).
    std::map<std::string, std::string> revision;
    std::map<std::string, std::string> sha256;

    // From {"hub", "owner", "revision": {id: …}, "sha256": {id: …}} in the settings store;
    // members that are missing, of the wrong type or not usable keep their defaults.
    static WhisperModelSources read(const PlatformKit::Defaults& defaults);
};

struct WhisperModel {
    std::string id;
    std::string name;
    // The model's file name on disk and on the model hub.
    std::string fileName;
    std::int64_t size = 0;
    // The expected digest of the pinned file; empty when not configured.
    std::string sha256;
    // hub/owner/repository/resolve/revision/fileName?download=true; empty when the owner or
    // the revision is not configured.
    std::string url;
    std::string license;

    // The size as the file-size text shown to the person (1 kB = 1,000 bytes).
    std::string sizeText() const;

    // The four models, in the order every list shows them, with the application's sources
    // (read once, on first use).
    static const std::vector<WhisperModel>& catalogue();
    // The same four rows with the given sources.
    static std::vector<WhisperModel> catalogue(const WhisperModelSources& sources);
    static const WhisperModel& largeV3Turbo();
    // The model offered first: Whisper Large v3 Turbo.
    static const WhisperModel& defaultModel() { return largeV3Turbo(); }
    // The catalogue row with exactly this id.
    static std::optional<WhisperModel> named(std::string_view id);
    bool operator==(const WhisperModel&) const = default;
};

// The record of the chosen model file.
struct WhisperModelChoice {
    // The id of the catalogue model the file was found to be.
    std::string model;
    // The file's absolute path.
    std::string path;
    std::int64_t size = 0;
    std::string sha256;
    // The file's modification time when it was checked, seconds since 1970 (0 when none).
    double modified = 0;
    // Whether the store downloaded the file into its models folder.
    bool downloaded = false;
    // "2025-01-31T09:05:00Z".
    std::string checkedAt;

    std::filesystem::path file() const { return path; }
    bool operator==(const WhisperModelChoice&) const = default;
};

struct WhisperModelStore {
    using Progress = std::function<void(double)>;

    enum class Phase { downloading, checking };

    // What the choice file says now.
    struct State {
        enum class Kind { none, ready, unusable };
        Kind kind = Kind::none;
        std::optional<WhisperModelChoice> choice;
        // Why an unusable record no longer fits, as shown to the person.
        std::string reason;
        bool operator==(const State&) const = default;
    };

    // The folder that holds the choice file.
    std::filesystem::path folder;
    // The owner's models folder, asked anew at each use; without it "models" in folder.
    std::function<std::filesystem::path()> models;
    // The models a file is checked against.
    std::vector<WhisperModel> catalogue = WhisperModel::catalogue();

    std::filesystem::path modelsFolder() const { return models ? models() : folder / "models"; }
    std::filesystem::path choiceFile() const { return folder / "whisper-model.json"; }

    // The record against the file on disk (size and modification time; no digest).
    State state() const;
    // The chosen model when it can be used; an unusable record whose file still exists is
    // checked again and recorded anew. Throws the unusable reason when the file is gone.
    std::optional<WhisperModelChoice> readyModel(const Progress& progress = nullptr, std::stop_token stop = {}) const;
    // Checks the file against the catalogue and records it as the choice.
    WhisperModelChoice use(const std::filesystem::path& file, bool downloaded, const Progress& progress = nullptr,
                           std::stop_token stop = {}) const;
    // Downloads a catalogue model into the models folder, checks it, and records it.
    // Throws listening errors (no configured digest or address, too little free space, a
    // failed download or check), CancellationError when stop is requested; no partial
    // file is left and the choice file is unchanged on failure.
    WhisperModelChoice download(const WhisperModel& model,
                                const std::function<void(Phase, double)>& progress = nullptr,
                                std::stop_token stop = {}) const;
    // Forgets the choice, deleting the model file only when this store downloaded it into
    // its models folder.
    void remove() const;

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
    // Catalogue models the Fernhale application already downloaded (by size only), in
    // catalogue order.
    std::vector<std::filesystem::path> fernhaleCopies(const std::optional<std::filesystem::path>& applicationSupport) const;

private:
    std::optional<WhisperModelChoice> readChoice() const;
    void save(const WhisperModelChoice& choice) const;
};

} // namespace VudodUro
