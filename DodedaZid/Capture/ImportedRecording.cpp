#include "DodedaZid/Capture/ImportedRecording.h"

#include "DodedaZid/Capture/TakePictureFiles.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Files/FileIO.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

namespace DodedaZid::ImportedRecording {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t noteLimit = 1 << 20;

std::string lowerExtension(const fs::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

std::optional<std::uintmax_t> regularFileSize(const fs::path& file) {
    std::error_code error;
    const auto status = fs::symlink_status(file, error);
    if (error || !fs::is_regular_file(status))
        return std::nullopt;
    const auto bytes = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    return bytes;
}

std::string utcNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm fields{};
    gmtime_r(&now, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

// A take path the note may name: project-relative, without NUL or ".." components.
bool safeTakePath(const std::string& take) {
    if (take.empty() || take.starts_with("/") || take.find('\0') != std::string::npos)
        return false;
    for (const auto& component : fs::path(take))
        if (component == "..")
            return false;
    return true;
}

std::optional<std::string> noteTake(const fs::path& folder) {
    try {
        const JSONValue note = JSONParser::parse(PlatformKit::readRegularFile(folder / noteName, noteLimit));
        const JSONValue* take = note["take"];
        if (note.isObject() && take && take->isString())
            return *take->stringValue();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace

bool slim(const std::string& recording, const std::string& project, const std::string& take) {
    try {
        if (recording.find('\0') != std::string::npos || project.find('\0') != std::string::npos || !safeTakePath(take))
            return false;
        const fs::path package = ProjectDisk::resolved(recording);
        const fs::path projectRoot = ProjectDisk::resolved(project);
        if (package.parent_path() != projectRoot / "recordings" || !package.filename().string().starts_with("take-"))
            return false;
        const fs::path takeFolder = fs::path(project) / take;

        std::vector<fs::path> marked;
        std::error_code error;
        for (fs::recursive_directory_iterator it(package, error), end; it != end; it.increment(error)) {
            if (error)
                return false;
            std::error_code kind;
            if (!it->is_regular_file(kind) || it->is_symlink(kind))
                continue;
            const std::string relative = fs::relative(it->path(), package).string();
            const std::string extension = lowerExtension(it->path());
            if (relative == noteName || extension == "json" || extension == "jsonl")
                continue;
            if (TakePictureFiles::isConverted(relative) &&
                regularFileSize(takeFolder / TakePictureFiles::avifName(relative))) {
                marked.push_back(it->path());
                continue;
            }
            const auto own = regularFileSize(it->path());
            const auto copy = regularFileSize(takeFolder / relative);
            if (!own || !copy || *own != *copy)
                return false;
            marked.push_back(it->path());
        }
        if (error)
            return false;

        JSONObject note;
        note.set("importedAt", utcNow());
        note.set("take", take);
        PlatformKit::writeFileAtomically(package / noteName, JSONWriter::pretty(JSONValue(std::move(note))) + "\n");

        for (const fs::path& file : marked)
            fs::remove(file, error);
        std::vector<fs::path> entries;
        for (fs::recursive_directory_iterator it(package, error), end; it != end; it.increment(error)) {
            if (error)
                break;
            entries.push_back(it->path());
        }
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            std::error_code kind;
            if (fs::is_directory(fs::symlink_status(*it, kind)) && fs::is_empty(*it, kind) && !kind)
                fs::remove(*it, kind);
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<std::string> importedTake(const std::string& recording) {
    if (recording.find('\0') != std::string::npos)
        return std::nullopt;
    return noteTake(recording);
}

std::string resolve(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return path;
    std::error_code error;
    if (fs::exists(path, error))
        return path;
    const fs::path file = fs::path(path).lexically_normal();
    fs::path folder = file.parent_path();
    for (int level = 0; level < 3 && !folder.empty(); ++level, folder = folder.parent_path()) {
        const auto take = noteTake(folder);
        if (!take)
            continue;
        if (!safeTakePath(*take))
            return path;
        const fs::path relative = file.lexically_relative(folder);
        const std::string candidate = TakePictureFiles::path((folder.parent_path().parent_path() / *take / relative).string());
        return fs::exists(candidate, error) ? candidate : path;
    }
    return path;
}

} // namespace DodedaZid::ImportedRecording
