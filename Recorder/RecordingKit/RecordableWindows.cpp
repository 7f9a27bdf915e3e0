#include "Recorder/RecordingKit/RecordableWindows.h"

#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CaptureTarget.h"

namespace RecordingKit {

using namespace RecordingCore;
using PlatformKit::SystemWindow;

namespace {

// Elements of one application read for roles at most: the top-levels come first in a walk.
constexpr std::size_t roleWalkBudget = 4000;

CoordinateRect coordinates(const PlatformKit::ScreenRect& r) { return {r.x, r.y, r.width, r.height}; }

} // namespace

RecordingWindowChoice RecordingWindowChoice::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    RecordingWindowChoice choice;
    choice.pid = reader.requiredInt32("pid");
    const auto window = reader.optionalUInt32("windowID");
    if (!window)
        reader.required("windowID");
    choice.windowID = *window;
    choice.application = reader.requiredString("application");
    choice.title = reader.requiredString("title");
    choice.widthPoints = reader.requiredNumber("widthPoints");
    choice.heightPoints = reader.requiredNumber("heightPoints");
    choice.nativePixelWidth = reader.requiredInt64("nativePixelWidth");
    choice.nativePixelHeight = reader.requiredInt64("nativePixelHeight");
    choice.x = reader.optionalNumber("x");
    choice.y = reader.optionalNumber("y");
    choice.role = reader.optionalString("role");
    choice.sheetOf = reader.optionalUInt32("sheetOf");
    return choice;
}

JSONValue RecordingWindowChoice::json() const {
    RecordWriter writer;
    writer.set("pid", jsonInteger(std::int64_t(pid)))
        .set("windowID", jsonInteger(std::int64_t(windowID)))
        .set("application", application)
        .set("title", title)
        .set("widthPoints", widthPoints)
        .set("heightPoints", heightPoints)
        .set("nativePixelWidth", jsonInteger(nativePixelWidth))
        .set("nativePixelHeight", jsonInteger(nativePixelHeight));
    if (x)
        writer.set("x", *x);
    if (y)
        writer.set("y", *y);
    if (role)
        writer.set("role", *role);
    if (sheetOf)
        writer.set("sheetOf", jsonInteger(std::int64_t(*sheetOf)));
    return writer;
}

std::optional<std::uint32_t> windowNumber(const PlatformKit::ScreenRect& extents, const std::string& name,
                                          std::int32_t processID, const std::vector<SystemWindow>& windows) {
    std::vector<const SystemWindow*> same;
    for (const auto& window : windows)
        if (!window.overrideRedirect && window.processID == processID &&
            (CaptureTarget::sameBounds(coordinates(window.frame), coordinates(extents)) ||
             CaptureTarget::sameBounds(coordinates(window.outerFrame), coordinates(extents))))
            same.push_back(&window);
    if (same.size() == 1)
        return same.front()->number;
    std::optional<std::uint32_t> titled;
    for (const auto* window : same) {
        if (window->title != name)
            continue;
        if (titled)
            return std::nullopt;
        titled = window->number;
    }
    return titled;
}

std::map<std::uint32_t, WindowRole> accessibilityRoles(const std::set<std::int32_t>& processIDs,
                                                       PlatformKit::AccessibilityBus& bus,
                                                       const std::vector<SystemWindow>& windows) {
    std::map<std::uint32_t, WindowRole> roles;
    for (const auto processID : processIDs) {
        const auto tree = AccessibleTree::read(bus, windows, processID, roleWalkBudget);
        if (!tree)
            continue;
        for (const auto i : tree->windowElements()) {
            const auto number = tree->windowNumber(i);
            if (!number)
                continue;
            WindowRole role{tree->role(i), std::nullopt};
            // A sheet belongs to the window its dialog is transient for.
            if (role.role == "AXSheet")
                for (const auto& window : windows)
                    if (window.number == *number)
                        role.sheetOf = window.transientFor;
            roles[*number] = role;
        }
    }
    return roles;
}

} // namespace RecordingKit
