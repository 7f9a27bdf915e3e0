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

    // The longest message line served; a longer one is answered with a parse error.
    static constexpr std::size_t maximumLineBytes = 64 * 1'048'576;

    // Answers one line; none for a notification or an empty line. Never throws: a failure
    // that escapes a request is answered as an internal error.
    std::optional<std::string> answer(std::string_view line);

    // Reads lines from the input descriptor until it ends or a stop is asked for, and
    // writes each answer as one line to the output descriptor. Returns the exit status.
    int serve(int input, int output);

private:
    std::optional<std::string> handle(std::string_view line);
    JSONValue dispatch(const JSONValue& request);

    const ToolCatalog& catalog_;
    const std::atomic<bool>* stop_;
};

} // namespace Studio
