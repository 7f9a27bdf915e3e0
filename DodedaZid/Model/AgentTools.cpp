#include "DodedaZid/Model/AgentTools.h"

#include <set>

namespace DodedaZid::AgentTools {
namespace {

using NameSet = std::set<std::string, std::less<>>;

const NameSet& recorderToolsOffered() {
    static const NameSet names = {
        "permissions", "app", "window", "recording_windows", "see", "recording_status",
        "recording_cdp_targets", "recording_cdp_inspect", "recording_cdp_bridge",
        "recording_restore_desktop", "recording_recover_drag", "recording_recover_focus",
        "recording_cdp_recover", "recording_native_recover"};
    return names;
}

// The steps that the `wendlorin record` command carries out itself.
const NameSet& studioToolsOfCommands() {
    static const NameSet names = {"studio_prepare_capture", "studio_finish_take", "studio_import_take"};
    return names;
}

// The contexts behind the edit tools.
const NameSet& studioToolsOfTheEdit() {
    static const NameSet names = {"studio_alignment_context", "studio_save_alignment_evidence",
                                  "studio_framing_context",   "studio_suggest_framing",
                                  "studio_preview_framing",   "studio_accept_framing"};
    return names;
}

bool contains(const NameSet& names, std::string_view tool) { return names.find(tool) != names.end(); }

} // namespace

bool offers(std::string_view tool, Server server) {
    switch (server) {
    case Server::recorder:
        return contains(recorderToolsOffered(), tool);
    case Server::studio:
        return !contains(studioToolsOfTheEdit(), tool) && !contains(studioToolsOfCommands(), tool);
    }
    return false;
}

bool serves(std::string_view tool) { return !contains(studioToolsOfTheEdit(), tool); }

std::string refusal(std::string_view tool) {
    std::string text(tool);
    if (contains(studioToolsOfTheEdit(), tool))
        return text + " is not a tool for agents. Check a scene's edit with studio_edit_check and change it "
                      "with studio_edit; studio_look shows it.";
    return text + " is not a tool for agents: the command `wendlorin record PROJECT SCENE` records a scene "
                  "from the steps in its plan, and prepares, runs and imports the take itself.";
}

} // namespace DodedaZid::AgentTools
