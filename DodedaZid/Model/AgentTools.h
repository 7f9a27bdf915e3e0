#pragma once
// Which tool each tool server offers to agents, and the sentence that refuses a tool
// that is not for them: the scene-recording steps belong to `wendlorin record`, and the
// alignment and framing contexts are reached through the edit tools.
#include <string>
#include <string_view>

namespace DodedaZid::AgentTools {

enum class Server { studio, recorder };

// Whether that server offers the tool to agents (names compared exactly, case included).
bool offers(std::string_view tool, Server server);
// Whether the studio engine serves the tool to agents at all; the command tools count.
bool serves(std::string_view tool);
// The sentence that refuses the tool.
std::string refusal(std::string_view tool);

} // namespace DodedaZid::AgentTools
