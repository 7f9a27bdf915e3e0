// One MCP server session of the studio's tools fed fuzzed lines. Every session starts in
// a fresh temporary folder holding a copy of a two-scene tutorial, with the home, data,
// configuration, cache and temporary folders inside it, and that folder is removed after
// the session: no other file is touched. A line whose tool arguments name a place outside
// the session folder (an absolute path, "~" or "..") is left out. Every answer must be one
// JSON-RPC 2.0 object; an internal error, or a tool failing with an exception other than
// the engine's own errors, is a finding.
#include "tests/fuzz/FuzzSupport.h"

#include "tools/studio/MCPServer.h"
#include "tools/studio/ToolCatalog.h"

#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;
using DodedaZid::JSONValue;
using WendlorinFuzz::require;

namespace {

constexpr std::size_t maximumLines = 32;

fs::path root;
// Where the fuzzer was started: its corpus and findings paths are relative to it.
fs::path started;

fs::path session() {
    return root / "session";
}

void prepareSession() {
    std::error_code error;
    fs::remove_all(session(), error);
    for (const char* folder : {"home", "data", "config", "cache", "tmp", "work"})
        fs::create_directories(session() / folder);
    fs::copy(fs::path(WENDLORIN_FIXTURES) / "project" / "two-scenes", session() / "work" / "two-scenes",
             fs::copy_options::recursive);
    fs::current_path(session() / "work");
}

// The name of the tool a request calls, or none.
const std::string* calledTool(const JSONValue& request) {
    const JSONValue* method = request["method"];
    const JSONValue* params = request["params"];
    const JSONValue* name = params ? (*params)["name"] : nullptr;
    return method && *method == JSONValue("tools/call") && name ? name->stringValue() : nullptr;
}

// Whether the arguments of a tool call name only places inside the working folder.
bool confined(const JSONValue& request) {
    const JSONValue* params = request["params"];
    const JSONValue* arguments = params ? (*params)["arguments"] : nullptr;
    const auto* object = arguments ? arguments->objectValue() : nullptr;
    if (!object)
        return true;
    for (const auto& [key, value] : *object) {
        const std::string* text = value.stringValue();
        if (text && (text->starts_with('/') || text->starts_with('~') || text->find("..") != std::string::npos))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    root = WendlorinFuzz::temporaryFolder("mcp");
    started = fs::current_path();
    ::setenv("HOME", (session() / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (session() / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (session() / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (session() / "cache").c_str(), 1);
    ::setenv("TMPDIR", (session() / "tmp").c_str(), 1);
    ::unsetenv("WENDLORIN_DEMO_FOLDER");
    ::unsetenv("WENDLORIN_SETTINGS_SUITE");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    prepareSession();
    Studio::MCPServer server(Studio::engineTools(), nullptr);
    std::string_view input = WendlorinFuzz::text(data, size);
    for (std::size_t lines = 0; lines < maximumLines && !input.empty(); ++lines) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        JSONValue request;
        try {
            request = DodedaZid::JSONParser::parse(line);
        } catch (const DodedaZid::StudioError&) {
        }
        if (!confined(request))
            continue;
        const auto answer = server.answer(line);
        if (!answer)
            continue;
        JSONValue reply;
        try {
            reply = DodedaZid::JSONParser::parse(*answer);
        } catch (const DodedaZid::StudioError& error) {
            WendlorinFuzz::fail("an answer that is no JSON (" + error.message() + "): " + *answer);
        }
        const JSONValue* version = reply["jsonrpc"];
        const JSONValue* result = reply["result"];
        const JSONValue* error = reply["error"];
        require(version && *version == JSONValue("2.0") && (result || error),
                "an answer that is no JSON-RPC 2.0 reply: " + *answer);
        const JSONValue* message = error ? (*error)["message"] : nullptr;
        require(!message || !message->stringValue() || !message->stringValue()->starts_with("Internal error"),
                "an exception escaped the request: " + *answer);
        const JSONValue* structured = result ? (*result)["structuredContent"] : nullptr;
        const JSONValue* text = structured ? (*structured)["text"] : nullptr;
        if (const std::string* tool = calledTool(request); tool && text && text->stringValue()) {
            const std::string& said = *text->stringValue();
            require(!said.starts_with(*tool + " failed: ") && !said.starts_with("Not enough memory to finish ") &&
                        said != *tool + " failed with an unexpected error.",
                    "a tool failed with an exception that is not the engine's: " + said);
        }
    }
    fs::current_path(started);
    return 0;
}
