// A new tutorial made at the path of a clip draft takes over the draft's folder: the
// draft's clips move into the staged project, and the two folders are exchanged in one
// step, so the draft's path holds the project with the clips and nothing is ever half
// there. Whatever fails puts the clips back into the draft.
#include "DodedaZid/Documents/ProjectInit.h"

#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/StudioError.h"
#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/Files/Folders.h"
#include "PlatformKit/System/SystemError.h"

#include <filesystem>
#include <system_error>

namespace DodedaZid::ProjectInit {

namespace {

constexpr std::string_view clipEntries[] = {"clips.json", "clips", "analysis/clips"};

struct Move {
    std::string from;
    std::string to;
};

// Last move first; an entry that cannot go back stays where it is, and the creation
// keeps the staging folder that holds it.
void putBack(const std::vector<Move>& moves) {
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        try {
            PlatformKit::renameExclusively(it->to, it->from);
        } catch (const PlatformKit::SystemError&) {
        }
    }
}

// Only the file manager's view settings and an analysis folder emptied of its clips may
// stay behind in the draft: the exchange hands the rest of the old folder to the clean-up.
bool onlyLeftovers(const std::string& draft) {
    const auto holdsOnly = [](const std::string& folder, std::initializer_list<std::string_view> names) {
        std::error_code error;
        std::filesystem::directory_iterator it(folder, error);
        for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (std::find(names.begin(), names.end(), name) == names.end())
                return false;
        }
        return !error;
    };
    if (!holdsOnly(draft, {".DS_Store", "analysis"}))
        return false;
    return !ProjectDisk::isDirectory(draft + "/analysis") || holdsOnly(draft + "/analysis", {".DS_Store"});
}

} // namespace

void adopt(const std::string& draft, const std::string& into) {
    std::vector<Move> moves;
    for (std::string_view entry : clipEntries) {
        const std::string from = draft + "/" + std::string(entry);
        const std::string to = into + "/" + std::string(entry);
        if (!ProjectDisk::exists(from))
            continue;
        try {
            PlatformKit::createFolders(std::filesystem::path(to).parent_path(), 0777);
            PlatformKit::renameExclusively(from, to);
        } catch (const std::exception& failure) {
            putBack(moves);
            throw StudioError(std::string("Cannot move the draft's clips into the new project: ") +
                              failure.what());
        }
        moves.push_back({from, to});
    }
    // A file put into the draft since the creation looked at it would leave with the old
    // folder; the person moves it out first.
    if (!onlyLeftovers(draft)) {
        putBack(moves);
        throw StudioError("This draft folder holds files besides its clips (only clips.json, clips/ and "
                          "analysis/clips/ may be there); move them out first");
    }
    try {
        PlatformKit::exchangePaths(into, draft);
    } catch (const PlatformKit::SystemError& failure) {
        const std::string text = PlatformKit::errnoText(failure.error());
        putBack(moves);
        throw StudioError("Cannot create " + draft + ": " + text);
    }
}

} // namespace DodedaZid::ProjectInit
