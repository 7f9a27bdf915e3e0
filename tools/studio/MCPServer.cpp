#include "tools/studio/MCPServer.h"

#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>
#include <unistd.h>

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::JSONWriter::stringify;

namespace {

// The protocol versions served, newest first; the messages used here are the same in each.
constexpr std::array<std::string_view, 3> protocolVersions = {"2025-06-18", "2025-03-26", "2024-11-05"};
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
        // The client's protocol version when it is served here, else the newest served.
        std::string version(protocolVersions.front());
        if (const auto* asked = (*params)["protocolVersion"]; asked && asked->stringValue())
            if (std::find(protocolVersions.begin(), protocolVersions.end(), *asked->stringValue()) !=
                protocolVersions.end())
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

std::optional<std::string> MCPServer::answer(std::string_view line) {
    // Nothing a request does may end the server: what escapes is answered as an internal
    // error, and the next line is served.
    try {
        return handle(line);
    } catch (const std::bad_alloc&) {
        return stringify(errorReply(nullptr, -32603, "Internal error: not enough memory for this request."));
    } catch (const std::exception& error) {
        return stringify(errorReply(nullptr, -32603, std::string("Internal error: ") + error.what()));
    } catch (...) {
        return stringify(errorReply(nullptr, -32603, "Internal error."));
    }
}

int MCPServer::serve(int input, int output) {
    // Each byte is looked at once; a line longer than the limit is dropped as it comes in
    // and answered with a parse error when it ends.
    std::string line;
    bool tooLong = false;
    const auto finishLine = [&]() -> bool {
        std::optional<std::string> reply;
        if (tooLong)
            reply = stringify(errorReply(nullptr, -32700,
                                         "Parse error: a message longer than " +
                                             std::to_string(maximumLineBytes / 1'048'576) +
                                             " MiB was refused."));
        else
            reply = answer(line);
        line.clear();
        tooLong = false;
        return !reply || writeAll(output, *reply + "\n");
    };
    std::vector<char> buffer(65536);
    for (;;) {
        if (stop_ && stop_->load())
            return 0;
        const ssize_t n = ::read(input, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (n == 0)
            break;
        const char* const data = buffer.data();
        const auto size = static_cast<std::size_t>(n);
        for (std::size_t from = 0; from < size;) {
            const auto* newline = static_cast<const char*>(std::memchr(data + from, '\n', size - from));
            const std::size_t end = newline ? static_cast<std::size_t>(newline - data) : size;
            if (!tooLong && line.size() + (end - from) > maximumLineBytes) {
                tooLong = true;
                std::string().swap(line);
            }
            if (!tooLong)
                line.append(data + from, end - from);
            from = end;
            if (newline) {
                ++from;
                if (!finishLine())
                    return 1;
                if (stop_ && stop_->load())
                    return 0;
            }
        }
    }
    if ((tooLong || !line.empty()) && !finishLine())
        return 1;
    return 0;
}

} // namespace Studio
