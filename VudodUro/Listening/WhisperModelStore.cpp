#include "VudodUro/Listening/WhisperModelStore.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/FileDescriptor.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "PlatformKit/System/ISO8601.h"
#include "PlatformKit/Hashing/SHA256.h"
#include "PlatformKit/System/SystemError.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/Listening/ModelDownload.h"
#include "VudodUro/Listening/ModelSourceText.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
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

WhisperModelSources WhisperModelSources::read(const PlatformKit::Defaults& defaults) {
    WhisperModelSources sources;
    const auto stored = defaults.value(key);
    if (!stored || !stored->isObject())
        return sources;
    if (const auto* hub = (*stored)["hub"]; hub && hub->isString() && ModelSourceText::isWebAddress(*hub->stringValue()))
        sources.hub = ModelSourceText::withoutFinalSlash(*hub->stringValue());
    if (const auto* owner = (*stored)["owner"]; owner && owner->isString() && ModelSourceText::isAccount(*owner->stringValue()))
        sources.owner = *owner->stringValue();
    const auto readMap = [&](const char* name, std::size_t length, std::map<std::string, std::string>& into) {
        if (const auto* values = (*stored)[name]; values && values->isObject())
            for (const auto& entry : *values->objectValue())
                if (entry.second.isString() && ModelSourceText::isHex(*entry.second.stringValue(), length))
                    into[entry.first] = *entry.second.stringValue();
    };
    readMap("revision", 40, sources.revision);
    readMap("sha256", 64, sources.sha256);
    return sources;
}

std::vector<WhisperModel> WhisperModel::catalogue(const WhisperModelSources& sources) {
    struct Row {
        const char* id;
        const char* name;
        std::int64_t size;
        const char* repository;
    };
    static constexpr Row rows[] = {
        {"whisper-large-v3-turbo-Q8_0", "Whisper Large v3 Turbo", 886'381'824, "whisper-large-v3-turbo-gguf"},
        {"whisper-large-v3-Q6_K", "Whisper Large v3", 1'297'130'208, "whisper-large-v3-gguf"},
        {"whisper-small-Q8_0", "Whisper Small", 269'751'136, "whisper-small-gguf"},
        {"whisper-base-Q8_0", "Whisper Base", 84'962'880, "whisper-base-gguf"},
    };
    std::vector<WhisperModel> models;
    for (const Row& row : rows) {
        WhisperModel model{row.id, row.name, std::string(row.id) + ".gguf", row.size, "", "", "Apache-2.0"};
        if (const auto digest = sources.sha256.find(model.id); digest != sources.sha256.end())
            model.sha256 = digest->second;
        const auto revision = sources.revision.find(model.id);
        if (!sources.owner.empty() && revision != sources.revision.end())
            model.url = sources.hub + "/" + sources.owner + "/" + row.repository + "/resolve/" + revision->second + "/" +
                        model.fileName + "?download=true";
        models.push_back(std::move(model));
    }
    return models;
}

const std::vector<WhisperModel>& WhisperModel::catalogue() {
    static const std::vector<WhisperModel> rows = catalogue(WhisperModelSources::read(PlatformKit::Defaults::application()));
    return rows;
}

const WhisperModel& WhisperModel::largeV3Turbo() { return catalogue().front(); }

std::optional<WhisperModel> WhisperModel::named(std::string_view id) {
    for (const auto& model : catalogue())
        if (model.id == id)
            return model;
    return std::nullopt;
}

std::string WhisperModel::sizeText() const {
    return PlatformKit::byteCountText(static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)));
}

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
    const WhisperModel& preferred = WhisperModel::defaultModel();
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
                                       preferred.sizeText() +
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

std::optional<WhisperModelChoice> WhisperModelStore::readChoice() const {
    DodedaZid::JSONValue record;
    try {
        record = DodedaZid::JSONParser::parse(PlatformKit::readRegularFile(choiceFile(), 1 << 20));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!record.isObject())
        return std::nullopt;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto* value = record[key];
        if (value && value->isString())
            return *value->stringValue();
        return std::nullopt;
    };
    const auto* size = record["size"];
    const auto* modified = record["modified"];
    const auto* downloaded = record["downloaded"];
    const auto model = text("model"), path = text("path"), sha = text("sha256"), checkedAt = text("checkedAt");
    if (!model || !path || !sha || !checkedAt || !size || !size->exactIntegerValue() || !modified ||
        !modified->numberValue() || !downloaded || !downloaded->boolValue())
        return std::nullopt;
    return WhisperModelChoice{*model,       *path, *size->exactIntegerValue(), *sha, *modified->numberValue(),
                              *downloaded->boolValue(), *checkedAt};
}

void WhisperModelStore::save(const WhisperModelChoice& choice) const {
    DodedaZid::JSONObject object;
    object.set("model", DodedaZid::JSONValue(choice.model));
    object.set("path", DodedaZid::JSONValue(choice.path));
    object.set("size", DodedaZid::JSONValue(choice.size));
    object.set("sha256", DodedaZid::JSONValue(choice.sha256));
    object.set("modified", DodedaZid::JSONValue(choice.modified));
    object.set("downloaded", DodedaZid::JSONValue(choice.downloaded));
    object.set("checkedAt", DodedaZid::JSONValue(choice.checkedAt));
    std::filesystem::create_directories(folder);
    PlatformKit::writeFileAtomically(choiceFile(),
                                     DodedaZid::JSONWriter::encode(DodedaZid::JSONValue(std::move(object)), {true, true, false}));
}

