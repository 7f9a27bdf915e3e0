#include "Recorder/RecordingCore/ActionTargetElement.h"

#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

std::optional<std::string> boundedText(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::string kept = trimmed(*text);
    if (kept.empty())
        return std::nullopt;
    return characterPrefix(kept, ActionTargetElement::maximumTextLength);
}

std::optional<CoordinateRect> mapped(const CDPViewportMapping& mapping, const CoordinateRect& css) {
    try {
        return mapping.globalRect(css);
    } catch (const RecordingError&) {
        // A refused page rectangle gives no element; the recorder keeps the action without one.
        return std::nullopt;
    }
}

} // namespace

std::optional<ActionTargetElement> ActionTargetElement::make(const CoordinateRect& frame,
                                                             const std::optional<std::string>& role,
                                                             const std::optional<std::string>& label,
                                                             const std::optional<std::string>& identifier,
                                                             std::string source) {
    if (!frame.isValid())
        return std::nullopt;
    return ActionTargetElement{frame, boundedText(role), boundedText(label), boundedText(identifier), std::move(source)};
}

std::optional<ActionTargetElement> ActionTargetElement::page(const CDPLocatedElement& element, const CDPDOMQuery& query,
                                                             const CDPViewportMapping& mapping) {
    const auto& css = element.visibleRect ? element.visibleRect : element.rect;
    if (!css)
        return std::nullopt;
    const auto frame = mapped(mapping, *css);
    if (!frame)
        return std::nullopt;
    return make(*frame, element.tag, element.text, query.value, std::string(pageSource));
}

std::optional<ActionTargetElement> ActionTargetElement::page(const CDPFocusedElement& element,
                                                             const CDPViewportMapping& mapping) {
    const auto frame = mapped(mapping, element.rect);
    if (!frame)
        return std::nullopt;
    return make(*frame, element.tag, element.label, element.uiId, std::string(pageSource));
}

ActionTargetElement ActionTargetElement::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredRecord<CoordinateRect>("frame"), reader.optionalString("role"), reader.optionalString("label"),
            reader.optionalString("identifier"), reader.requiredString("source")};
}

JSONValue ActionTargetElement::json() const {
    RecordWriter writer;
    writer.set("frame", frame.json());
    writer.setIfPresent("role", role);
    writer.setIfPresent("label", label);
    writer.setIfPresent("identifier", identifier);
    writer.set("source", source);
    return writer;
}

} // namespace RecordingCore
