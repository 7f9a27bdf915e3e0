#include "Recorder/RecordingKit/WindowElementMap.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/WhiteSpace.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/AccessibleTree.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/NativeCompletionProbe.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <charconv>
#include <cmath>
#include <map>

namespace RecordingKit {

using RecordingCore::CoordinateRect;
using RecordingCore::JSONValue;
using RecordingCore::RecordingError;

MappedElement MappedElement::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordingCore::RecordReader reader(json, path);
    MappedElement element;
    element.id = reader.requiredString("id");
    element.role = reader.requiredString("role");
    element.subrole = reader.optionalString("subrole");
    element.label = reader.optionalString("label");
    element.identifier = reader.optionalString("identifier");
    element.value = reader.optionalString("value");
    element.help = reader.optionalString("help");
    element.frame = reader.requiredRecord<CoordinateRect>("frame");
    element.actionable = reader.requiredBool("actionable");
    element.enabled = reader.optionalBool("enabled");
    return element;
}

JSONValue MappedElement::json() const {
    RecordingCore::RecordWriter writer;
    writer.set("id", id);
    writer.set("role", role);
    writer.setIfPresent("subrole", subrole);
    writer.setIfPresent("label", label);
    writer.setIfPresent("identifier", identifier);
    writer.setIfPresent("value", value);
    writer.setIfPresent("help", help);
    writer.set("frame", frame.json());
    writer.set("actionable", actionable);
    writer.setIfPresent("enabled", enabled);
    return writer;
}

namespace WindowElementMap {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t mapReads = AXReader::labels | AXReader::identifier | AXReader::frame | AXReader::value |
                                   AXReader::enabled | AXReader::actions | AXReader::placeholder |
                                   AXReader::titleElement;
constexpr std::size_t textLimit = 512;
constexpr std::size_t helpLimit = 256;

bool overlaps(const CoordinateRect& a, const CoordinateRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::optional<std::string> cut(std::optional<std::string> text, std::size_t limit) {
    if (text)
        text = PlatformKit::graphemePrefix(*text, limit);
    return text;
}

std::optional<MappedElement> mapped(const AXReader& reader, const AXElement& element, const AXAttributes& a,
                                    std::int64_t number) {
    const auto role = string(a.role);
    if (!role)
        return std::nullopt;
    if (!a.frame || !a.frame->isValid() || a.frame->width <= 5 || a.frame->height <= 5)
        return std::nullopt;
    MappedElement result;
    result.role = *role;
    result.frame = *a.frame;
    result.subrole = string(a.subrole);
    const bool secure = *role == "AXSecureTextField" || result.subrole == "AXSecureTextField";
    if (!secure)
        result.value = valueText(a.value);
    if (a.valueSettable || actionableRoles().count(*role))
        result.actionable = true;
    else if (pressableRoles().count(*role))
        result.actionable = a.actionNames && std::find(a.actionNames->begin(), a.actionNames->end(), "AXPress") !=
                                                 a.actionNames->end();
    result.id = "elem_" + std::to_string(number);
    result.label = label(reader, element, a, *role, result.value);
    result.identifier = string(a.identifier);
    result.help = cut(string(a.help), helpLimit);
    result.enabled = a.enabled.boolean();
    return result;
}

} // namespace

const std::set<std::string>& actionableRoles() {
    static const std::set<std::string> roles{"AXButton",      "AXPopUpButton", "AXTextField",  "AXTextArea",
                                             "AXSearchField", "AXSecureTextField", "AXLink",   "AXCheckBox",
                                             "AXRadioButton", "AXMenuItem",    "AXMenuButton", "AXComboBox",
                                             "AXSlider",      "AXTab",         "AXDisclosureTriangle",
                                             "AXIncrementor", "AXColorWell"};
    return roles;
}

const std::set<std::string>& pressableRoles() {
    static const std::set<std::string> roles{"AXGroup", "AXImage", "AXCell", "AXRow", "AXOutlineRow", "AXStaticText"};
    return roles;
}

std::optional<std::string> string(const AXAnswer& answer) {
    const std::string* text = answer.text();
    if (!text)
        return std::nullopt;
    std::string result = PlatformKit::trimmingWhitespaceAndNewlines(*text);
    if (result.empty())
        return std::nullopt;
    return result;
}

std::optional<std::string> valueText(const AXAnswer& value) {
    if (value.code != AXCode::success)
        return std::nullopt;
    if (std::holds_alternative<std::string>(value.value))
        return cut(string(value), textLimit);
    if (const auto* flag = std::get_if<bool>(&value.value))
        return std::string(*flag ? "1" : "0");
    if (const auto* number = std::get_if<double>(&value.value)) {
        if (!std::isfinite(*number))
            return std::nullopt;
        if (*number == std::trunc(*number) && std::abs(*number) < 1e15)
            return std::to_string(static_cast<long long>(*number));
        char buffer[64];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, *number).ptr;
        return std::string(buffer, end);
    }
    return std::nullopt;
}