WhisperModelStore::State WhisperModelStore::state() const {
    const auto choice = readChoice();
    if (!choice)
        return {};
    struct stat info {};
    if (::lstat(choice->path.c_str(), &info) != 0)
        return {State::Kind::unusable, choice, "The Whisper model is no longer at " + choice->path + "."};
    if (info.st_size != choice->size)
        return {State::Kind::unusable, choice,
                "The Whisper model at " + choice->path + " has changed (" + std::to_string(info.st_size) +
                    " bytes, expected " + std::to_string(choice->size) + ")."};
    if (std::abs(modificationSeconds(info) - choice->modified) >= 0.001)
        return {State::Kind::unusable, choice, "The Whisper model at " + choice->path + " was changed after it was checked."};
    return {State::Kind::ready, choice, ""};
}

std::optional<WhisperModelChoice> WhisperModelStore::readyModel(const Progress& progress, std::stop_token stop) const {
    const State now = state();
    if (now.kind == State::Kind::none)
        return std::nullopt;
    if (now.kind == State::Kind::ready)
        return now.choice;
    struct stat info {};
    if (::lstat(now.choice->path.c_str(), &info) != 0)
        throw VudodUroError::listening(now.reason);
    return use(now.choice->file(), now.choice->downloaded, progress, stop);
}

WhisperModelChoice WhisperModelStore::use(const std::filesystem::path& file, bool downloaded, const Progress& progress,
                                          std::stop_token stop) const {
    const std::filesystem::path standard = file.lexically_normal();
    const auto checked = check(standard, catalogue, progress, stop);
    struct stat info {};
    if (::lstat(standard.c_str(), &info) != 0)
        throw PlatformKit::SystemError("Could not read " + standard.string(), errno);
    WhisperModelChoice choice{checked.first.id,     standard.string(), checked.first.size,
                              checked.second,       modificationSeconds(info), downloaded,
                              PlatformKit::iso8601Text(std::chrono::system_clock::now())};
    save(choice);
    return choice;
}

WhisperModelChoice WhisperModelStore::download(const WhisperModel& model,
                                               const std::function<void(Phase, double)>& progress,
                                               std::stop_token stop) const {
    // Without a pinned address and digest the file could not be checked: refused before
    // anything is fetched.
    if (!ModelSourceText::isDigest(model.sha256) || model.url.empty())
        throw VudodUroError::listening(model.name + " cannot be downloaded: its pinned address and SHA-256 are not configured.");
    const std::filesystem::path folderNow = modelsFolder();
    std::filesystem::create_directories(folderNow);
    if (const auto available = PlatformKit::availableBytes(folderNow))
        if (static_cast<long double>(*available) < static_cast<long double>(model.size) + 67'108'864.0L)
            throw VudodUroError::listening("There is not enough free space for " + model.name + " (" + model.sizeText() + ").");

    const std::filesystem::path partial = folderNow / (".download-" + model.fileName);
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    struct Cleanup {
        const std::filesystem::path& path;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } cleanup{partial};

    ModelDownload::run(
        model.url, partial, model.size,
        [&](double fraction) {
            if (progress)
                progress(Phase::downloading, fraction);
        },
        stop);
    if (progress)
        progress(Phase::checking, 0);
    const auto checked = check(
        partial, {model},
        [&](double fraction) {
            if (progress)
                progress(Phase::checking, fraction);
        },
        stop);

    const std::filesystem::path target = modelsFolder() / model.fileName;
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0)
        std::filesystem::remove(target);
    PlatformKit::renameExclusively(partial, target);
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        throw PlatformKit::SystemError("Could not read " + target.string(), errno);
    WhisperModelChoice choice{model.id, target.string(), model.size, checked.second, modificationSeconds(info), true,
                              PlatformKit::iso8601Text(std::chrono::system_clock::now())};
    save(choice);
    return choice;
}

void WhisperModelStore::remove() const {
    const State now = state();
    if (now.choice && now.choice->downloaded &&
        now.choice->file().lexically_normal().parent_path() == modelsFolder().lexically_normal()) {
        std::error_code ignored;
        std::filesystem::remove(now.choice->file(), ignored);
    }
    struct stat info {};
    if (::lstat(choiceFile().c_str(), &info) == 0 && ::unlink(choiceFile().c_str()) != 0)
        throw PlatformKit::SystemError("Could not delete " + choiceFile().string(), errno);
}

std::vector<std::filesystem::path> WhisperModelStore::fernhaleCopies(
    const std::optional<std::filesystem::path>& applicationSupport) const {
    std::vector<std::filesystem::path> found;
    if (!applicationSupport)
        return found;
    const std::filesystem::path search = *applicationSupport / "Fernhale Data" / "tarn-wisp" / "transcription" / "models";
    for (const auto& model : catalogue) {
        if (model.sha256.empty())
            continue;
        const std::filesystem::path candidate = search / model.id / model.sha256 / model.fileName;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && info.st_size == model.size)
            found.push_back(candidate);
    }
    return found;
}

void WhisperModelStore::moved(const std::filesystem::path& from, const std::filesystem::path& to) const {
    auto choice = readChoice();
    if (!choice || choice->file().lexically_normal() != from.lexically_normal())
        return;
    struct stat info {};
    if (::stat(to.c_str(), &info) != 0)
        throw PlatformKit::SystemError("Could not read " + to.string(), errno);
    choice->path = to.lexically_normal().string();
    choice->modified = modificationSeconds(info);
    save(*choice);
}

} // namespace VudodUro
