#include "tools/studio/ToolCatalog.h"

#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Model/AgentTools.h"
#include "DodedaZid/Validation/SchemaValidator.h"
#include "PlatformKit/System/SystemError.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

namespace Studio {

using DodedaZid::JSONObject;
using DodedaZid::StudioError;

void ToolContext::progress(double fraction, std::string_view message) const {
    if (!sink_)
        return;
    const double held = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    sink_(static_cast<int>(std::lround(held * 100)), message);
}

void ToolContext::checkStop() const {
    if (stopRequested())
        throw StudioError("Stopped on request; the work done so far was kept whole.");
}

JSONValue CallResult::json() const {
    JSONObject object;
    object.set("ok", ok());
    object.set("value", value);
    object.set("text", text);
    return JSONValue(std::move(object));
}

void ToolCatalog::add(Tool tool) {
    tools_.push_back(std::move(tool));
}

const Tool* ToolCatalog::find(std::string_view name) const {
    for (const auto& tool : tools_)
        if (tool.name == name)
            return &tool;
    return nullptr;
}

std::vector<const Tool*> ToolCatalog::offered() const {
    std::vector<const Tool*> tools;
    for (const auto& tool : tools_)
        if (DodedaZid::AgentTools::offers(tool.name, DodedaZid::AgentTools::Server::studio))
            tools.push_back(&tool);
    return tools;
}

JSONValue ToolCatalog::listing() const {
    JSONValue::Array list;
    for (const auto* tool : offered()) {
        JSONObject entry;
        entry.set("name", tool->name);
        entry.set("description", tool->description);
        entry.set("inputSchema", tool->inputSchema);
        list.emplace_back(std::move(entry));
    }
    return JSONValue(std::move(list));
}

CallResult callTool(const ToolCatalog& catalog, std::string_view name, const JSONValue& arguments,
                    const ToolContext& context) {
    using Status = CallResult::Status;
    if (!DodedaZid::AgentTools::offers(name, DodedaZid::AgentTools::Server::studio))
        return {Status::failed, nullptr, DodedaZid::AgentTools::refusal(name)};
    const Tool* tool = catalog.find(name);
    if (!tool)
        return {Status::failed, nullptr,
                std::string(name) + " is not a studio tool. Run `studio tools` to list the tools."};
    try {
        DodedaZid::SchemaValidator::validate(tool->inputSchema, arguments, "arguments");
        // A text argument is passed on to the system whole or not at all: a NUL would cut
        // a path short without a word.
        if (const auto* given = arguments.objectValue())
            for (const auto& [key, value] : *given)
                if (const auto* text = value.stringValue(); text && text->find('\0') != std::string::npos)
                    throw StudioError("arguments." + key + ": must not contain a NUL character.");
        auto outcome = tool->run(arguments, context);
        if (auto* object = outcome.value.objectValue(); object && !object->get("message"))
            object->set("message", outcome.text);
        return {outcome.ok ? Status::ok : Status::notOk, std::move(outcome.value), std::move(outcome.text)};
    } catch (const StudioError& error) {
        return {Status::failed, nullptr, error.message()};
    } catch (const PlatformKit::SystemError& error) {
        return {Status::failed, nullptr, error.message()};
    } catch (const std::bad_alloc&) {
        return {Status::failed, nullptr,
                "Not enough memory to finish " + std::string(name) + "."};
    } catch (const std::exception& error) {
        return {Status::failed, nullptr, std::string(name) + " failed: " + error.what()};
    } catch (...) {
        return {Status::failed, nullptr, std::string(name) + " failed with an unexpected error."};
    }
}

} // namespace Studio
