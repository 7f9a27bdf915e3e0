#include "Recorder/RecordingKit/NativeCompletionProbe.h"

#include "PlatformKit/Text/Graphemes.h"
#include "PlatformKit/Text/Normalization.h"
#include "Recorder/RecordingCore/RecordJSON.h"
#include "Recorder/RecordingKit/CaptureTarget.h"
#include "Recorder/RecordingKit/RecordingClock.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using RecordingCore::CompletionEvidence;
using RecordingCore::CompletionPredicate;
using RecordingCore::JSONValue;

AXObservationItem AXObservationItem::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordingCore::RecordReader reader(json, path);
    AXObservationItem item;
    item.identifier = reader.optionalString("identifier");
    item.label = reader.optionalString("label");
    item.role = reader.optionalString("role");
    item.value = reader.optionalString("value");
    item.enabled = reader.optionalBool("enabled");
    item.frame = reader.optionalRecord<RecordingCore::CoordinateRect>("frame");
    return item;
}

JSONValue AXObservationItem::json() const {
    RecordingCore::RecordWriter writer;
    writer.setIfPresent("identifier", identifier);
    writer.setIfPresent("label", label);
    writer.setIfPresent("role", role);
    writer.setIfPresent("value", value);
    writer.setIfPresent("enabled", enabled);
    if (frame)
        writer.set("frame", frame->json());
    return writer;
}

namespace NativeCompletionProbe {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t itemReads =
    AXReader::labels | AXReader::identifier | AXReader::frame | AXReader::value | AXReader::enabled;

bool largeCollection(const std::optional<std::string>& role) {
    return role && (*role == "AXTable" || *role == "AXOutline" || *role == "AXList");
}

std::optional<AXObservationItem> itemOf(const AXAttributes& a) {
    const std::string* role = a.role.text();
    if (!role)
        return std::nullopt;
    AXObservationItem item;
    item.role = *role;
    const std::string* subrole = a.subrole.text();
    const bool secure = *role == "AXSecureTextField" || (subrole && *subrole == "AXSecureTextField");
    if (const std::string* title = a.title.text())
        item.label = PlatformKit::graphemePrefix(*title, labelLimit);
    else if (const std::string* description = a.description.text())
        item.label = PlatformKit::graphemePrefix(*description, labelLimit);
    if (const std::string* identifier = a.identifier.text())
        item.identifier = *identifier;
    if (a.frame && std::isfinite(a.frame->x) && std::isfinite(a.frame->y) && std::isfinite(a.frame->width) &&
        std::isfinite(a.frame->height))
        item.frame = a.frame;
    if (!secure)
        if (const std::string* value = a.value.text(); value && PlatformKit::graphemeCount(*value) <= valueLimit)
            item.value = *value;
    item.enabled = a.enabled.boolean();
    return item;
}

} // namespace

std::optional<AXObservationItem> item(const AXAttributes& attributes) { return itemOf(attributes); }

std::vector<std::optional<AXObservationItem>> items(const AXReader& reader, const std::vector<AXElement>& elements,
                                                    std::chrono::milliseconds timeout) {
    std::vector<std::optional<AXObservationItem>> result;
    for (const auto& attributes : reader.read(elements, itemReads, timeout))
        result.push_back(itemOf(attributes));
    return result;
}

std::optional<AXObservationItem> item(const AXReader& reader, const AXElement& element, std::chrono::milliseconds timeout) {
    return itemOf(reader.read(element, itemReads, timeout));
}

std::vector<Children> searchChildren(const AXReader& reader, const std::vector<AXElement>& elements,
                                     const std::vector<std::optional<std::string>>& roles,
                                     std::chrono::milliseconds timeout) {
    std::vector<Children> result(elements.size());
    const auto counts = reader.read(elements, AXReader::childCount | AXReader::children, timeout);
    std::vector<AXElement> large;
    std::vector<std::size_t> largeAt;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (largeCollection(roles[i]) && counts[i].childCount && *counts[i].childCount > 100) {
            large.push_back(elements[i]);
            largeAt.push_back(i);
        }
        if (const auto* list = counts[i].children.elements())
            result[i] = {AXCode::success, *list};
        else
            result[i] = {counts[i].children.code == AXCode::success ? AXCode::failure : counts[i].children.code,
                         std::nullopt};
    }
    // Large tables, outlines and lists are read by what they show.
    const auto visible = reader.visibleChildren(large, timeout);
    for (std::size_t k = 0; k < large.size(); ++k)
        if (const auto* list = visible[k].elements())
            result[largeAt[k]] = {AXCode::success, *list};
    return result;
}

Children searchChildren(const AXReader& reader, const AXElement& element, const std::optional<std::string>& role,
                        std::chrono::milliseconds timeout) {
    return searchChildren(reader, std::vector<AXElement>{element}, {role}, timeout).front();
}

