#pragma once
// The agent-facing tools of the studio engine: each has a name, a description, the JSON
// Schema of its arguments and the operation it runs. The command line (`studio call`) and
// the MCP server (`studio mcp`) both run tools through callTool, so refusals, argument
// checks and the result's form are the same on both.
#include "DodedaZid/JSON/JSONValue.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Studio {

using DodedaZid::JSONValue;

// What a running tool may report and look at: progress, and whether it was asked to stop.
class ToolContext {
public:
    using ProgressSink = std::function<void(int percent, std::string_view message)>;

    explicit ToolContext(ProgressSink sink = {}, const std::atomic<bool>* stop = nullptr)
        : sink_(std::move(sink)), stop_(stop) {}

    // Reports progress; the fraction is held within 0 and 1.
    void progress(double fraction, std::string_view message) const;
    bool stopRequested() const { return stop_ && stop_->load(); }
    // Throws a StudioError when a stop was asked for; tools call it between steps.
    void checkStop() const;

private:
    ProgressSink sink_;
    const std::atomic<bool>* stop_;
};

// A tool's successful outcome: the value for programs and a sentence for people.
struct ToolOutcome {
    JSONValue value;
    std::string text;
};

struct Tool {
    std::string name;
    std::string description;
    JSONValue inputSchema;
    std::function<ToolOutcome(const JSONValue& arguments, const ToolContext& context)> run;
};

struct CallResult {
    bool ok = false;
    JSONValue value;
    std::string text;

    // {"ok": ..., "value": ..., "text": ...}
    JSONValue json() const;
};

class ToolCatalog {
public:
    void add(Tool tool);
    const Tool* find(std::string_view name) const;
    // The tools the studio engine offers to agents, in the order they were added.
    std::vector<const Tool*> offered() const;
    // The offered tools as a JSON array of {name, description, inputSchema}.
    JSONValue listing() const;

private:
    std::vector<Tool> tools_;
};

// Every tool of the engine, made once.
const ToolCatalog& engineTools();

// Runs one tool: a name that is not offered is refused with the agent tool sentence, an
// unknown name with its own sentence, arguments are checked against the tool's schema
// (messages start with "arguments"), and a StudioError or a failed system call of the
// operation becomes a failed result with its message. Nothing else is caught.
CallResult callTool(const ToolCatalog& catalog, std::string_view name, const JSONValue& arguments,
                    const ToolContext& context);

} // namespace Studio
