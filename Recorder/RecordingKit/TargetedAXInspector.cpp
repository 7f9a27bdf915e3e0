#include "Recorder/RecordingKit/TargetedAXInspector.h"

#include "Recorder/RecordingCore/CaptureTransform.h"
#include "Recorder/RecordingCore/RecordingError.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/WindowElementMap.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using RecordingCore::CompletionEvidence;
using RecordingCore::CompletionPredicate;
using RecordingCore::RecordingError;

namespace {

using namespace std::chrono_literals;

constexpr auto itemTimeout = 30ms;

std::optional<AXReader> readerOf(CaptureTarget& target) {
    if (!target.desktop().accessibility)
        return std::nullopt;
    return AXReader(*target.desktop().accessibility);
}

std::optional<AXElement> parentOf(const AXReader& reader, const AXElement& element) {
    const auto read = reader.read(element, AXReader::parent, itemTimeout);
    if (const AXElement* parent = read.parent.element())
        return *parent;
    return std::nullopt;
}

std::optional<AXElement> focusedElement(CaptureTarget& target) {
    const auto tree = target.tree(target.options().processID);
    if (!tree)
        return std::nullopt;
    if (const auto focused = tree->focusedElement())
        return AXElement{tree->item(*focused).reference};
    return std::nullopt;
}

std::string whole(double value) {
    if (!std::isfinite(value) || std::abs(value) > 1e15)
        return "0";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

std::string describe(const AXObservationItem& item) {
    std::string text = item.role.value_or("control");
    if (item.label)
        text += " \"" + *item.label + "\"";
    if (item.frame)
        text += " at " + whole(item.frame->x) + "," + whole(item.frame->y);
    return text;
}

} // namespace

bool TargetedAXInspector::valid(const AXReader& reader, const AXElement& element, CaptureTarget& target) {
    try {
        target.validate(std::nullopt, false);
    } catch (const std::exception&) {
        return false;
    }
    const auto processID = reader.processID(element);
    if (!processID || !target.drawsWindowContent(*processID))
        return false;
    const auto roots = NativeCompletionProbe::roots(target);
    std::optional<AXElement> at = element;
    for (int step = 0; step <= 24 && at; ++step) {
        if (std::find(roots.begin(), roots.end(), *at) != roots.end())
            return true;
        if (step == 24)
            break;
        at = parentOf(reader, *at);
    }
    return false;
}

std::optional<AXObservationItem> TargetedAXInspector::current(const AXReader& reader, const Target& remembered,
                                                              CaptureTarget& target) {
    if (!valid(reader, remembered.element, target))
        return std::nullopt;
    auto item = NativeCompletionProbe::item(reader, remembered.element, itemTimeout);
    if (!item)
        return std::nullopt;
    if (remembered.identifier && item->identifier != remembered.identifier)
        return std::nullopt;
    return item;
}

bool TargetedAXInspector::isInside(const AXReader& reader, const AXElement& inner, const AXElement& outer) {
    std::optional<AXElement> at = inner;
    for (int step = 0; step < 6 && at; ++step) {
        at = parentOf(reader, *at);
        if (at == outer)
            return true;
    }
    return false;
}

std::string TargetedAXInspector::selectorProblem(const std::optional<std::string>& identifier,
                                                 const std::optional<std::string>& label,
                                                 const std::vector<AXObservationItem>& matches, bool complete,
                                                 bool requireEnabled) {
    std::string selector;
    if (identifier)
        selector = "identifier \"" + *identifier + "\"";
    if (label)
        selector += (selector.empty() ? "" : " and ") + std::string("query \"") + *label + "\"";
    const std::string unreadable = "The window's controls could not all be read (the app answered too slowly, or the "
                                   "window has too many), so " +
                                   selector +
                                   " cannot be shown to be unique. Use an element ID from see or coordinates from "
                                   "the latest picture. No input sent.";
    if (matches.empty())
        return complete ? "No control in the recorded window matches " + selector +
                              ". Look with see for its element ID, identifier or label. No input sent."
                        : unreadable;
    if (matches.size() == 1) {
        if (requireEnabled && matches.front().enabled == false)
            return "The control matching " + selector + " is disabled. No input sent.";
        return complete ? "The control matching " + selector +
                              " is no longer in the recorded window. Look again with see. No input sent."
                        : unreadable;
    }
    std::string described;
    for (std::size_t i = 0; i < matches.size() && i < 4; ++i)
        described += (i ? "; " : "") + describe(matches[i]);
    return std::to_string(matches.size()) + " controls match " + selector + " (" + described +
           "). Use an element ID from see, or a more specific identifier. No input sent.";
}

std::pair<AXElement, AXObservationItem> TargetedAXInspector::resolveElement(const std::optional<std::string>& identifier,
                                                                          const std::optional<std::string>& label,
                                                                          CaptureTarget& target, bool requireEnabled) {
    lastVisited = 0;
    lastCacheHit = false;
    const auto reader = readerOf(target);
    if (!reader)
        throw RecordingError::invalid(selectorProblem(identifier, label, {}, false, requireEnabled));
    if (identifier)
        if (const auto cached = handles.find(*identifier); cached != handles.end())
            if (const auto item = current(*reader, cached->second, target))
                if ((!label || item->label == label) && (!requireEnabled || item->enabled != false)) {
                    lastTarget = cached->second;
                    lastVisited = 1;
                    lastCacheHit = true;
                    return {cached->second.element, *item};
                }

    const auto discovery = NativeCompletionProbe::discover(target);
    lastVisited = std::int64_t(discovery.nodes.size());
    std::vector<NativeCompletionProbe::Node> matches;
    for (const auto& node : discovery.nodes) {
        if (label && node.item.role == "AXWindow")
            continue;
        if ((!identifier || node.item.identifier == identifier) && (!label || node.item.label == label))
            matches.push_back(node);
    }
    if (matches.empty() && label && discovery.complete)
        for (const auto& node : discovery.nodes) {
            if (node.item.role == "AXWindow" || (identifier && node.item.identifier != identifier))
                continue;
            const auto computed =
                WindowElementMap::label(*reader, node.element, node.item.role.value_or(""), node.item.value);
            if (computed == label) {
                auto match = node;
                match.item.label = computed;
                matches.push_back(std::move(match));
            }
        }
    if (matches.size() > 1)
        for (const auto& candidate : matches) {
            const bool holdsAll = std::all_of(matches.begin(), matches.end(), [&](const auto& other) {
                return other.element == candidate.element || isInside(*reader, other.element, candidate.element);
            });
            if (holdsAll) {
                matches = {candidate};
                break;
            }
        }
    if (matches.size() == 1 && discovery.complete) {
        const auto& match = matches.front();
        if (!(requireEnabled && match.item.enabled == false) && valid(*reader, match.element, target)) {
            lastTarget = Target{match.element, match.item.identifier};
            if (identifier) {
                if (handles.size() >= handleLimit)
                    handles.clear();
                handles.insert_or_assign(*identifier, Target{match.element, match.item.identifier});
            }
            return {match.element, match.item};
        }
    }
    std::vector<AXObservationItem> items;
    for (const auto& match : matches)
        items.push_back(match.item);
    throw RecordingError::invalid(selectorProblem(identifier, label, items, discovery.complete, requireEnabled));
}

void TargetedAXInspector::press(const std::string& identifier, const std::optional<std::string>& label,
                                CaptureTarget& target, const std::function<void()>& willInvoke) {
    resolveElement(identifier, label, target, true);
    const auto reader = readerOf(target);
    if (!reader || !lastTarget || !current(*reader, *lastTarget, target))
        throw RecordingError::interrupted("Accessible element changed before invocation.");
    const AXElement element = lastTarget->element;
    const auto read = reader->read(element, AXReader::actions, itemTimeout);
    if (read.role.text() && *read.role.text() == "AXSecureTextField")
        throw RecordingError::invalid("Secure fields cannot be operated by tutorial accessibility actions.");
    if (read.subrole.text() && *read.subrole.text() == "AXSecureTextField")
        throw RecordingError::invalid("Secure fields cannot be operated by tutorial accessibility actions.");
    if (!read.actionNames ||
        std::find(read.actionNames->begin(), read.actionNames->end(), "AXPress") == read.actionNames->end())
        throw RecordingError::invalid("Selected element does not support AXPress. No native-click substitution.");
    target.validate(std::nullopt, false);
    if (!current(*reader, *lastTarget, target))
        throw RecordingError::interrupted("AX target changed before press.");
    if (willInvoke)
        willInvoke();
    const AXCode code = reader->press(element, 1000ms);
    if (code != AXCode::success)
        throw RecordingError::interrupted("AXPress returned " + std::to_string(static_cast<std::int32_t>(code)) +
                                          "; inspect before any retry.");
}

bool TargetedAXInspector::focusMatches(const std::string& identifier, CaptureTarget& target) {
    const auto reader = readerOf(target);
    const auto cached = handles.find(identifier);
    if (!reader || cached == handles.end() || !current(*reader, cached->second, target))
        return false;
    return focusedElement(target) == cached->second.element;
}

CompletionEvidence TargetedAXInspector::evaluate(const RecordingCore::CompletionRequest& request,
                                                 CaptureTarget& target) {
    const auto& predicates = request.predicates();
    const bool targeted = std::all_of(predicates.begin(), predicates.end(), [](const CompletionPredicate& p) {
        return p.identifier && (p.kind == CompletionPredicate::Kind::elementValue ||
                                p.kind == CompletionPredicate::Kind::elementEnabled);
    });
    if (!targeted)
        return NativeCompletionProbe::evaluate(request, target);
    bool unknown = false;
    for (const auto& predicate : predicates) {
        std::optional<AXObservationItem> item;
        try {
            item = resolveElement(predicate.identifier, predicate.label, target, false).second;
        } catch (const RecordingError&) {
            unknown = true;
            continue;
        }
        if (predicate.role && item->role != predicate.role) {
            unknown = true;
            continue;
        }
        CompletionEvidence answer;
        if (predicate.kind == CompletionPredicate::Kind::elementEnabled)
            answer = !item->enabled ? CompletionEvidence::unknown
                     : !predicate.expected ? CompletionEvidence::unsatisfied
                     : *item->enabled == *predicate.expected ? CompletionEvidence::satisfied
                                                             : CompletionEvidence::unsatisfied;
        else
            answer = !item->value ? CompletionEvidence::unknown
                     : !predicate.expectedValue ? CompletionEvidence::unsatisfied
                     : *item->value == *predicate.expectedValue ? CompletionEvidence::satisfied
                                                                : CompletionEvidence::unsatisfied;
        if (answer == CompletionEvidence::unsatisfied)
            return answer;
        unknown = unknown || answer == CompletionEvidence::unknown;
    }
    return unknown ? CompletionEvidence::unknown : CompletionEvidence::satisfied;
}

TargetedAXInspector::Summary TargetedAXInspector::summary(CaptureTarget& target,
                                                          const RecordingCore::CursorPoint& cursor) {
    Summary unavailable;
    unavailable.scope = "unavailable";
    unavailable.focusToken = "unknown";
    const auto reader = readerOf(target);
    if (!reader)
        return unavailable;
    const bool hadTarget = lastTarget.has_value();
    std::optional<AXElement> focused = focusedElement(target);
    if (focused && !valid(*reader, *focused, target))
        focused.reset();

    std::optional<AXElement> primary;
    if (lastTarget && current(*reader, *lastTarget, target)) {
        const auto item = NativeCompletionProbe::item(*reader, lastTarget->element, itemTimeout);
        if (!item || !item->frame || RecordingCore::contains(*item->frame, cursor))
            primary = lastTarget->element;
    }
    if (!primary && cursor.isFinite())
        for (const auto& root : NativeCompletionProbe::roots(target))
            if (const auto under = reader->bus().elementAtPoint(root.reference, cursor.x, cursor.y))
                if (valid(*reader, AXElement{*under}, target)) {
                    primary = AXElement{*under};
                    break;
                }
    if (!primary)
        primary = focused;
    if (!primary)
        return unavailable;
    const auto primaryItem = NativeCompletionProbe::item(*reader, *primary, itemTimeout);
    if (!primaryItem)
        return unavailable;

    std::vector<AXElement> collected{*primary};
    if (focused && *focused != *primary)
        collected.push_back(*focused);
    if (const auto parent = parentOf(*reader, *primary); parent && valid(*reader, *parent, target)) {
        collected.push_back(*parent);
        const auto children = reader->read(*parent, AXReader::children, itemTimeout);
        if (const auto* list = children.children.elements())
            for (std::size_t i = 0; i < list->size() && i < 12; ++i)
                collected.push_back((*list)[i]);
    }
    std::vector<AXElement> distinct;
    for (const auto& element : collected)
        if (std::find(distinct.begin(), distinct.end(), element) == distinct.end())
            distinct.push_back(element);

    Summary result;
    result.visited = std::int64_t(distinct.size());
    result.cacheHit = hadTarget;
    for (const auto& item : NativeCompletionProbe::items(*reader, distinct, itemTimeout))
        if (item)
            result.items.push_back(*item);
    result.scope = "target:" + primaryItem->identifier.value_or(primaryItem->label.value_or("anonymous"));
    result.primaryFrame = primaryItem->frame;
    if (focused)
        if (const auto item = NativeCompletionProbe::item(*reader, *focused, itemTimeout)) {
            std::string token;
            for (const auto* part : {&item->identifier, &item->role, &item->label})
                if (*part)
                    token += (token.empty() ? "" : ":") + **part;
            result.focusToken = token;
        }
    return result;
}

} // namespace RecordingKit
