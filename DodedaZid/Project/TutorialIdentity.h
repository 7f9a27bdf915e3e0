#pragma once
// Tutorial ids stay unique across copied folders. A folder copied in a file manager or
// with cp keeps the id in its tutorial.json; the copy is found, told apart from the folder
// it was copied from, and given an id of its own: its tutorial.json is rewritten, its link
// to the other folder's online publication removed, and the collection lesson that named
// the old id made to name the new one.
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::TutorialIdentity {

struct Renewal {
    // Standardised absolute paths.
    std::string folder;
    std::string oldId;
    std::string newId;
    std::optional<std::string> keeper;
    // The url of the online publication whose link was removed.
    std::optional<std::string> clearedPublication;
    // The collection folder whose lessons now name the new id.
    std::optional<std::string> collection;

    // A sentence for the person or the agent.
    std::string note() const;
    bool operator==(const Renewal&) const = default;
};

// The id of the tutorial in the folder: tutorial.json's top-level "id" when it is a text
// that is not blank (spaces and tabs); none otherwise.
std::optional<std::string> id(const std::string& folder);

// Examines the folder once per process: when another tutorial folder has its id, settles
// which is the copy and renews it. Folders in temporary places outside the tutorials
// folder are left alone. Never fails.
std::optional<Renewal> claim(const std::string& folder, const std::optional<std::string>& tutorialsFolder,
                             const std::vector<std::string>& roots);
// Another tutorial folder with the id, searched in the tutorials folder, below the folder
// that holds the project above, and beside the folder.
std::optional<std::string> otherFolder(const std::string& id, const std::string& folder,
                                       const std::optional<std::string>& tutorialsFolder,
                                       const std::vector<std::string>& roots);
// Renews the copy of two folders that share an id; none when they do not, or are one.
std::optional<Renewal> resolve(const std::string& a, const std::string& b);
// The copy of the two: the unpublished one when only one links to a publication of its
// own, else the one created later, else a.
std::string whichIsCopy(const std::string& a, const std::string& b);
// Gives the folder a new id. Throws "<folder>/tutorial.json could not be read." and the
// failures of the guarded update, the publication and the collection update.
Renewal renew(const std::string& folder, const std::optional<std::string>& keeper);
// The tutorial folders below a folder, up to six levels deep, sorted.
std::vector<std::string> tutorialFolders(const std::string& folder);
// Lets every folder be examined again.
void forgetLooked();

} // namespace DodedaZid::TutorialIdentity
