#include "DodedaZid/Documents/JSONPatch.h"

#include "DodedaZid/Documents/ProjectDisk.h"
#include "DodedaZid/JSON/JSONParser.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

namespace DodedaZid::JSONPatch {

namespace {

[[noreturn]] void fail(const std::string& prefix, const std::string& words) { throw StudioError(prefix + ": " + words); }

[[noreturn]] void missing(const std::string& prefix, std::span<const std::string> shown) {
    fail(prefix, display(shown) + " does not exist.");
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string escaped(std::string token) {
    replaceAll(token, "~", "~0");
    replaceAll(token, "/", "~1");
    return token;
}

std::string unescaped(std::string token) {
    replaceAll(token, "~1", "/");
    replaceAll(token, "~0", "~");
    return token;
}

// The pointer of an operation member ("path" or "from"), which must be a string.
const std::string* textMember(const JSONObject& operation, std::string_view key) {
    const JSONValue* member = operation.get(key);
    return member ? member->stringValue() : nullptr;
}

// The value of "value", which must be present (null is a value).
const JSONValue& valueMember(const JSONObject& operation, const std::string& op, const std::string& prefix) {
    const JSONValue* value = operation.get("value");
    if (!value)
        fail(prefix, op + " needs value.");
    return *value;
}

Tokens fromPointer(const JSONObject& operation, const std::string& op, const std::string& prefix) {
    const std::string* from = textMember(operation, "from");
    if (!from)
        fail(prefix, op + " needs from.");
    return tokens(*from, prefix);
}

bool startsWith(std::span<const std::string> tokens, std::span<const std::string> head) {
    return head.size() <= tokens.size() && std::equal(head.begin(), head.end(), tokens.begin());
}

// The length of a value's compact JSON text (strings counted without their escapes), or
// any number above budget once it passes it, so a large value is never walked whole.
std::int64_t measure(const JSONValue& value, std::int64_t budget) {
    if (const std::string* text = value.stringValue())
        return static_cast<std::int64_t>(text->size()) + 2;
    std::int64_t size = 2;
    if (const JSONValue::Array* elements = value.arrayValue()) {
        for (const JSONValue& element : *elements) {
            size += measure(element, budget - size) + 1;
            if (size > budget)
                return size;
        }
        return size;
    }
    if (const JSONObject* object = value.objectValue()) {
        for (const auto& [key, member] : *object) {
            size += static_cast<std::int64_t>(key.size()) + 4 + measure(member, budget - size);
            if (size > budget)
                return size;
        }
        return size;
    }
    return static_cast<std::int64_t>(JSONWriter::stringify(value).size());
}

// How many containers deep a value reaches (0 for a plain value), or any number above
// limit once it passes it.
std::size_t depth(const JSONValue& value, std::size_t limit) {
    if (limit == 0)
        return value.isArray() || value.isObject() ? 1 : 0;
    std::size_t deepest = 0;
    if (const JSONValue::Array* elements = value.arrayValue()) {
        for (const JSONValue& element : *elements)
            deepest = std::max(deepest, depth(element, limit - 1));
        return deepest + 1;
    }
    if (const JSONObject* object = value.objectValue()) {
        for (const auto& [key, member] : *object)
            deepest = std::max(deepest, depth(member, limit - 1));
        return deepest + 1;
    }
    return 0;
}

// The value at the tokens, none when there is none.
const JSONValue* valueAt(const JSONValue& document, std::span<const std::string> tokens) {
    try {
        return &get(document, tokens, {});
    } catch (const StudioError&) {
        return nullptr;
    }
}

// A patched document stays as long and as shallow as a document that can be read: each
// operation is measured before it is carried out, and the first that would pass a bound
// is refused, so a patch can never make the document grow without end.
class Bounds {
public:
    explicit Bounds(const JSONValue& document) : size_(measure(document, limit)) {}

    // A value of valueSize placed at the tokens: what it replaces goes, its slot comes.
    std::int64_t placing(const JSONValue& document, std::span<const std::string> tokens,
                         std::int64_t valueSize) const {
        if (tokens.empty())
            return valueSize - size_;
        const JSONValue* parent = valueAt(document, tokens.first(tokens.size() - 1));
        const std::string& last = tokens.back();
        if (parent && parent->isObject()) {
            if (const JSONValue* existing = parent->objectValue()->get(last))
                return valueSize - measure(*existing, limit);
            return valueSize + static_cast<std::int64_t>(last.size()) + 4;
        }
        // An array element, or the first of a list that adding at ".../-" makes.
        const std::int64_t list = parent ? 0 : static_cast<std::int64_t>(tokens[tokens.size() - 2].size()) + 6;
        return valueSize + 1 + list;
    }

    // The slot a value at the tokens takes in its container.
    static std::int64_t slot(std::span<const std::string> tokens, const JSONValue& document) {
        const JSONValue* parent = valueAt(document, tokens.first(tokens.size() - 1));
        return parent && parent->isObject() ? static_cast<std::int64_t>(tokens.back().size()) + 4 : 1;
    }

    void grow(std::int64_t change, const std::string& prefix) {
        if (change > 0 && size_ + change > limit)
            fail(prefix, "the patched document would be larger than 8 MiB.");
        size_ += change;
    }

    static void place(std::span<const std::string> tokens, const JSONValue& value, const std::string& prefix) {
        const std::size_t allowed = JSONParser::maximumDepth;
        if (tokens.size() + depth(value, allowed) > allowed)
            fail(prefix, "the patched document would be nested more than " + std::to_string(allowed) +
                             " levels deep.");
    }

    static constexpr std::int64_t limit = ProjectDisk::documentLimit;

private:
    std::int64_t size_;
};

JSONValue applyOne(JSONValue document, const JSONValue& element, const std::string& prefix, Bounds& bounds) {
    const JSONObject* operation = element.objectValue();
    const std::string* op = operation ? textMember(*operation, "op") : nullptr;
    const std::string* pointer = operation ? textMember(*operation, "path") : nullptr;
    if (!op || !pointer)
        fail(prefix, "needs op and path.");
    // The path is read before the op, so a bad pointer is reported whatever the op.
    const Tokens path = tokens(*pointer, prefix);

    if (*op == "add") {
        const JSONValue& value = valueMember(*operation, *op, prefix);
        Bounds::place(path, value, prefix);
        bounds.grow(bounds.placing(document, path, measure(value, Bounds::limit)), prefix);
        return add(std::move(document), path, value, prefix);
    }
    if (*op == "remove") {
        if (const JSONValue* removed = path.empty() ? nullptr : valueAt(document, path))
            bounds.grow(-measure(*removed, Bounds::limit) - Bounds::slot(path, document), prefix);
        return remove(std::move(document), path, prefix).document;
    }
    if (*op == "replace") {
        const JSONValue& old = get(document, path, prefix);
        const JSONValue& value = valueMember(*operation, *op, prefix);
        Bounds::place(path, value, prefix);
        bounds.grow(measure(value, Bounds::limit) - measure(old, Bounds::limit), prefix);
        Removal removal = remove(std::move(document), path, prefix);
        return add(std::move(removal.document), path, value, prefix);
    }
    if (*op == "move") {
        const Tokens from = fromPointer(*operation, *op, prefix);
        if (from.size() < path.size() && startsWith(path, from))
            fail(prefix, "cannot move a value into itself.");
        Bounds::place(path, get(document, from, prefix), prefix);
        const std::int64_t freed = from.empty() ? 0 : Bounds::slot(from, document);
        Removal removal = remove(std::move(document), from, prefix);
        // The value itself stays as long; only its slot and what it replaces count.
        bounds.grow(bounds.placing(removal.document, path, 0) - freed, prefix);
        return add(std::move(removal.document), path, std::move(removal.removed), prefix);
    }
    if (*op == "copy") {
        const Tokens from = fromPointer(*operation, *op, prefix);
        const JSONValue& source = get(document, from, prefix);
        Bounds::place(path, source, prefix);
        bounds.grow(bounds.placing(document, path, measure(source, Bounds::limit)), prefix);
        JSONValue value = source;
        return add(std::move(document), path, std::move(value), prefix);
    }
    if (*op == "test") {
        const JSONValue& found = get(document, path, prefix);
        const JSONValue& expected = valueMember(*operation, *op, prefix);
        if (!(found == expected))
            fail(prefix, "test failed at " + *pointer + ": the document has " + JSONWriter::stringify(found) + ".");
        return document;
    }
    fail(prefix, "op must be add, remove, replace, move, copy or test, not " + *op + ".");
}

} // namespace

JSONValue apply(const JSONValue& patch, const JSONValue& document) {
    const JSONValue::Array* operations = patch.arrayValue();
    if (!operations || operations->empty())
        throw StudioError(
            "patch must be a non-empty array of operations such as {\"op\": \"replace\", \"path\": \"/title\", "
            "\"value\": \"New\"}.");
    JSONValue changed = document;
    Bounds bounds(document);
    for (std::size_t i = 0; i < operations->size(); ++i)
        changed = applyOne(std::move(changed), (*operations)[i], "patch[" + std::to_string(i) + "]", bounds);
    return changed;
}

Tokens tokens(const std::string& pointer, const std::string& prefix) {
    if (pointer.empty())
        return {};
    if (pointer.front() != '/')
        fail(prefix, pointer + " is not a JSON Pointer (it starts with /).");
    Tokens result;
    std::size_t start = 1;
    while (true) {
        const std::size_t slash = pointer.find('/', start);
        result.push_back(unescaped(pointer.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return result;
}

std::string display(std::span<const std::string> tokens) {
    if (tokens.empty())
        return "the document";
    std::string text;
    for (const std::string& token : tokens) {
        text += '/';
        text += escaped(token);
    }
    return text;
}

std::size_t index(std::string_view token, std::size_t count, bool allowEnd, std::span<const std::string> shown,
                  const std::string& prefix) {
    if (allowEnd && token == "-")
        return count;
    // Only the shortest decimal text of a number from 0 up: no sign, no leading zero.
    const bool digits = !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::int64_t number = -1;
    if (digits && (token.size() == 1 || token.front() != '0')) {
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), number);
        if (error != std::errc() || end != token.data() + token.size())
            number = -1;
    }
    if (number < 0 || static_cast<std::uint64_t>(number) > count || (!allowEnd && static_cast<std::uint64_t>(number) == count))
        fail(prefix, display(shown) + " is not an index of an array of " + std::to_string(count) + ".");
    return static_cast<std::size_t>(number);
}

const JSONValue& get(const JSONValue& document, std::span<const std::string> tokens, const std::string& prefix) {
    const JSONValue* current = &document;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto walked = tokens.first(i + 1);
        if (const JSONValue::Array* elements = current->arrayValue()) {
            current = &(*elements)[index(tokens[i], elements->size(), false, walked, prefix)];
        } else if (const JSONObject* object = current->objectValue()) {
            current = object->get(tokens[i]);
            if (!current)
                missing(prefix, walked);
        } else {
            missing(prefix, walked);
        }
    }
    return *current;
}

JSONValue update(JSONValue value, std::span<const std::string> tokens, const std::string& prefix, Tokens walked,
                 const Change& change) {
    if (tokens.empty())
        return change(std::move(value));
    const std::string& token = tokens.front();
    walked.push_back(token);
    if (JSONValue::Array* elements = value.arrayValue()) {
        JSONValue& element = (*elements)[index(token, elements->size(), false, walked, prefix)];
        element = update(std::move(element), tokens.subspan(1), prefix, std::move(walked), change);
        return value;
    }
    if (JSONObject* object = value.objectValue()) {
        // Changed where it stands, so the key keeps its place in the key order.
        JSONValue* member = object->get(token);
        if (!member)
            missing(prefix, walked);
        *member = update(std::move(*member), tokens.subspan(1), prefix, std::move(walked), change);
        return value;
    }
    missing(prefix, walked);
}

JSONValue add(JSONValue document, std::span<const std::string> tokens, JSONValue value, const std::string& prefix) {
    if (tokens.empty())
        return value;
    const std::string& last = tokens.back();
    const auto parent = tokens.first(tokens.size() - 1);

    // "/notes/-" under an object without "notes" starts the list.
    if (last == "-" && !parent.empty()) {
        bool parentMissing = false;
        bool grandparentIsObject = false;
        try {
            get(document, parent, prefix);
        } catch (const StudioError&) {
            parentMissing = true;
        }
        if (parentMissing) {
            try {
                grandparentIsObject = get(document, parent.first(parent.size() - 1), prefix).isObject();
            } catch (const StudioError&) {
            }
        }
        if (parentMissing && grandparentIsObject)
            return add(std::move(document), parent, JSONValue::Array{std::move(value)}, prefix);
    }

    return update(std::move(document), parent, prefix, {}, [&](JSONValue container) {
        if (JSONValue::Array* elements = container.arrayValue()) {
            const std::size_t at = index(last, elements->size(), true, tokens, prefix);
            elements->insert(elements->begin() + static_cast<std::ptrdiff_t>(at), std::move(value));
        } else if (JSONObject* object = container.objectValue()) {
            object->set(last, std::move(value));
        } else {
            fail(prefix, display(parent) + " is not an object or array.");
        }
        return container;
    });
}

Removal remove(JSONValue document, std::span<const std::string> tokens, const std::string& prefix) {
    if (tokens.empty())
        fail(prefix, "the whole document cannot be removed.");
    const std::string& last = tokens.back();
    JSONValue removed;
    JSONValue changed = update(std::move(document), tokens.first(tokens.size() - 1), prefix, {}, [&](JSONValue container) {
        if (JSONValue::Array* elements = container.arrayValue()) {
            const std::size_t at = index(last, elements->size(), false, tokens, prefix);
            removed = std::move((*elements)[at]);
            elements->erase(elements->begin() + static_cast<std::ptrdiff_t>(at));
        } else if (JSONObject* object = container.objectValue()) {
            JSONValue* member = object->get(last);
            if (!member)
                missing(prefix, tokens);
            removed = std::move(*member);
            object->remove(last);
        } else {
            missing(prefix, tokens);
        }
        return container;
    });
    return {std::move(changed), std::move(removed)};
}

} // namespace DodedaZid::JSONPatch
