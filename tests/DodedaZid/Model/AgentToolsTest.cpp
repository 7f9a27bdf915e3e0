#include "DodedaZid/Model/AgentTools.h"

#include <gtest/gtest.h>

namespace DodedaZid {
namespace {

using AgentTools::Server;

TEST(AgentTools, OffersAndServes) {
    struct Case {
        std::string tool;
        bool recorder;
        bool studio;
        bool served;
    };
    const std::vector<Case> cases = {
        {"see", true, true, true},
        {"recording_native_recover", true, true, true},
        {"studio_import_take", false, false, true},
        {"studio_prepare_capture", false, false, true},
        {"studio_framing_context", false, false, false},
        {"studio_save_alignment_evidence", false, false, false},
        {"studio_edit", false, true, true},
        {"Studio_Import_Take", false, true, true},
        {"SEE", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(AgentTools::offers(c.tool, Server::recorder), c.recorder);
        EXPECT_EQ(AgentTools::offers(c.tool, Server::studio), c.studio);
        EXPECT_EQ(AgentTools::serves(c.tool), c.served);
    }
}

TEST(AgentTools, RefusalsPointToTheRightWay) {
    EXPECT_EQ(AgentTools::refusal("studio_finish_take"),
              "studio_finish_take is not a tool for agents: the command `wendlorin record PROJECT SCENE` records a "
              "scene from the steps in its plan, and prepares, runs and imports the take itself.");
    EXPECT_EQ(AgentTools::refusal("studio_accept_framing"),
              "studio_accept_framing is not a tool for agents. Check a scene's edit with studio_edit_check and change "
              "it with studio_edit; studio_look shows it.");
}

} // namespace
} // namespace DodedaZid
