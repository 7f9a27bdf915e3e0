#pragma once
// Stored voices processed again when an audio step of the voice store improves: the
// clean-up of the endings of voices made by "elevenlabs" ("tailCleanupVersion") and the
// trim of silences of any stored voice ("trimVersion"); an entry without the number is at
// version 0. Voices below the wanted version go to a rewrite function the caller
// supplies, and the entries that come back are set into the scene state documents, unless
// the documents or the stored voice itself changed meanwhile.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/VoiceParts.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DodedaZid::StudioVoices {

// Takes the part and its stored entry as compact JSON; gives none when the voice needs
// nothing, or the new entry as JSON bytes; throws on failure. A new entry whose "path"
// differs from the old one's means a new audio file was written.
using Rewrite = std::function<std::optional<std::string>(const Part& part, const std::string& entry)>;

struct StoredVoiceRewrite {
    struct Rewritten {
        Part part;
        JSONValue entry;
        bool changed = false;
        bool operator==(const Rewritten&) const = default;
    };
    std::vector<Rewritten> rewritten;
    std::map<std::string, std::string> skipped;
    std::optional<std::string> stoppedReason;
    bool operator==(const StoredVoiceRewrite&) const = default;
};

struct TailRepairResult {
    std::vector<std::string> repaired;
    std::vector<std::string> checked;
    std::map<std::string, std::string> skipped;
    std::optional<std::string> stoppedReason;
    bool changedProject() const { return !repaired.empty() || !checked.empty(); }
    bool operator==(const TailRepairResult&) const = default;
};

struct VoiceTrimResult {
    struct Trimmed {
        std::string id;
        std::string sceneId;
        std::string itemId;
        double cutSeconds = 0;
        std::optional<std::string> oldSha;
        std::optional<std::string> newSha;
        bool operator==(const Trimmed&) const = default;
    };
    std::vector<Trimmed> trimmed;
    std::vector<std::string> checked;
    std::map<std::string, std::string> skipped;
    std::optional<std::string> stoppedReason;
    bool changedProject() const { return !trimmed.empty() || !checked.empty(); }
    bool operator==(const VoiceTrimResult&) const = default;
};

// Quick checks on the loaded project alone.
bool mayNeedTailRepairs(const Project& project, double below);
bool mayNeedTrims(const Project& project, double version);

// "ready" parts without an own recording whose clip is an "elevenlabs" voice below the
// version, and "ready" parts whose clip is below the trim version.
std::vector<Part> tailRepairsNeeded(const Project& project, const ProjectCompilation& compilation,
                                    double below);
std::vector<Part> trimsNeeded(const Project& project, const ProjectCompilation& compilation, double below);

TailRepairResult repairStoredTails(const Project& project, const ProjectCompilation& compilation,
                                   double version, const Rewrite& repair);
VoiceTrimResult trimStoredVoices(const Project& project, const ProjectCompilation& compilation,
                                 double version, const Rewrite& trim);

// The shared engine: per scene a project change guard, the rewrites, and one write of the
// scene state. stopped gives the reason for a changed path; replaced is the reason for a
// voice replaced since the compile.
StoredVoiceRewrite rewriteStoredVoices(const Project& project, const ProjectCompilation& compilation,
                                       const std::vector<Part>& parts,
                                       const std::function<std::string(const std::string& path)>& stopped,
                                       const std::string& replaced, const Rewrite& rewrite);

} // namespace DodedaZid::StudioVoices
