#pragma once
// The on-device voice models on disk: where they live, whether a model is ready, missing
// or damaged, its download file by file (free-space check, size and SHA-256 checks,
// progress, cancellation) ending with a ready marker, and its removal.
//
// Below the voice models folder M: M/mlx-audio/<part folder>/<file path> for each file,
// ".download-<name>" beside a file while it downloads, and M/<model id>.ready.json once a
// model was downloaded and checked whole.
#include "PlatformKit/System/UserFolders.h"
#include "VudodUro/Synthesis/LocalVoiceModel.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace VudodUro {

struct LocalVoiceModelStore {
    struct State {
        enum class Kind { missing, ready, damaged };
        Kind kind = Kind::missing;
        // For a damaged model, the sentence to show.
        std::string message;

        static State missing() { return {Kind::missing, {}}; }
        static State ready() { return {Kind::ready, {}}; }
        static State damaged(std::string message) { return {Kind::damaged, std::move(message)}; }
        bool operator==(const State&) const = default;
    };

    enum class Phase { downloading, checking };
    // Called from the downloading thread with the phase and the fraction of the whole model.
    using Progress = std::function<void(Phase, double)>;

    // Space kept free beyond the files a download still needs.
    static constexpr std::int64_t spareBytes = 268'435'456;

    // The application's voice folder.
    std::filesystem::path folder;
    // Where the voice models folder is, asked afresh on every use (the person may move it);
    // when empty it is folder/"models".
    std::function<std::filesystem::path()> models;

    // The application's voice folder: "Voices" in its support folder
    // ($XDG_DATA_HOME/wendlorin/Voices, or inside the demo folder for a demo copy).
    static std::filesystem::path appVoicesFolder(const PlatformKit::EnvironmentLookup& environment) {
        return PlatformKit::applicationSupportFolder(environment) / "Voices";
    }
    // The application's store: its models live in the chosen models folder's "Voices"
    // (settings key "modelsFolder") when one is chosen, else in folder/"models".
    static LocalVoiceModelStore app(const PlatformKit::EnvironmentLookup& environment);

    std::filesystem::path modelsFolder() const;
    std::filesystem::path partFolder(const LocalVoiceModel::Part& part) const;
    std::filesystem::path readyFile(const LocalVoiceModel& model) const;

    // Missing without a marker; damaged when a file is missing or has another size (the
    // first such file in catalogue order names the sentence); else ready. Reads file
    // sizes only.
    State state(const LocalVoiceModel& model) const;
    bool isReady(const LocalVoiceModel& model) const { return state(model).kind == State::Kind::ready; }

    // Downloads whatever is not already in place with the right size and digest, checks
    // every file and writes the ready marker. Throws model errors (digests not configured,
    // too little free space, a file that did not download correctly), the download's
    // errors, file-system errors, and CancellationError when stop is requested; a failed
    // or stopped download leaves the files already in place and no marker.
    void download(const LocalVoiceModel& model, const Progress& progress = nullptr, std::stop_token stop = {}) const;
    // Deletes the marker and every part folder of the model.
    void remove(const LocalVoiceModel& model) const;

    // Whether the file at path is a regular file with the catalogue file's size and
    // SHA-256; read failures and a stop request are raised.
    static bool matches(const std::filesystem::path& path, const LocalVoiceModel::Part::File& file,
                        std::stop_token stop = {});
};

} // namespace VudodUro
