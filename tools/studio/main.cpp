// studio: the engine's agent-facing tools as a command line and as an MCP server.
//
//   studio tools                 the tools offered to agents, as a JSON array
//   studio call TOOL [JSON]      runs one tool and prints its answer (see call below)
//   studio mcp [--recorder PATH] serves the tools over standard input and output
#include "tools/studio/MCPServer.h"
#include "tools/studio/ToolCatalog.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> stopRequested{false};

void onTerminate(int) {
    stopRequested.store(true);
}

// The MCP server ends between two requests when asked to terminate.
void installTerminateHandler() {
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read returns so the server can end at once.
    action.sa_flags = 0;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Exit statuses of `studio call`: 0 the answer is ok, 1 the tool answered that it is not
// (an invalid project, a refusal it reports), 2 the call failed.
constexpr int okStatus = 0;
constexpr int notOkStatus = 1;
constexpr int failureStatus = 2;

int usage() {
    std::fputs("usage: studio tools | studio call TOOL [JSON] | studio mcp [--recorder PATH]\n", stderr);
    return failureStatus;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return failureStatus;
}

// Writes text and a line feed to standard output; false when it cannot be written.
bool printLine(const std::string& text) {
    std::cout << text << '\n' << std::flush;
    return static_cast<bool>(std::cout);
}

int listTools() {
    try {
        if (!printLine(DodedaZid::JSONWriter::pretty(Studio::engineTools().listing())))
            return fail("Could not write the tool list to standard output.");
        return okStatus;
    } catch (const std::exception& error) {
        return fail(std::string("Could not list the tools: ") + error.what());
    }
}

// Runs one tool. Its answer goes to standard output (the JSON value it returns, or its
// sentence when it returns none) and the status tells whether it is ok (0) or not (1); a
// failure prints its message on the error stream and exits 2. Progress lines ("40%
// message") go to the error stream. Terminating the process stops the tool at once:
// every document change is written whole or not at all, and the locks end with the
// process.
int call(const std::string& name, const std::string& argumentText) {
    DodedaZid::JSONValue arguments;
    try {
        arguments = DodedaZid::JSONParser::parse(argumentText);
    } catch (const DodedaZid::StudioError& error) {
        return fail("The arguments of " + name + " are not JSON: " + error.message());
    }
    const Studio::ToolContext context(
        [](int percent, std::string_view message) {
            std::fprintf(stderr, "%d%% %.*s\n", percent, static_cast<int>(message.size()), message.data());
            std::fflush(stderr);
        });
    const auto result = Studio::callTool(Studio::engineTools(), name, arguments, context);
    if (result.status == Studio::CallResult::Status::failed)
        return fail(result.text);
    const std::string answer =
        result.value.isNull() ? result.text : DodedaZid::JSONWriter::pretty(result.value);
    if (!printLine(answer))
        return fail("Could not write the answer of " + name + " to standard output.");
    return result.ok() ? okStatus : notOkStatus;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "tools" && argc == 2)
        return listTools();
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
        installTerminateHandler();
        Studio::MCPServer server(Studio::engineTools(), &stopRequested);
        return server.serve(STDIN_FILENO, STDOUT_FILENO);
    }
    return usage();
}
