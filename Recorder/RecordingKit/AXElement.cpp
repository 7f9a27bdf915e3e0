#include "Recorder/RecordingKit/AXElement.h"

#include <algorithm>
#include <cmath>

namespace RecordingKit {

using PlatformKit::AccessibleFacts;
using PlatformKit::AccessibleReference;
using PlatformKit::AccessibleState;

namespace {

AXAnswer missing(AXCode code) { return {code, std::monostate{}}; }

template <class T>
AXAnswer nonEmptyText(const PlatformKit::AccessibleAnswer<T>& answer) {
    if (!answer.ok())
        return missing(answer.code);
    if (answer.value->empty())
        return missing(AXCode::noValue);
    return {AXCode::success, std::string(*answer.value)};
}

std::vector<AXElement> elementsOf(const std::vector<AccessibleReference>& references) {
    std::vector<AXElement> result;
    result.reserve(references.size());
    for (const auto& reference : references)
        result.push_back({reference});
    return result;
}

// Roles whose words depend on the role of their parent.
bool wordsNeedParent(std::uint32_t role) {
    return role == PlatformKit::menuRole || PlatformKit::isWindowRole(role);
}

bool hasInterface(const AccessibleFacts& facts, std::string_view name) {
    if (!facts.interfaces.ok())
        return false;
    const auto& names = *facts.interfaces.value;
    return std::find(names.begin(), names.end(), "org.a11y.atspi." + std::string(name)) != names.end();
}

} // namespace

bool offersPress(const std::vector<PlatformKit::AccessibleAction>& actions) {
    if (actions.empty())
        return false;
    // Toolkits send the action's name as they display it ("Click"): compared without case.
    std::string name = actions.front().name;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return name == "click" || name == "press" || name == "activate" || name == "jump";
}

std::vector<AXAttributes> AXReader::read(const std::vector<AXElement>& elements, std::uint32_t what,
                                         std::chrono::milliseconds timeout) const {
    std::vector<AXAttributes> result(elements.size());
    if (elements.empty())
        return result;
    std::vector<AccessibleReference> references;
    references.reserve(elements.size());
    for (const auto& element : elements)
        references.push_back(element.reference);

    namespace F = PlatformKit::AccessibleFact;
    // The interfaces say which further calls an element answers: a toolkit asked for an
    // interface its element lacks complains on its own error output.
    std::uint32_t first = F::role | F::states | F::interfaces;
    if (what & labels)
        first |= F::name | F::description;
    if (what & identifier)
        first |= F::accessibleID;
    if (what & children)
        first |= F::children;
    if (what & childCount)
        first |= F::childCount;
    if (what & placeholder)
        first |= F::attributes;
    const auto facts = bus_->facts(references, first, timeout);

    // Second round: what depends on the role (the value is never asked of a secure field),
    // the parent, and the labelling element.
    std::vector<AccessibleReference> secondElements;
    std::vector<std::uint32_t> secondWhich;
    std::vector<std::size_t> secondIndex;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!facts[i].role.ok())
            continue;
        const std::uint32_t role = *facts[i].role.value;
        std::uint32_t which = 0;
        if ((what & value) && role != PlatformKit::passwordTextRole) {
            if (hasInterface(facts[i], "Text"))
                which |= F::text;
            else if (hasInterface(facts[i], "Value"))
                which |= F::value;
        }
        if ((what & frame) && hasInterface(facts[i], "Component"))
            which |= F::extents;
        if ((what & actions) && hasInterface(facts[i], "Action"))
            which |= F::actions;
        if ((what & parent) || wordsNeedParent(role))
            which |= F::parent;
        if (what & titleElement)
            which |= F::labelledBy;
        if (which) {
            secondElements.push_back(references[i]);
            secondWhich.push_back(which);
            secondIndex.push_back(i);
        }
    }
    // One call of the bus per distinct set of facts keeps the rounds at two or three.
    std::vector<AccessibleFacts> second(secondElements.size());
    {
        std::map<std::uint32_t, std::vector<std::size_t>> groups;
        for (std::size_t k = 0; k < secondElements.size(); ++k)
            groups[secondWhich[k]].push_back(k);
        for (const auto& [which, members] : groups) {
            std::vector<AccessibleReference> group;
            for (const auto k : members)
                group.push_back(secondElements[k]);
            auto answers = bus_->facts(group, which, timeout);
            for (std::size_t m = 0; m < members.size(); ++m)
                second[members[m]] = std::move(answers[m]);
        }
    }
    // Third round: the roles of the parents the words depend on.
    std::vector<AccessibleReference> parents;
    std::vector<std::size_t> parentOf;
    for (std::size_t k = 0; k < secondIndex.size(); ++k)
        if (wordsNeedParent(*facts[secondIndex[k]].role.value) && second[k].parent.ok()) {
            parents.push_back(*second[k].parent.value);
            parentOf.push_back(k);
        }
    std::vector<std::optional<std::uint32_t>> parentRoles(secondIndex.size());
    if (!parents.empty()) {
        const auto answers = bus_->facts(parents, F::role, timeout);
        for (std::size_t p = 0; p < parents.size(); ++p)
            if (answers[p].role.ok())
                parentRoles[parentOf[p]] = *answers[p].role.value;
    }
    std::vector<std::optional<std::size_t>> secondAt(elements.size());
    for (std::size_t k = 0; k < secondIndex.size(); ++k)
        secondAt[secondIndex[k]] = k;

    for (std::size_t i = 0; i < elements.size(); ++i) {
        const AccessibleFacts& f = facts[i];
        AXAttributes& a = result[i];
        if (!f.role.ok()) {
            // Nothing of an element is read without its role.
            a.role = missing(f.role.code);
            continue;
        }
        const std::uint32_t role = *f.role.value;
        const PlatformKit::AccessibleStates states = f.states.value.value_or(PlatformKit::AccessibleStates{});
        if (f.states.ok())
            a.states = states;
        const AccessibleFacts* s = secondAt[i] ? &second[*secondAt[i]] : nullptr;
        std::optional<std::uint32_t> parentRole = secondAt[i] ? parentRoles[*secondAt[i]] : std::nullopt;
        const auto words = PlatformKit::accessibilityWords({role, states, parentRole, false});
        a.role = {AXCode::success, std::string(words.role)};
        a.subrole = words.subrole.empty() ? missing(AXCode::noValue) : AXAnswer{AXCode::success, std::string(words.subrole)};
        const bool secure = role == PlatformKit::passwordTextRole || words.subrole == "AXSecureTextField";
        if (what & labels) {
            a.title = nonEmptyText(f.name);
            a.description = nonEmptyText(f.description);
        }
        if (what & identifier)
            a.identifier = nonEmptyText(f.accessibleID);
        if (what & frame) {
            a.frameCode = s ? s->extents.code : AXCode::attributeUnsupported;
            if (s && s->extents.ok()) {
                const auto& e = *s->extents.value;
                a.frame = RecordingCore::CoordinateRect{e.x, e.y, e.width, e.height};
            }
        }
        if (what & enabled)
            a.enabled = f.states.ok() ? AXAnswer{AXCode::success, states.has(AccessibleState::enabled) ||
                                                                       states.has(AccessibleState::sensitive)}
                                      : missing(f.states.code);
        if (what & children)
            a.children = f.children.ok() ? AXAnswer{AXCode::success, elementsOf(*f.children.value)}
                                         : missing(f.children.code);
        if ((what & childCount) && f.childCount.ok())
            a.childCount = std::max<std::int64_t>(0, *f.childCount.value);
        if (what & actions) {
            if (s && s->actions.ok()) {
                std::vector<std::string> names;
                if (offersPress(*s->actions.value))
                    names.emplace_back("AXPress");
                for (const auto& action : *s->actions.value)
                    names.push_back(action.name);
                a.actionNames = std::move(names);
            } else if (!hasInterface(f, "Action")) {
                a.actionNames = std::vector<std::string>{};
            }
            a.valueSettable = !secure && ((states.has(AccessibleState::editable) && hasInterface(f, "EditableText")) ||
                                          hasInterface(f, "Value"));
        }
        if (what & placeholder) {
            if (f.attributes.ok()) {
                const auto found = f.attributes.value->find("placeholder-text");
                a.placeholder = found != f.attributes.value->end() && !found->second.empty()
                                    ? AXAnswer{AXCode::success, found->second}
                                    : missing(AXCode::noValue);
            } else {
                a.placeholder = missing(f.attributes.code);
            }
        }
        if ((what & value) && secure)
            a.value = missing(AXCode::noValue);
        else if ((what & value) && s) {
            if (s->text.ok())
                a.value = {AXCode::success, *s->text.value};
            else if (s->value.ok())
                a.value = {AXCode::success, *s->value.value};
            else if (words.role == "AXCheckBox" || words.role == "AXRadioButton")
                a.value = {AXCode::success, states.has(AccessibleState::checked)};
            else if (hasInterface(f, "Text"))
                a.value = missing(s->text.code);
            else if (hasInterface(f, "Value"))
                a.value = missing(s->value.code);
            else
                a.value = missing(AXCode::noValue);
        } else if (what & value) {
            a.value = words.role == "AXCheckBox" || words.role == "AXRadioButton"
                          ? AXAnswer{AXCode::success, states.has(AccessibleState::checked)}
                          : missing(AXCode::noValue);
        }
        if ((what & parent) && s)
            a.parent = s->parent.ok() ? AXAnswer{AXCode::success, AXElement{*s->parent.value}} : missing(s->parent.code);
        if ((what & titleElement) && s) {
            if (s->labelledBy.ok() && !s->labelledBy.value->empty())
                a.titleElement = {AXCode::success, AXElement{s->labelledBy.value->front()}};
            else
                a.titleElement = missing(s->labelledBy.ok() ? AXCode::noValue : s->labelledBy.code);
        }
    }
    return result;
}