std::optional<std::string> descendantLabel(const AXReader& reader, const AXElement& element, int depth) {
    std::vector<AXElement> frontier{element};
    std::optional<std::string> imageFallback;
    for (int level = 0; level < depth && !frontier.empty(); ++level) {
        std::vector<AXElement> collected;
        for (const auto& node : reader.read(frontier, AXReader::children, 50ms))
            if (const auto* children = node.children.elements())
                for (std::size_t i = 0; i < children->size() && i < 6; ++i)
                    collected.push_back((*children)[i]);
        const auto read = reader.read(collected, AXReader::labels | AXReader::value, 50ms);
        for (const auto& child : read) {
            const auto role = string(child.role);
            for (const AXAnswer* text : {&child.title, &child.description})
                if (const auto found = string(*text)) {
                    if (role != "AXImage")
                        return cut(found, textLimit);
                    if (!imageFallback)
                        imageFallback = cut(found, textLimit);
                }
            if ((role == "AXStaticText" || role == "AXTextField"))
                if (const auto found = string(child.value))
                    return cut(found, textLimit);
        }
        if (collected.size() > 12)
            collected.resize(12);
        frontier = std::move(collected);
    }
    return imageFallback;
}

std::optional<std::string> label(const AXReader& reader, const AXElement& element, const AXAttributes& a,
                                 const std::string& role, const std::optional<std::string>& value) {
    for (const AXAnswer* text : {&a.title, &a.description, &a.placeholder})
        if (auto found = string(*text))
            return cut(found, textLimit);
    if (const AXElement* titleElement = a.titleElement.element())
        if (auto found = string(reader.read(*titleElement, AXReader::value, 50ms).value))
            return cut(found, textLimit);
    if (role == "AXStaticText")
        return cut(value, textLimit);
    if (role == "AXButton" || role == "AXMenuButton" || role == "AXPopUpButton") {
        const auto children = reader.read(element, AXReader::children, 50ms);
        if (const auto* list = children.children.elements()) {
            std::vector<AXElement> first(list->begin(), list->begin() + std::min<std::size_t>(4, list->size()));
            for (const auto& child : reader.read(first, AXReader::value, 50ms))
                if (string(child.role) == "AXStaticText")
                    if (auto found = string(child.value))
                        return cut(found, textLimit);
        }
        return std::nullopt;
    }
    if (role == "AXRow" || role == "AXCell")
        return descendantLabel(reader, element, 3);
    return std::nullopt;
}

std::optional<std::string> label(const AXReader& reader, const AXElement& element, const std::string& role,
                                 const std::optional<std::string>& value) {
    return label(reader, element, reader.read(element, mapReads, 50ms), role, value);
}

std::optional<MappedElement> element(const AXReader& reader, const AXElement& element, std::int64_t number) {
    return mapped(reader, element, reader.read(element, mapReads, 50ms), number);
}