Discovery discover(const AXReader& reader, const std::vector<AXElement>& roots) {
    Discovery result;
    if (roots.empty())
        return result;
    struct Entry {
        AXElement element;
        std::int64_t depth = 0;
    };
    std::vector<Entry> queue;
    for (const auto& root : roots)
        if (queue.size() < walkLimit)
            queue.push_back({root, 0});
    AXElementSet visited;
    const std::int64_t deadline = RecordingClock::now() + 1'000'000'000;
    result.complete = true;
    // The queue is read ahead in waves: the items and children of the next entries are
    // asked in pipelined rounds, then the entries are taken one by one as the walk takes them.
    constexpr std::size_t wave = 128;
    for (std::size_t next = 0; next < queue.size();) {
        const std::size_t end = std::min(queue.size(), next + wave);
        std::vector<AXElement> elements;
        for (std::size_t i = next; i < end; ++i)
            elements.push_back(queue[i].element);
        auto read = reader.read(elements, itemReads, 30ms);
        std::vector<std::optional<AXObservationItem>> found(elements.size());
        std::vector<AXElement> retry;
        std::vector<std::size_t> retryAt;
        for (std::size_t k = 0; k < elements.size(); ++k) {
            found[k] = itemOf(read[k]);
            if (!found[k]) {
                retry.push_back(elements[k]);
                retryAt.push_back(k);
            }
        }
        // Slow elements get one more chance; an element that still gives nothing is asked
        // its role once more to tell a vanished element from a slow one.
        std::vector<AXCode> roleCodes(elements.size(), AXCode::success);
        if (!retry.empty()) {
            const auto again = reader.read(retry, itemReads, 250ms);
            std::vector<AXElement> last;
            std::vector<std::size_t> lastAt;
            for (std::size_t r = 0; r < retry.size(); ++r) {
                found[retryAt[r]] = itemOf(again[r]);
                if (!found[retryAt[r]]) {
                    last.push_back(retry[r]);
                    lastAt.push_back(retryAt[r]);
                }
            }
            const auto roles = reader.read(last, 0, 250ms);
            for (std::size_t r = 0; r < last.size(); ++r)
                roleCodes[lastAt[r]] = roles[r].role.code;
        }
        std::vector<std::optional<std::string>> roles;
        for (const auto& item : found)
            roles.push_back(item ? item->role : std::nullopt);
        auto children = searchChildren(reader, elements, roles, 30ms);
        std::vector<AXElement> slow;
        std::vector<std::optional<std::string>> slowRoles;
        std::vector<std::size_t> slowAt;
        for (std::size_t k = 0; k < elements.size(); ++k)
            if (!children[k].list && (children[k].code == AXCode::failure || children[k].code == AXCode::cannotComplete)) {
                slow.push_back(elements[k]);
                slowRoles.push_back(roles[k]);
                slowAt.push_back(k);
            }
        if (!slow.empty()) {
            auto again = searchChildren(reader, slow, slowRoles, 250ms);
            for (std::size_t s = 0; s < slow.size(); ++s)
                children[slowAt[s]] = std::move(again[s]);
        }

        for (std::size_t k = 0; k < elements.size(); ++k, ++next) {
            if (next >= walkLimit || RecordingClock::now() >= deadline) {
                result.complete = false;
                return result;
            }
            const Entry entry = queue[next];
            if (!visited.insert(entry.element))
                continue;
            if (!found[k]) {
                if (roleCodes[k] == AXCode::invalidElement)
                    continue;
                result.complete = false;
            } else {
                result.nodes.push_back({entry.element, *found[k]});
            }
            const Children& read = children[k];
            if (!read.list) {
                // A failure, an unsupported attribute or no value: the element is childless.
                if (read.code != AXCode::failure && read.code != AXCode::attributeUnsupported &&
                    read.code != AXCode::noValue)
                    result.complete = false;
                continue;
            }
            if (entry.depth <= walkDepth - 1) {
                for (const auto& child : *read.list) {
                    if (queue.size() >= walkLimit) {
                        result.complete = false;
                        break;
                    }
                    queue.push_back({child, entry.depth + 1});
                }
            } else if (!read.list->empty()) {
                result.complete = false;
            }
        }
    }
    return result;
}

std::optional<AXElement> selectedWindow(CaptureTarget& target) {
    const auto& options = target.options();
    if (const auto tree = target.tree(options.processID))
        if (const auto window = tree->windowElement(options.windowID))
            return AXElement{tree->item(*window).reference};
    if (const auto dialog = target.nativeDialogWindow())
        return AXElement{*dialog};
    return std::nullopt;
}

std::vector<AXElement> roots(CaptureTarget& target) {
    std::vector<AXElement> result;
    if (!target.desktop().accessibility)
        return result;
    if (target.screen) {
        for (const auto& window : target.screenAXWindows())
            result.push_back({window});
        return result;
    }
    const auto selected = selectedWindow(target);
    if (!selected)
        return result;
    for (const auto& dialog : target.dialogAXWindows())
        result.push_back({dialog});
    result.push_back(*selected);
    return result;
}

