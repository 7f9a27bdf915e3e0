#include "VudodUro/Synthesis/LocalVoiceModelStore.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Defaults/Defaults.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "PlatformKit/System/ISO8601.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/Listening/ModelDownload.h"
#include "VudodUro/Listening/WhisperModelStore.h"
#include "VudodUro/Storage/ModelsFolder.h"
#include "VudodUro/VudodUroError.h"

#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace VudodUro {

namespace fs = std::filesystem;
using DodedaZid::JSONObject;
using DodedaZid::JSONValue;

namespace {

// The size of the regular file at path (links followed); none when there is none.
std::optional<std::int64_t> regularFileSize(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_size);
}

bool itemExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void removeIgnoringFailure(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::string markerText(const LocalVoiceModel& model) {
    JSONObject marker;
    marker.set("checkedAt", JSONValue(PlatformKit::iso8601Text(std::chrono::system_clock::now())));
    marker.set("model", JSONValue(model.id));
    std::vector<JSONValue> parts;
    for (const auto& part : model.parts)
        parts.push_back(JSONValue(JSONObject{{"repo", JSONValue(part.repo)}, {"revision", JSONValue(part.revision)}}));
    marker.set("parts", JSONValue(std::move(parts)));
    return DodedaZid::JSONWriter::encoderPretty(JSONValue(std::move(marker)));
}

} // namespace

LocalVoiceModelStore LocalVoiceModelStore::app(const PlatformKit::EnvironmentLookup& environment) {
    const fs::path folder = appVoicesFolder(environment);
    return {folder, [folder] {
                const auto custom = ModelsFolderSetting::app().customFolder();
                return custom ? ModelFolders::inside(*custom).voices : folder / "models";
            }};
}

fs::path LocalVoiceModelStore::modelsFolder() const { return models ? models() : folder / "models"; }

fs::path LocalVoiceModelStore::partFolder(const LocalVoiceModel::Part& part) const { return modelsFolder() / part.folder(); }

fs::path LocalVoiceModelStore::readyFile(const LocalVoiceModel& model) const {
    return modelsFolder() / (model.id + ".ready.json");
}

LocalVoiceModelStore::State LocalVoiceModelStore::state(const LocalVoiceModel& model) const {
    const fs::path models = modelsFolder();
    if (!itemExists(models / (model.id + ".ready.json")))
        return State::missing();
    for (const auto& part : model.parts)
        for (const auto& file : part.files) {
            const auto size = regularFileSize(models / part.folder() / file.path);
            if (!size)
                return State::damaged(model.name + "'s file " + file.path +
                                      " is missing. Download the model again in Settings > Voices.");
            if (*size != file.size)
                return State::damaged(model.name + "'s file " + file.path +
                                      " has changed. Download the model again in Settings > Voices.");
        }
    return State::ready();
}

bool LocalVoiceModelStore::matches(const fs::path& path, const LocalVoiceModel::Part::File& file, std::stop_token stop) {
    const auto size = regularFileSize(path);
    if (!size || *size != file.size)
        return false;
    const PlatformKit::FileDescriptor descriptor = PlatformKit::openRegularFile(path);
    return WhisperModelStore::sha256(descriptor.get(), file.size, nullptr, stop) == file.sha256;
}

void LocalVoiceModelStore::download(const LocalVoiceModel& model, const Progress& progress, std::stop_token stop) const {
    for (const auto& part : model.parts)
        for (const auto& file : part.files)
            if (file.sha256.empty())
                throw VudodUroError::model(model.name + " cannot be checked after its download: the SHA-256 of its file " +
                                           file.path + " is not configured.");

    const fs::path models = modelsFolder();
    fs::create_directories(models);

    struct Item {
        const LocalVoiceModel::Part* part;
        const LocalVoiceModel::Part::File* file;
        fs::path destination;
    };
    std::vector<Item> items;
    for (const auto& part : model.parts)
        for (const auto& file : part.files)
            items.push_back({&part, &file, models / part.folder() / file.path});

    const double whole = static_cast<double>(std::max<std::int64_t>(model.size(), 1));
    const auto report = [&](Phase phase, double done) {
        if (progress)
            progress(phase, done / whole);
    };

    std::int64_t needed = 0;
    for (const auto& item : items) {
        const auto size = regularFileSize(item.destination);
        if (!size || *size != item.file->size)
            needed += item.file->size;
    }
    if (const auto available = PlatformKit::availableBytes(models))
        if (static_cast<long double>(*available) < static_cast<long double>(needed) + spareBytes)
            throw VudodUroError::model("There is not enough free space for " + model.name + " (" + model.sizeText() + ").");

    removeIgnoringFailure(readyFile(model));

    std::int64_t done = 0;
    for (const auto& item : items) {
        if (stop.stop_requested())
            throw CancellationError();
        const auto& file = *item.file;
        const fs::path parent = item.destination.parent_path();
        fs::create_directories(parent);
        if (matches(item.destination, file, stop)) {
            done += file.size;
            report(Phase::downloading, static_cast<double>(done));
            continue;
        }
        const fs::path temporary = parent / (".download-" + item.destination.filename().string());
        removeIgnoringFailure(temporary);
        try {
            ModelDownload::run(
                file.url, temporary, file.size,
                [&](double fraction) {
                    report(Phase::downloading, static_cast<double>(done) + fraction * static_cast<double>(file.size));
                },
                stop);
            report(Phase::checking, static_cast<double>(done + file.size));
            if (!matches(temporary, file, stop))
                throw VudodUroError::model(model.name + "'s file " + file.path +
                                           " did not download correctly (its size or SHA-256 is not the expected one). Try again.");
            if (itemExists(item.destination))
                fs::remove_all(item.destination);
            fs::rename(temporary, item.destination);
        } catch (...) {
            removeIgnoringFailure(temporary);
            throw;
        }
        done += file.size;
        report(Phase::downloading, static_cast<double>(done));
    }

    for (const auto& part : model.parts) {
        bool hasConfig = false;
        for (const auto& file : part.files)
            hasConfig = hasConfig || file.path == "config.json";
        const fs::path config = models / part.folder() / "config.json";
        if (!hasConfig && !itemExists(config))
            PlatformKit::writeFileAtomically(config, "{\"wendlorin\": " +
                                                         DodedaZid::JSONWriter::quote("Checked by Wendlorin against " +
                                                                                      part.repo + " at " + part.revision + ".") +
                                                         "}\n");
    }
    PlatformKit::writeFileAtomically(readyFile(model), markerText(model));
}

void LocalVoiceModelStore::remove(const LocalVoiceModel& model) const {
    removeIgnoringFailure(readyFile(model));
    for (const auto& part : model.parts) {
        const fs::path folder = partFolder(part);
        if (itemExists(folder))
            fs::remove_all(folder);
    }
}

} // namespace VudodUro
