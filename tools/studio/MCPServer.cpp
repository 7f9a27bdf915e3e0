#include "tools/studio/MCPServer.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cerrno>
#include <unistd.h>

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::JSONWriter::stringify;

namespace {

constexpr std::string_view latestProtocol = "2025-06-18";
constexpr const char* serverName = "wendlorin-studio";
constexpr const char* serverVersion = "0.1";

// A failure of the request itself, answered as a JSON-RPC error.
struct RPCError {
    int code;
    std::string message;
};

JSONValue errorReply(const JSONValue& id, int code, const std::string& message) {
    return JSONValue(JSONObject{{"jsonrpc", "2.0"},
                                {"id", id},
                                {"error", JSONValue(JSONObject{{"code", code}, {"message", message}})}});
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

JSONValue MCPServer::dispatch(const JSONValue& request) {
    const auto* method = request["method"] ? request["method"]->stringValue() : nullptr;
    const JSONValue* params = request["params"];
    const JSONValue noParams = JSONValue(JSONObject{});
    if (!params)
        params = &noParams;
    if (!params->isObject())
        throw RPCError{-32602, "params must be an object."};

    if (*method == "initialize") {
        // Answer in the client's protocol version when it names one; the messages used
        // here are the same in every version.
        std::string version(latestProtocol);
        if (const auto* asked = (*params)["protocolVersion"]; asked && asked->stringValue())
            version = *asked->stringValue();
        return JSONValue(JSONObject{
            {"protocolVersion", version},
            {"capabilities", JSONValue(JSONObject{{"tools", JSONValue(JSONObject{{"listChanged", false}})}})},
            {"serverInfo", JSONValue(JSONObject{{"name", serverName}, {"version", serverVersion}})},
        });
    }
    if (*method == "ping")
        return JSONValue(JSONObject{});
    if (*method == "tools/list")
        return JSONValue(JSONObject{{"tools", catalog_.listing()}});
    if (*method == "tools/call") {
        const auto* name = (*params)["name"] ? (*params)["name"]->stringValue() : nullptr;
        if (!name)
            throw RPCError{-32602, "params.name must be the name of a tool."};
        JSONValue arguments = JSONObject{};
        if (const auto* given = (*params)["arguments"])
            arguments = *given;
        const ToolContext context({}, stop_);
        const CallResult result = callTool(catalog_, *name, arguments, context);
        JSONValue::Array content;
        content.push_back(JSONValue(JSONObject{{"type", "text"}, {"text", result.text}}));
        JSONObject reply;
        reply.set("content", JSONValue(std::move(content)));
        reply.set("structuredContent", result.json());
        reply.set("isError", !result.ok());
        return JSONValue(std::move(reply));
    }
    throw RPCError{-32601, "Method not found: " + *method};
}

std::optional<std::string> MCPServer::handle(std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos)
        return std::nullopt;
    JSONValue request;
    try {
        request = DodedaZid::JSONParser::parse(line);
    } catch (const DodedaZid::StudioError& error) {
        return stringify(errorReply(nullptr, -32700, error.message()));
    }
    const JSONValue* idValue = request["id"];
    const JSONValue id = idValue ? *idValue : JSONValue(nullptr);
    const auto* method = request["method"] ? request["method"]->stringValue() : nullptr;
    const auto* version = request["jsonrpc"] ? request["jsonrpc"]->stringValue() : nullptr;
    if (!request.isObject() || !version || *version != "2.0" || !method)
        return stringify(errorReply(id, -32600, "Invalid Request: a JSON-RPC 2.0 object with a method."));
    // A notification (no id) is never answered, whatever it names.
    if (!idValue)
        return std::nullopt;
    if (!id.isString() && !id.isNumber())
        return stringify(
            errorReply(nullptr, -32600, "Invalid Request: the id must be a string or a number."));
    try {
        JSONValue result = dispatch(request);
        return stringify(
            JSONValue(JSONObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}));
    } catch (const RPCError& error) {
        return stringify(errorReply(id, error.code, error.message));
    }
}

int MCPServer::serve(int input, int output) {
    std::string pending;
    char buffer[65536];
    for (;;) {
        if (stop_ && stop_->load())
            return 0;
        const ssize_t n = ::read(input, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (n == 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            if (auto reply = handle(std::string_view(pending).substr(start, end - start)))
                if (!writeAll(output, *reply + "\n"))
                    return 1;
            if (stop_ && stop_->load())
                return 0;
        }
        pending.erase(0, start);
    }
    if (auto reply = handle(pending))
        if (!writeAll(output, *reply + "\n"))
            return 1;
    return 0;
}

} // namespace Studio
