#pragma once
// Where downloaded models live: the Whisper model files and the voice models, each below
// the application's support folder unless the person chose one models folder (settings
// key "modelsFolder") holding both as "Whisper" and "Voices"; and the move of every model
// from one pair of folders to another, renamed on one volume and copied across volumes,
// with a free-space check, progress, a rollback on failure, and the setting changed only
// once everything is in place.
#include "PlatformKit/Defaults/Defaults.h"
#include "VudodUro/Listening/WhisperModelStore.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace VudodUro {

struct ModelFolders {
    std::filesystem::path whisper;
    std::filesystem::path voices;

    // folder/Whisper and folder/Voices.
    static ModelFolders inside(const std::filesystem::path& folder);
    // listening/models and voices/models.
    static ModelFolders standard(const std::filesystem::path& listening, const std::filesystem::path& voices);
    // The catalogue's Whisper files and everything below the voices folder, in bytes.
    std::int64_t modelBytes() const;
    bool operator==(const ModelFolders&) const = default;
};

class ModelsFolderSetting {
public:
    static constexpr const char* key = "modelsFolder";

    explicit ModelsFolderSetting(PlatformKit::Defaults defaults) : defaults_(std::move(defaults)) {}
    // Over the settings store every process shares.
    static ModelsFolderSetting app() { return ModelsFolderSetting(PlatformKit::Defaults::application()); }

    // The chosen folder: a stored absolute path; none otherwise.
    std::optional<std::filesystem::path> customFolder() const;
    // Stores the standardised path, or removes the choice.
    void setCustomFolder(const std::optional<std::filesystem::path>& folder);
    ModelFolders folders(const ModelFolders& standard) const;

private:
    PlatformKit::Defaults defaults_;
};

namespace ModelsMove {

struct Item {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::int64_t size = 0;
    bool isWhisper = false;
    // The same model is already at the destination.
    bool alreadyThere = false;
    // A rename moves it.
    bool sameDisk = false;
    bool operator==(const Item&) const = default;
};

using Progress = std::function<void(std::int64_t done, std::int64_t all)>;

// Bytes of a file, or of every regular file below a folder (links not followed); 0 for
// nothing there.
std::int64_t size(const std::filesystem::path& path);
// The catalogue's Whisper files, then every entry of the voices folder not starting with
// "." (the entries of its "mlx-audio" folder one by one). Throws the model error "<folder>
// already has a different <name>. Choose another folder, or remove it there first." when
// a destination holds something else.
std::vector<Item> plan(const ModelFolders& from, const ModelFolders& to);
// Moves every model and calls commit once all are in place; on a failure everything moved
// goes back and the failure is raised. Refuses folders inside one another and a volume
// without room for the copies and 256 MiB more.
void run(const ModelFolders& from, const ModelFolders& to, const WhisperModelStore& whisper, bool copying,
         const Progress& progress, const std::function<void()>& commit);
void copyTree(const std::filesystem::path& source, const std::filesystem::path& destination,
              const std::function<void(std::int64_t)>& copied);
std::filesystem::path existingAncestor(const std::filesystem::path& path);
// Removes ".download-" and ".moving-" entries anywhere below the folder.
void removeLeftovers(const std::filesystem::path& folder);
bool isRegularFile(const std::filesystem::path& path);
// Both on one file system (st_dev).
bool sameDisk(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace ModelsMove

} // namespace VudodUro
