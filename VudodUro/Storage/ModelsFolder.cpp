#include "VudodUro/Storage/ModelsFolder.h"

#include "PlatformKit/Files/ByteCountText.h"
#include "PlatformKit/Files/VolumeSpace.h"
#include "VudodUro/VudodUroError.h"

#include <algorithm>
#include <sys/stat.h>
#include <system_error>

namespace VudodUro {

namespace fs = std::filesystem;

namespace {

fs::path standardised(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool existsAt(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

// The names in a folder in ascending order; none when it cannot be listed.
std::optional<std::vector<std::string>> listing(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return std::nullopt;
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// One path lies inside the other, by text.
bool liesInside(const fs::path& inner, const fs::path& outer) {
    std::string prefix = outer.string();
    if (prefix.empty() || prefix.back() != '/')
        prefix += "/";
    return startsWith(inner.string(), prefix);
}

void removeIgnoringFailures(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

} // namespace

ModelFolders ModelFolders::inside(const fs::path& folder) { return {folder / "Whisper", folder / "Voices"}; }

ModelFolders ModelFolders::standard(const fs::path& listening, const fs::path& voices) {
    return {listening / "models", voices / "models"};
}

std::int64_t ModelFolders::modelBytes() const {
    std::int64_t bytes = ModelsMove::size(voices);
    for (const auto& model : WhisperModel::catalogue())
        bytes += ModelsMove::size(whisper / model.fileName);
    return bytes;
}

std::optional<fs::path> ModelsFolderSetting::customFolder() const {
    const auto value = defaults_.value(key);
    if (!value || !value->isString() || !startsWith(*value->stringValue(), "/"))
        return std::nullopt;
    return fs::path(*value->stringValue());
}

void ModelsFolderSetting::setCustomFolder(const std::optional<fs::path>& folder) {
    if (folder)
        defaults_.set(key, DodedaZid::JSONValue(standardised(fs::absolute(*folder)).string()));
    else
        defaults_.remove(key);
}

ModelFolders ModelsFolderSetting::folders(const ModelFolders& standard) const {
    const auto custom = customFolder();
    return custom ? ModelFolders::inside(*custom) : standard;
}

namespace ModelsMove {

std::int64_t size(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return static_cast<std::int64_t>(info.st_size);
    std::int64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
        struct stat entry {};
        if (::lstat(it->path().c_str(), &entry) == 0 && S_ISREG(entry.st_mode))
            total += static_cast<std::int64_t>(entry.st_size);
    }
    return total;
}

fs::path existingAncestor(const fs::path& path) {
    fs::path at = path;
    while (!existsAt(at) && at != at.root_path() && at.has_parent_path())
        at = at.parent_path();
    return at;
}

bool isRegularFile(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sameDisk(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

void removeLeftovers(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (startsWith(name, ".download-") || startsWith(name, ".moving-")) {
            found.push_back(it->path());
            it.disable_recursion_pending();
        }
    }
    for (const auto& path : found)
        removeIgnoringFailures(path);
}

void copyTree(const fs::path& source, const fs::path& destination, const std::function<void(std::int64_t)>& copied) {
    if (!existsAt(source))
        return;
    if (fs::is_directory(source)) {
        fs::create_directories(destination);
        const auto names = listing(source);
        if (!names)
            throw fs::filesystem_error("Could not list the folder", source, std::make_error_code(std::errc::permission_denied));
        for (const auto& name : *names)
            if (!startsWith(name, ".download-"))
                copyTree(source / name, destination / name, copied);
        return;
    }
    fs::copy_file(source, destination);
    std::error_code ignored;
    const auto modified = fs::last_write_time(source, ignored);
    if (!ignored)
        fs::last_write_time(destination, modified, ignored);
    copied(size(destination));
}

std::vector<Item> plan(const ModelFolders& from, const ModelFolders& to) {
    struct Candidate {
        fs::path source, destination;
        bool isWhisper;
    };
    std::vector<Candidate> candidates;
    for (const auto& model : WhisperModel::catalogue())
        if (isRegularFile(from.whisper / model.fileName))
            candidates.push_back({from.whisper / model.fileName, to.whisper / model.fileName, true});
    for (const auto& name : listing(from.voices).value_or(std::vector<std::string>{})) {
        if (startsWith(name, "."))
            continue;
        struct stat info {};
        if (name == "mlx-audio" && ::lstat((from.voices / name).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            for (const auto& inner : listing(from.voices / name).value_or(std::vector<std::string>{}))
                if (!startsWith(inner, "."))
                    candidates.push_back({from.voices / name / inner, to.voices / name / inner, false});
            continue;
        }
        candidates.push_back({from.voices / name, to.voices / name, false});
    }
    std::vector<Item> items;
    for (const auto& candidate : candidates) {
        Item item{candidate.source, candidate.destination, size(candidate.source), candidate.isWhisper, false, false};
        item.alreadyThere = existsAt(item.destination);
        if (item.alreadyThere) {
            bool same = false;
            if (item.isWhisper) {
                try {
                    WhisperModelStore::check(item.destination, WhisperModel::catalogue());
                    same = true;
                } catch (const std::exception&) {
                }
            } else {
                same = item.size == size(item.destination);
            }
            if (!same)
                throw VudodUroError::model(item.destination.parent_path().string() + " already has a different " +
                                           item.destination.filename().string() +
                                           ". Choose another folder, or remove it there first.");
        }
        item.sameDisk = sameDisk(item.source, existingAncestor(item.destination));
        items.push_back(std::move(item));
    }
    return items;
}

void run(const ModelFolders& fromFolders, const ModelFolders& toFolders, const WhisperModelStore& whisper, bool copying,
         const Progress& progress, const std::function<void()>& commit) {
    const ModelFolders from{standardised(fromFolders.whisper), standardised(fromFolders.voices)};
    const ModelFolders to{standardised(toFolders.whisper), standardised(toFolders.voices)};
    if (from == to) {
        commit();
        return;
    }
    for (const auto& old : {from.whisper, from.voices})
        for (const auto& chosen : {to.whisper, to.voices})
            if (old == chosen || liesInside(old, chosen) || liesInside(chosen, old))
                throw VudodUroError::model(
                    "Choose a folder that is not inside Wendlorin's own model folders, and does not contain them.");
    removeLeftovers(from.whisper);
    removeLeftovers(from.voices);
    auto items = plan(from, to);
    if (copying)
        for (auto& item : items)
            item.sameDisk = false;
    std::int64_t all = 0, toCopy = 0;
    for (const auto& item : items) {
        if (item.alreadyThere)
            continue;
        all += item.size;
        if (!item.sameDisk)
            toCopy += item.size;
    }
    if (toCopy > 0) {
        const auto available = PlatformKit::availableBytes(existingAncestor(to.voices));
        if (available && *available < static_cast<std::uint64_t>(toCopy) + 268'435'456u)
            throw VudodUroError::model("There is not enough free space there for the models (" +
                                       PlatformKit::byteCountText(static_cast<std::uint64_t>(toCopy)) + ").");
    }
    std::int64_t done = 0;
    const auto report = [&] {
        if (progress)
            progress(done, all);
    };
    report();
    std::vector<const Item*> finished;
    const auto rollBack = [&] {
        for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
            std::error_code ignored;
            if ((*it)->sameDisk)
                fs::rename((*it)->destination, (*it)->source, ignored);
            else
                fs::remove_all((*it)->destination, ignored);
        }
    };
    try {
        for (const auto& item : items) {
            if (item.alreadyThere)
                continue;
            fs::create_directories(item.destination.parent_path());
            if (item.sameDisk) {
                fs::rename(item.source, item.destination);
                done += item.size;
            } else {
                const fs::path temporary = item.destination.parent_path() / (".moving-" + item.destination.filename().string());
                removeIgnoringFailures(temporary);
                try {
                    copyTree(item.source, temporary, [&](std::int64_t bytes) {
                        done += bytes;
                        report();
                    });
                    fs::rename(temporary, item.destination);
                } catch (...) {
                    removeIgnoringFailures(temporary);
                    throw;
                }
            }
            finished.push_back(&item);
            report();
        }
        for (const auto& item : items)
            if (item.isWhisper)
                whisper.moved(item.source, item.destination);
    } catch (...) {
        rollBack();
        throw;
    }
    commit();
    for (const auto& item : items)
        if (!item.sameDisk || item.alreadyThere)
            removeIgnoringFailures(item.source);
    for (const auto& folder : {from.voices / "mlx-audio", from.voices, from.whisper}) {
        for (const auto& name : listing(folder).value_or(std::vector<std::string>{}))
            if (startsWith(name, ".download-") || startsWith(name, ".moving-") || name == ".DS_Store")
                removeIgnoringFailures(folder / name);
        if (const auto left = listing(folder); left && left->empty()) {
            std::error_code ignored;
            fs::remove(folder, ignored);
        }
    }
}

} // namespace ModelsMove

} // namespace VudodUro
