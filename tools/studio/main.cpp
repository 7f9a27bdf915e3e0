// studio: the engine's agent-facing tools as a command line and as an MCP server.
//
//   studio tools                 the tools offered to agents, as JSON
//   studio call TOOL [JSON]      runs one tool; prints {"ok", "value", "text"}
//   studio mcp [--recorder PATH] serves the tools over standard input and output
#include "tools/studio/MCPServer.h"
#include "tools/studio/ToolCatalog.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};

void onTerminate(int) {
    stopRequested.store(true);
}

void installTerminateHandler() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns so the server can end at once.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

constexpr int failureStatus = 2;

int usage() {
    std::fputs("usage: studio tools | studio call TOOL [JSON] | studio mcp [--recorder PATH]\n", stderr);
    return failureStatus;
}

int printResult(const Studio::CallResult& result) {
    std::cout << DodedaZid::JSONWriter::stringify(result.json()) << '\n' << std::flush;
    return result.ok ? 0 : failureStatus;
}

int call(const std::string& name, const std::string& argumentText) {
    DodedaZid::JSONValue arguments;
    try {
        arguments = DodedaZid::JSONParser::parse(argumentText);
    } catch (const DodedaZid::StudioError& error) {
        return printResult(
            {false, nullptr, "The arguments of " + name + " are not JSON: " + error.message()});
    }
    const Studio::ToolContext context(
        [](int percent, std::string_view message) {
            std::fprintf(stderr, "%d%% %.*s\n", percent, static_cast<int>(message.size()), message.data());
            std::fflush(stderr);
        },
        &stopRequested);
    return printResult(Studio::callTool(Studio::engineTools(), name, arguments, context));
}

} // namespace

int main(int argc, char** argv) {
    installTerminateHandler();
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "tools" && argc == 2) {
        std::cout << DodedaZid::JSONWriter::pretty(Studio::engineTools().listing()) << '\n';
        return 0;
    }
    if (command == "call" && (argc == 3 || argc == 4))
        return call(argv[2], argc == 4 ? argv[3] : "{}");
    if (command == "mcp") {
        // The session host names the recorder beside the engine; the tools served here
        // do not start it.
        for (int i = 2; i < argc; ++i) {
            const std::string option = argv[i];
            if (option == "--recorder" && i + 1 < argc)
                ++i;
            else
                return usage();
        }
        Studio::MCPServer server(Studio::engineTools(), &stopRequested);
        return server.serve(STDIN_FILENO, STDOUT_FILENO);
    }
    return usage();
}
