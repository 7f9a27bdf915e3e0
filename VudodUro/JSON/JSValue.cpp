#include "VudodUro/JSON/JSValue.h"

namespace VudodUro {

bool jsEqual(const JSObject& a, const JSObject& b) {
    if (a.count() != b.count())
        return false;
    for (std::size_t i = 0; i < a.count(); ++i) {
        const auto& key = a.keys()[i];
        if (key != b.keys()[i] || !jsEqual(*a.get(key), *b.get(key)))
            return false;
    }
    return true;
}

bool jsEqual(const JSValue& a, const JSValue& b) {
    if (a.kind() != b.kind())
        return false;
    if (const auto* objectA = a.objectValue())
        return jsEqual(*objectA, *b.objectValue());
    if (const auto* arrayA = a.arrayValue()) {
        const auto& arrayB = *b.arrayValue();
        if (arrayA->size() != arrayB.size())
            return false;
        for (std::size_t i = 0; i < arrayA->size(); ++i)
            if (!jsEqual((*arrayA)[i], arrayB[i]))
                return false;
        return true;
    }
    return a == b;
}

std::optional<std::int64_t> intValue(const JSValue& value) { return value.safeIntegerValue(); }

} // namespace VudodUro