Map read(const AXReader& reader, const std::vector<AXElement>& roots, const Limits& limits) {
    Map map;
    const auto deadline = RecordingClock::now() + static_cast<std::int64_t>(limits.seconds * 1e9);
    struct Entry {
        AXElement element;
        std::int64_t level = 0;
    };
    std::vector<Entry> stack;
    for (auto root = roots.rbegin(); root != roots.rend(); ++root)
        stack.push_back({*root, 0});
    // The elements about to be taken are read ahead, a sibling group at a time.
    std::unordered_map<AXElement, AXAttributes, AXElementHash> ahead;
    auto readAhead = [&](const std::vector<AXElement>& group) {
        auto read = reader.read(group, mapReads | AXReader::children, 50ms);
        for (std::size_t i = 0; i < group.size(); ++i)
            ahead.insert_or_assign(group[i], std::move(read[i]));
    };
    readAhead(roots);
    std::vector<CoordinateRect> rootFrames;
    for (const auto& root : roots)
        if (const auto& frame = ahead[root].frame; frame && frame->isValid())
            rootFrames.push_back(*frame);
    AXElementSet visited;
    std::int64_t visitedCount = 0;
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (std::int64_t(map.elements.size()) >= limits.elements || RecordingClock::now() > deadline ||
            visitedCount >= 4 * limits.elements) {
            map.complete = false;
            return map;
        }
        if (!visited.insert(entry.element))
            continue;
        auto found = ahead.find(entry.element);
        if (found == ahead.end()) {
            readAhead({entry.element});
            found = ahead.find(entry.element);
        }
        const AXAttributes attributes = std::move(found->second);
        ahead.erase(found);
        if (entry.level >= 1 && !rootFrames.empty() && attributes.frame && attributes.frame->isValid()) {
            bool inside = false;
            for (const auto& frame : rootFrames)
                inside = inside || overlaps(*attributes.frame, frame);
            if (!inside)
                continue;
        }
        const auto element = mapped(reader, entry.element, attributes, std::int64_t(map.elements.size()) + 1);
        std::optional<std::string> role = element ? std::optional(element->role) : string(attributes.role);
        if (element)
            map.elements.push_back(*element);
        // The children, as the collection rule gives them; a slow answer is asked once more.
        NativeCompletionProbe::Children children;
        const bool large = role && (*role == "AXTable" || *role == "AXOutline" || *role == "AXList");
        if (large) {
            children = NativeCompletionProbe::searchChildren(reader, entry.element, role, 50ms);
        } else {
            // The children read ahead with the element are its first read.
            children.code = attributes.children.code;
            if (const auto* list = attributes.children.elements())
                children.list = *list;
        }
        if (!children.list && (children.code == AXCode::failure || children.code == AXCode::cannotComplete))
            children = NativeCompletionProbe::searchChildren(reader, entry.element, role, 250ms);
        ++visitedCount;
        if (children.list && !children.list->empty()) {
            if (entry.level >= limits.depth) {
                map.complete = false;
            } else {
                const std::size_t taken = std::min<std::size_t>(children.list->size(), std::size_t(limits.children));
                std::vector<AXElement> group(children.list->begin(), children.list->begin() + taken);
                std::vector<AXElement> unread;
                for (const auto& child : group)
                    if (!visited.contains(child) && !ahead.count(child))
                        unread.push_back(child);
                readAhead(unread);
                for (auto child = group.rbegin(); child != group.rend(); ++child)
                    stack.push_back({*child, entry.level + 1});
                if (children.list->size() > taken)
                    map.complete = false;
            }
        } else if (!children.list && children.code != AXCode::attributeUnsupported && children.code != AXCode::noValue &&
                   children.code != AXCode::failure && children.code != AXCode::invalidElement) {
            map.complete = false;
        }
    }
    return map;
}

std::optional<AXElement> window(PlatformKit::AccessibilityBus& bus, const std::vector<PlatformKit::SystemWindow>& windows,
                                std::int32_t processID, std::uint32_t windowID) {
    if (windowID == 0)
        return std::nullopt;
    const auto tree = AccessibleTree::read(bus, windows, processID);
    if (!tree)
        return std::nullopt;
    if (const auto element = tree->windowElement(windowID))
        return AXElement{tree->item(*element).reference};
    return std::nullopt;
}

Map read(PlatformKit::AccessibilityBus& bus, const std::vector<PlatformKit::SystemWindow>& windows,
         std::int32_t processID, std::uint32_t windowID, const Limits& limits) {
    if (!bus.accessibilityEnabled())
        throw RecordingError::invalid("Grant Accessibility to the app first.");
    const auto root = window(bus, windows, processID, windowID);
    if (!root)
        throw RecordingError::invalid("The window's controls cannot be read: no accessible window " +
                                      std::to_string(windowID) + " in process " + std::to_string(processID) + ".");
    return read(AXReader(bus), {*root}, limits);
}

Map read(CaptureTarget& target) {
    target.validate(std::nullopt, false);
    const auto roots = NativeCompletionProbe::roots(target);
    if (roots.empty())
        throw RecordingError::invalid("The selected window's controls cannot be read through Accessibility.");
    return read(AXReader(*target.desktop().accessibility), roots, Limits{});
}

} // namespace WindowElementMap

} // namespace RecordingKit