Discovery discover(CaptureTarget& target) {
    if (!target.desktop().accessibility)
        return {};
    return discover(AXReader(*target.desktop().accessibility), roots(target));
}

Reading read(CaptureTarget& target) {
    const auto discovery = discover(target);
    Reading reading;
    reading.complete = discovery.complete;
    for (const auto& node : discovery.nodes)
        reading.items.push_back(node.item);
    return reading;
}

bool sameText(const std::string& a, const std::string& b) {
    return a == b || PlatformKit::canonicallyComposed(a) == PlatformKit::canonicallyComposed(b);
}

namespace {

bool matches(const AXObservationItem& item, const CompletionPredicate& predicate) {
    auto selector = [](const std::optional<std::string>& wanted, const std::optional<std::string>& has) {
        return !wanted || (has && sameText(*wanted, *has));
    };
    return selector(predicate.identifier, item.identifier) && selector(predicate.label, item.label) &&
           selector(predicate.role, item.role);
}

CompletionEvidence windowExists(const CompletionPredicate& predicate, CaptureTarget& target) {
    if (!target.desktop().accessibility)
        return CompletionEvidence::unknown;
    const auto tree = target.tree(target.options().processID);
    if (!tree)
        return CompletionEvidence::unknown;
    bool matched = false;
    for (const auto i : tree->windowElements())
        if (predicate.label && sameText(tree->item(i).name, *predicate.label))
            matched = true;
    if (!predicate.expected)
        return CompletionEvidence::unsatisfied;
    if (matched)
        return *predicate.expected ? CompletionEvidence::satisfied : CompletionEvidence::unsatisfied;
    return *predicate.expected ? CompletionEvidence::unsatisfied : CompletionEvidence::satisfied;
}

CompletionEvidence combine(const std::vector<CompletionEvidence>& answers) {
    bool unknown = false;
    for (const auto answer : answers) {
        if (answer == CompletionEvidence::unsatisfied)
            return CompletionEvidence::unsatisfied;
        unknown = unknown || answer == CompletionEvidence::unknown;
    }
    return unknown ? CompletionEvidence::unknown : CompletionEvidence::satisfied;
}

} // namespace

CompletionEvidence evaluateElement(const CompletionPredicate& predicate, const Reading& reading) {
    using Kind = CompletionPredicate::Kind;
    std::vector<const AXObservationItem*> found;
    for (const auto& item : reading.items)
        if (matches(item, predicate))
            found.push_back(&item);
    switch (predicate.kind) {
    case Kind::appEvent:
    case Kind::windowExists:
        return CompletionEvidence::unknown;
    case Kind::elementExists:
        if (!predicate.expected)
            return CompletionEvidence::unsatisfied;
        if (!found.empty())
            return *predicate.expected ? CompletionEvidence::satisfied : CompletionEvidence::unsatisfied;
        if (!reading.complete)
            return CompletionEvidence::unknown;
        return *predicate.expected ? CompletionEvidence::unsatisfied : CompletionEvidence::satisfied;
    case Kind::elementValue:
    case Kind::elementEnabled:
        if (found.size() == 1 && reading.complete) {
            const AXObservationItem& item = *found.front();
            if (predicate.kind == Kind::elementValue) {
                if (!item.value)
                    return CompletionEvidence::unknown;
                if (!predicate.expectedValue)
                    return CompletionEvidence::unsatisfied;
                return sameText(*item.value, *predicate.expectedValue) ? CompletionEvidence::satisfied
                                                                       : CompletionEvidence::unsatisfied;
            }
            if (!item.enabled)
                return CompletionEvidence::unknown;
            if (!predicate.expected)
                return CompletionEvidence::unsatisfied;
            return *item.enabled == *predicate.expected ? CompletionEvidence::satisfied
                                                        : CompletionEvidence::unsatisfied;
        }
        if (found.empty() && reading.complete)
            return CompletionEvidence::unsatisfied;
        return CompletionEvidence::unknown;
    }
    return CompletionEvidence::unknown;
}

CompletionEvidence evaluate(const RecordingCore::CompletionRequest& request, CaptureTarget& target) {
    try {
        if (!target.originalProcessAlive())
            return CompletionEvidence::unknown;
        const auto& predicates = request.predicates();
        const bool needsRead = std::any_of(predicates.begin(), predicates.end(), [](const CompletionPredicate& p) {
            return p.kind != CompletionPredicate::Kind::windowExists;
        });
        Reading reading;
        if (needsRead)
            reading = read(target);
        std::vector<CompletionEvidence> answers;
        for (const auto& predicate : predicates)
            answers.push_back(predicate.kind == CompletionPredicate::Kind::windowExists
                                  ? windowExists(predicate, target)
                                  : evaluateElement(predicate, reading));
        return combine(answers);
    } catch (const std::exception&) {
        // A read that fails in an unexpected way cannot tell.
        return CompletionEvidence::unknown;
    }
}

} // namespace NativeCompletionProbe

} // namespace RecordingKit
