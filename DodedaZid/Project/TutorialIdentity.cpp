#include "DodedaZid/Project/TutorialIdentity.h"

#include "DodedaZid/Documents/CollectionLevel.h"
#include "DodedaZid/Documents/Levels.h"
#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/Documents/ProjectDocuments.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/UUIDSource.h"
#include "DodedaZid/Project/FolderPaths.h"
#include "DodedaZid/Publication/PublicationDocument.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/FileTimes.h"
#include "PlatformKit/System/UUID.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace DodedaZid::TutorialIdentity {

namespace {

// The folders examined in this process.
struct Looked {
    std::mutex lock;
    std::set<std::string> folders;
};

Looked& looked() {
    static Looked shared;
    return shared;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasTutorial(const std::string& folder) {
    struct stat info {};
    return ::lstat((folder + "/tutorial.json").c_str(), &info) == 0;
}

// Visible names in a folder in listing order; empty when it cannot be listed.
std::vector<std::string> visibleNames(const std::string& folder) {
    std::vector<std::string> names;
    struct CloseFolder {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseFolder> listing(::opendir(folder.c_str()));
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (!name.empty() && name.front() != '.')
            names.push_back(name);
    }
    return names;
}

bool isTakeFolder(const std::string& name) {
    return name.rfind("take-", 0) == 0 &&
           PlatformKit::UUID::parse(std::string_view(name).substr(5)).has_value();
}

void walk(const std::string& folder, int depth, std::vector<std::string>& found) {
    for (const auto& name : visibleNames(folder)) {
        const std::string entry = folder + "/" + name;
        if (!isFolder(entry))
            continue;
        if (hasTutorial(entry)) {
            found.push_back(FolderPaths::trimmed(entry));
            continue;
        }
        if (name == "node_modules" || isTakeFolder(name))
            continue;
        if (depth <= 5)
            walk(entry, depth + 1, found);
    }
}

// The (publicationId, server) of a folder's online link, or (none, none).
std::pair<std::optional<std::string>, std::optional<std::string>> publicationPair(const std::string& folder) {
    try {
        if (const auto publication = PublicationDocument::load(folder); publication && publication->online)
            return {publication->online->publicationId, publication->online->server};
    } catch (const std::exception&) {
        // An unreadable publication counts as none.
    }
    return {};
}

} // namespace

std::string Renewal::note() const {
    std::string text = keeper ? folder + " had the same tutorial id (" + oldId + ") as " + *keeper +
                                    ", so it was a copy of it; it now has an id of its own (" + newId + ")."
                              : folder + " shared its tutorial id (" + oldId +
                                    ") with another tutorial; it now has an id of its own (" + newId + ").";
    if (clearedPublication)
        text += " Its link to the other folder's publication (" + *clearedPublication +
                ") was removed: publishing it makes a link of its own.";
    if (collection)
        text += " Its lesson in " + *collection + " now names the new id.";
    text += " Copy tutorials with studio_copy_tutorial, never in the Finder or with cp.";
    return text;
}

std::optional<std::string> id(const std::string& folder) {
    try {
        const JSONValue document = JSONParser::parse(ProjectDisk::read(folder + "/tutorial.json"));
        const JSONValue* value = document["id"];
        if (!value || !value->isString())
            return std::nullopt;
        const std::string& text = *value->stringValue();
        if (text.find_first_not_of(" \t") == std::string::npos)
            return std::nullopt;
        return text;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<std::string> tutorialFolders(const std::string& folder) {
    std::vector<std::string> found;
    walk(FolderPaths::trimmed(folder), 1, found);
    std::sort(found.begin(), found.end());
    return found;
}

void forgetLooked() {
    std::lock_guard guard(looked().lock);
    looked().folders.clear();
}

std::optional<std::string> otherFolder(const std::string& tutorialId, const std::string& folder,
                                       const std::optional<std::string>& tutorialsFolder,
                                       const std::vector<std::string>& roots) {
    const std::string standard = FolderPaths::trimmed(folder);
    const std::optional<std::string> tutorials =
        tutorialsFolder ? std::optional(FolderPaths::trimmed(*tutorialsFolder)) : std::nullopt;
    std::set<std::string> seen{FolderPaths::resolved(standard)};

    std::vector<std::string> searched;
    if (tutorials)
        searched.push_back(*tutorials);
    const std::string parent = std::filesystem::path(standard).parent_path().string();
    if (const Levels levels = Levels::find(parent); levels.project)
        searched.push_back(levels.project->folder.parent_path().string());
    std::vector<std::string> kept;
    for (const auto& root : searched) {
        const std::string real = FolderPaths::resolved(root);
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const auto& k) { return FolderPaths::inside(real, k); }))
            continue;
        std::erase_if(kept, [&](const auto& k) { return FolderPaths::inside(k, real); });
        kept.push_back(real);
    }

