#pragma once
// The studio's tools as a Model Context Protocol server: JSON-RPC 2.0 messages, one per
// line, over standard input and output (initialize, tools/list, tools/call, ping).
#include "tools/studio/ToolCatalog.h"

#include <atomic>
#include <optional>
#include <string>

namespace Studio {

class MCPServer {
public:
    MCPServer(const ToolCatalog& catalog, const std::atomic<bool>* stop) : catalog_(catalog), stop_(stop) {}

    // Answers one line; none for a notification or an empty line.
    std::optional<std::string> handle(std::string_view line);

    // Reads lines from the input descriptor until it ends or a stop is asked for, and
    // writes each answer as one line to the output descriptor. Returns the exit status.
    int serve(int input, int output);

private:
    JSONValue dispatch(const JSONValue& request);

    const ToolCatalog& catalog_;
    const std::atomic<bool>* stop_;
};

} // namespace Studio
