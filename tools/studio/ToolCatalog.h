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

// What a tool returns: the value for programs, a sentence for people, and whether the
// answer is ok. An answer that is not ok (an invalid project, a refusal the tool reports
// itself) is returned; a failure is thrown.
struct ToolOutcome {
    JSONValue value;
    std::string text;
    bool ok = true;
};

struct Tool {
    std::string name;
    std::string description;
    JSONValue inputSchema;
    std::function<ToolOutcome(const JSONValue& arguments, const ToolContext& context)> run;
};

struct CallResult {
    enum class Status {
        ok,       // the tool's answer is ok
        notOk,    // the tool returned an answer that is not ok
        failed,   // the call failed: refused, bad arguments, or an error of the operation
    };
    Status status = Status::failed;
    // The tool's answer; null after a failure. An object answer carries the tool's
    // sentence as its "message" unless it has one of its own.
    JSONValue value;
    // The tool's sentence, or the failure's message.
    std::string text;

    bool ok() const { return status == Status::ok; }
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
// (messages start with "arguments"), and any exception of the operation becomes a failed
// result with its message (running out of memory included), so a server that calls tools
// keeps serving.
CallResult callTool(const ToolCatalog& catalog, std::string_view name, const JSONValue& arguments,
                    const ToolContext& context);

} // namespace Studio