AXAttributes AXReader::read(const AXElement& element, std::uint32_t what, std::chrono::milliseconds timeout) const {
    return read(std::vector<AXElement>{element}, what, timeout).front();
}

std::vector<AXAnswer> AXReader::visibleChildren(const std::vector<AXElement>& elements,
                                                std::chrono::milliseconds timeout) const {
    namespace F = PlatformKit::AccessibleFact;
    std::vector<AXAnswer> result(elements.size());
    std::vector<AccessibleReference> references;
    for (const auto& element : elements)
        references.push_back(element.reference);
    const auto lists = bus_->facts(references, F::children | F::extents, timeout);
    std::vector<AccessibleReference> all;
    for (const auto& list : lists)
        if (list.children.ok())
            all.insert(all.end(), list.children.value->begin(), list.children.value->end());
    const auto facts = bus_->facts(all, F::states | F::extents, timeout);
    std::size_t at = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!lists[i].children.ok()) {
            result[i] = missing(lists[i].children.code);
            continue;
        }
        // Toolkits mark every row of a scrolled list as showing: a row is visible when it
        // shows and lies, at least in part, within the list's own frame.
        const auto& frame = lists[i].extents.value;
        std::vector<AXElement> shown;
        for (const auto& child : *lists[i].children.value) {
            const auto& answer = facts[at++];
            if (!answer.states.ok() || !answer.states.value->has(AccessibleState::showing))
                continue;
            if (frame && answer.extents.ok()) {
                const auto& e = *answer.extents.value;
                if (!(e.x < frame->x + frame->width && frame->x < e.x + e.width && e.y < frame->y + frame->height &&
                      frame->y < e.y + e.height))
                    continue;
            }
            shown.push_back({child});
        }
        result[i] = {AXCode::success, std::move(shown)};
    }
    return result;
}

std::optional<AXElement> AXReader::application(std::int32_t processID) const {
    if (const auto reference = bus_->application(processID))
        return AXElement{*reference};
    return std::nullopt;
}

std::optional<std::int32_t> AXReader::processID(const AXElement& element) const {
    return bus_->processOf(element.reference.bus);
}

AXCode AXReader::press(const AXElement& element, std::chrono::milliseconds timeout) const {
    return bus_->perform(element.reference, 0, timeout);
}

} // namespace RecordingKit
