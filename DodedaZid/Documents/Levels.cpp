#include "DodedaZid/Documents/Levels.h"

#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/Files/MountPoints.h"
#include "PlatformKit/System/UserFolders.h"
#include "PlatformKit/Text/PlainTextOrder.h"

#include <algorithm>
#include <system_error>

namespace DodedaZid {

namespace {

// The absolute path with "." and ".." resolved by name and no trailing "/"; symbolic links
// are not resolved. Both sides of every comparison of the walk take this form.
std::filesystem::path standardised(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    std::filesystem::path normal = absolute.lexically_normal();
    if (normal.has_relative_path() && !normal.has_filename())
        normal = normal.parent_path();
    return normal;
}

bool entryExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

// The sentence of a level file that failed: its path, ": " and the error's own text (the
// message of a StudioError, the parser's description of a syntax error).
std::string problem(const std::filesystem::path& file, const std::exception& error) {
    return file.string() + ": " + error.what();
}

// The parsed JSON of a file, none when it cannot be read or parsed.
std::optional<JSONValue> readJSON(const std::filesystem::path& file) {
    try {
        return ProjectDisk::readJSON(file.string());
    } catch (const StudioError&) {
        return std::nullopt;
    }
}

void writeLevelFile(const std::filesystem::path& file, const JSONValue& document) {
    PlatformKit::writeFileAtomically(file, JSONWriter::pretty(document) + "\n");
}

} // namespace

Levels Levels::find(const std::filesystem::path& folder) {
    const std::filesystem::path home = standardised(PlatformKit::homeFolder());
    std::filesystem::path current = standardised(folder);
    Levels levels;
    while (true) {
        if (!levels.collection && !levels.project) {
            const std::filesystem::path file = current / WendlorinCollection::fileName;
            if (entryExists(file)) {
                try {
                    levels.collection = Level<WendlorinCollection>{WendlorinCollection::read(file).collection, current};
                } catch (const std::exception& error) {
                    levels.problems.push_back(problem(file, error));
                }
            }
        }
        if (!levels.project) {
            const std::filesystem::path file = current / WendlorinProject::fileName;
            if (entryExists(file)) {
                try {
                    levels.project = Level<WendlorinProject>{
                        WendlorinProject::fromJSON(JSONParser::parse(ProjectDisk::read(file.string()))), current};
                } catch (const std::exception& error) {
                    levels.problems.push_back(problem(file, error));
                }
            }
        }
        if (levels.project)
            break;
        // The home folder, the root and the root of a mounted file system are searched
        // and end the walk.
        if (current == home || current == current.root_path() || PlatformKit::isMountRoot(current))
            break;
        const std::filesystem::path parent = current.parent_path();
        if (parent == current)
            break;
        current = parent;
    }
    return levels;
}

Levels Levels::findForTutorial(const std::filesystem::path& tutorialFolder) {
    return find(standardised(tutorialFolder).parent_path());
}

std::vector<Levels::Link> Levels::chain() const {
    std::vector<Link> links;
    if (collection)
        links.push_back({collection->model.settings, collectionLevel});
    if (project)
        links.push_back({project->model.settings, projectLevel});
    return links;
}

std::optional<WendlorinCollection::LessonEntry> Levels::lesson(const std::filesystem::path& tutorialFolder) {
    const std::optional<JSONValue> tutorial = readJSON(tutorialFolder / "tutorial.json");
    const JSONValue* id = tutorial ? (*tutorial)["id"] : nullptr;
    if (!id || !id->isString() || id->stringValue()->empty())
        return std::nullopt;
    const Levels levels = findForTutorial(tutorialFolder);
    if (!levels.collection)
        return std::nullopt;
    return levels.collection->model.lesson(*id->stringValue());
}

std::filesystem::path Levels::defaultCollection(const std::filesystem::path& library) {
    const std::filesystem::path project = library / defaultProjectName;

    std::vector<std::string> collections;
    std::error_code error;
    for (std::filesystem::directory_iterator it(project, error), end; !error && it != end; it.increment(error)) {
        if (entryExists(it->path() / WendlorinCollection::fileName))
            collections.push_back(it->path().filename().string());
    }
    std::sort(collections.begin(), collections.end(), PlatformKit::plainTextLess);

    std::filesystem::path chosen = project / defaultCollectionName;
    if (std::find(collections.begin(), collections.end(), defaultCollectionName) == collections.end() && !collections.empty())
        chosen = project / collections.front();

    PlatformKit::createFolders(chosen, 0777);
    if (!entryExists(project / WendlorinProject::fileName))
        writeLevelFile(project / WendlorinProject::fileName,
                       JSONObject{{"version", 1}, {"title", std::string(defaultProjectName)}});
    if (!entryExists(chosen / WendlorinCollection::fileName))
        writeLevelFile(chosen / WendlorinCollection::fileName,
                       JSONObject{{"version", 1},
                                  {"title", chosen.filename().string()},
                                  {"lessons", JSONValue(JSONValue::Array())}});
    return chosen;
}

std::filesystem::path Levels::collectionReviewFile(const std::filesystem::path& collectionFolder, std::string_view phase) {
    return collectionFolder / (".production/collection-review-" + std::string(phase) + ".json");
}

bool Levels::collectionHasOutline(const std::filesystem::path& tutorialFolder) {
    const Levels levels = findForTutorial(tutorialFolder);
    if (!levels.collection)
        return false;
    const std::optional<JSONValue> review = readJSON(collectionReviewFile(levels.collection->folder, "planned"));
    const JSONValue* rows = review ? (*review)["rows"] : nullptr;
    if (!rows || !rows->isArray())
        return false;
    return std::any_of(rows->arrayValue()->begin(), rows->arrayValue()->end(), [](const JSONValue& row) {
        const JSONValue* check = row["check"];
        return check && check->stringValue() && *check->stringValue() == "independent-outline";
    });
}

} // namespace DodedaZid
