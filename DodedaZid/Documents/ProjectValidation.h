#pragma once
// The read-only check of a whole tutorial folder: tutorial.json, every scene the tutorial
// lists, the take records in each scene's takes folder, the safety of every path a
// document names, the presence of recordings and narration audio, the references between
// scenes, takes and their events, and the documentation documents. It collects every
// problem rather than stopping at the first: errors make the studio refuse to open or
// compile the project, warnings name what is left out or falls back. Schemas, identities,
// paths and presence only; media are never opened and timing is not measured.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid {

struct ProjectValidation {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // Scenes of sceneOrder whose documents were read, valid and had the right id.
    std::int64_t sceneCount = 0;
    // Take records that were read, valid, correctly named and usable.
    std::int64_t takeCount = 0;
    // The folder has documentation/index.json.
    bool documentation = false;

    static constexpr std::string_view note =
        "Read-only schema/path checks passed. Media decoding/timing is not checked here.";

    // The check of the tutorial folder at an absolute path. Never fails: every problem
    // becomes an error or a warning. Reads the folder afresh and takes no lock.
    static ProjectValidation run(const std::string& root);
    // The check as it would be with the document at a project-relative path holding
    // bytes, before they are written.
    static ProjectValidation runReplacing(const std::string& root, const std::string& path, std::string bytes);

    bool valid() const { return errors.empty(); }

    // Throws StudioError when there are errors: the not-a-tutorial message when the first
    // is "tutorial.json: file is missing.", else "The project is not valid: <first error>"
    // with the count of the further ones.
    void require() const;

    // {valid, version 2, scenes, takes, documentation, errors, warnings (only when there
    // are any), note}.
    JSONValue json() const;

    bool operator==(const ProjectValidation&) const = default;
};

} // namespace DodedaZid
