#pragma once
// The import of narration items' own recordings: after a compile, every part whose status
// is "import-needed" has its recording read and handed to an importer that stores it as
// the item's voice; the stored entry goes into the scene state document, and a failed
// import is recorded there so that the next compile reports it until the recording
// changes. The import stops early, keeping what it has done, when another process owns
// the project, when a document the scene depends on changes meanwhile, or when the
// scene's recorded movie changes.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/VoiceParts.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::StudioVoices {

struct AutoImportResult {
    // "<sceneId>/<itemId>" of each item whose voice was stored, in order.
    std::vector<std::string> imported;
    std::map<std::string, std::string> failed;
    std::optional<std::string> stoppedReason;

    bool changedProject() const { return !imported.empty() || !failed.empty(); }
    bool operator==(const AutoImportResult&) const = default;
};

// Stores the recording as the part's voice and gives the stored entry; throws on failure.
using Importer = std::function<JSONValue(const Part& part, const ProjectFiles::FileInfo& recording,
                                         const std::string& bytes)>;

AutoImportResult autoImport(const Project& project, const ProjectCompilation& compilation,
                            const Importer& importer);

// The message of a failure as the person reads it.
std::string failureText(const std::exception& error);

} // namespace DodedaZid::StudioVoices