    std::vector<std::string> candidates;
    for (const auto& root : kept)
        for (auto& found : tutorialFolders(root))
            candidates.push_back(std::move(found));
    for (const auto& name : visibleNames(parent))
        if (hasTutorial(parent + "/" + name))
            candidates.push_back(FolderPaths::trimmed(parent + "/" + name));

    for (const auto& candidate : candidates) {
        if (!seen.insert(FolderPaths::resolved(candidate)).second)
            continue;
        if (TemporaryFolders::isTemporaryTutorial(candidate, tutorials, roots))
            continue;
        if (id(candidate) == tutorialId)
            return candidate;
    }
    return std::nullopt;
}

std::string whichIsCopy(const std::string& a, const std::string& b) {
    const auto pairA = publicationPair(a);
    const auto pairB = publicationPair(b);
    if (pairA != pairB) {
        if (!pairA.first)
            return a;
        if (!pairB.first)
            return b;
    }
    const auto createdA = PlatformKit::creationDate(a);
    const auto createdB = PlatformKit::creationDate(b);
    if (createdA && createdB && *createdB > *createdA)
        return b;
    return a;
}

Renewal renew(const std::string& folder, const std::optional<std::string>& keeper) {
    const JSONObject read = ProjectDocuments::read(folder, "tutorial.json");
    const JSONValue* digest = read.get("sha256");
    const JSONValue* document = read.get("document");
    const JSONValue* oldId = document ? (*document)["id"] : nullptr;
    if (!digest || !digest->isString() || !document || !document->isObject() || !oldId || !oldId->isString())
        throw StudioError(folder + "/tutorial.json could not be read.");
    Renewal renewal;
    renewal.oldId = *oldId->stringValue();
    renewal.newId = "tutorial-" + PlatformKit::UUID::random().lowercaseText().substr(0, 12);
    JSONValue content = *document;
    content.objectValue()->set("id", renewal.newId);
    ProjectDocuments::update(folder, "tutorial.json", *digest->stringValue(), content,
                             SystemUUIDSource::shared(), std::chrono::system_clock::now());

    const std::string standard = FolderPaths::trimmed(folder);
    renewal.folder = standard;
    if (keeper)
        renewal.keeper = FolderPaths::trimmed(*keeper);

    // The copy must not keep the other folder's publication link. This is the one writer
    // of the publication text in the application, so it saves without an expected revision.
    if (auto publication = PublicationDocument::load(standard); publication && publication->online) {
        renewal.clearedPublication = publication->online->url;
        publication->online.reset();
        publication->save(standard, std::nullopt);
    }

    const Levels levels = Levels::find(std::filesystem::path(standard).parent_path());
    if (!levels.collection)
        return renewal;
    const std::string collectionFolder = levels.collection->folder.string();
    if (keeper &&
        FolderPaths::inside(FolderPaths::resolved(*keeper), FolderPaths::resolved(collectionFolder)))
        return renewal;
    if (!levels.collection->model.lesson(renewal.oldId))
        return renewal;
    WendlorinCollection::update(levels.collection->folder / WendlorinCollection::fileName,
                                [&](WendlorinCollection& collection) {
                                    for (auto& lesson : collection.lessons)
                                        for (auto& entry : lesson.tutorials)
                                            if (entry.tutorial == renewal.oldId)
                                                entry.tutorial = renewal.newId;
                                });
    renewal.collection = FolderPaths::trimmed(collectionFolder);
    return renewal;
}

std::optional<Renewal> resolve(const std::string& a, const std::string& b) {
    const auto idA = id(a);
    const auto idB = id(b);
    if (!idA || !idB || *idA != *idB)
        return std::nullopt;
    if (FolderPaths::resolved(a) == FolderPaths::resolved(b))
        return std::nullopt;
    const std::string copy = whichIsCopy(a, b);
    const std::string keeper = copy == a ? b : a;
    return renew(copy, keeper);
}

std::optional<Renewal> claim(const std::string& folder, const std::optional<std::string>& tutorialsFolder,
                             const std::vector<std::string>& roots) {
    const std::string standard = FolderPaths::trimmed(folder);
    const auto tutorialId = id(standard);
    if (!tutorialId)
        return std::nullopt;
    const std::optional<std::string> tutorials =
        tutorialsFolder ? std::optional(FolderPaths::trimmed(*tutorialsFolder)) : std::nullopt;
    if (TemporaryFolders::isTemporaryTutorial(standard, tutorials, roots))
        return std::nullopt;
    {
        std::lock_guard guard(looked().lock);
        if (!looked().folders.insert(FolderPaths::resolved(standard)).second)
            return std::nullopt;
    }
    const auto other = otherFolder(*tutorialId, standard, tutorials, roots);
    if (!other)
        return std::nullopt;
    try {
        return resolve(standard, *other);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace DodedaZid::TutorialIdentity
