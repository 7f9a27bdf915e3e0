#include "DodedaZid/JSON/JSONValue.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "PlatformKit/Text/UTF16.h"

#include <algorithm>
#include <cmath>

namespace DodedaZid {

JSONValue JSONValue::object(std::initializer_list<std::pair<std::string, JSONValue>> members) {
    return JSONValue(JSONObject(members));
}

std::optional<bool> JSONValue::boolValue() const {
    if (const auto* b = std::get_if<bool>(&v_))
        return *b;
    return std::nullopt;
}

std::optional<double> JSONValue::numberValue() const {
    if (const auto* number = std::get_if<JSONNumber>(&v_))
        return number->value;
    return std::nullopt;
}

std::optional<std::int64_t> JSONValue::exactIntegerValue() const {
    const auto* number = std::get_if<JSONNumber>(&v_);
    if (!number || !number->exact)
        return std::nullopt;
    return number->integer;
}

std::optional<std::int64_t> JSONValue::integerValue() const {
    const auto* number = std::get_if<JSONNumber>(&v_);
    if (!number)
        return std::nullopt;
    if (number->exact)
        return number->integer;
    return checkedInt64(number->value);
}

const std::string* JSONValue::stringValue() const { return std::get_if<std::string>(&v_); }
std::string* JSONValue::stringValue() { return std::get_if<std::string>(&v_); }
const JSONValue::Array* JSONValue::arrayValue() const { return std::get_if<Array>(&v_); }
JSONValue::Array* JSONValue::arrayValue() { return std::get_if<Array>(&v_); }

const JSONObject* JSONValue::objectValue() const {
    if (const auto* box = std::get_if<JSONBox<JSONObject>>(&v_))
        return &**box;
    return nullptr;
}

JSONObject* JSONValue::objectValue() {
    if (auto* box = std::get_if<JSONBox<JSONObject>>(&v_))
        return &**box;
    return nullptr;
}

const JSONValue* JSONValue::operator[](std::string_view key) const {
    const auto* object = objectValue();
    return object ? object->get(key) : nullptr;
}

bool JSONValue::isTruthy() const {
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(v_);
    case Kind::number: {
        const double d = std::get<JSONNumber>(v_).value;
        return d != 0 && !std::isnan(d);
    }
    case Kind::string:
        return !std::get<std::string>(v_).empty();
    case Kind::array:
    case Kind::object:
        return true;
    case Kind::null:
        return false;
    }
    return false;
}

std::optional<std::int64_t> JSONValue::safeIntegerValue() const {
    const auto* number = std::get_if<JSONNumber>(&v_);
    if (!number)
        return std::nullopt;
    const double d = number->value;
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9007199254740991.0)
        return std::nullopt;
    return static_cast<std::int64_t>(d);
}

JSONValue JSONValue::stable() const {
    switch (kind()) {
    case Kind::array: {
        Array copy;
        copy.reserve(std::get<Array>(v_).size());
        for (const auto& element : std::get<Array>(v_))
            copy.push_back(element.stable());
        return JSONValue(std::move(copy));
    }
    case Kind::object: {
        const auto& object = *objectValue();
        std::vector<const std::string*> sorted;
        sorted.reserve(object.count());
        for (const auto& key : object.keys())
            sorted.push_back(&key);
        std::sort(sorted.begin(), sorted.end(),
                  [](const std::string* a, const std::string* b) { return PlatformKit::lessByUTF16(*a, *b); });
        JSONObject copy;
        for (const auto* key : sorted)
            copy.set(*key, object.get(*key)->stable());
        return JSONValue(std::move(copy));
    }
    default:
        return *this;
    }
}

bool JSONValue::operator==(const JSONValue& other) const {
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Kind::number: {
        // Numbers are equal when they are the same number: two exact integers compare as
        // integers, an exact integer and a double compare by value, two doubles as doubles.
        const auto& a = std::get<JSONNumber>(v_);
        const auto& b = std::get<JSONNumber>(other.v_);
        if (a.exact && b.exact)
            return a.integer == b.integer;
        if (a.exact || b.exact) {
            const auto& exact = a.exact ? a : b;
            return checkedInt64(a.exact ? b.value : a.value) == exact.integer;
        }
        return a.value == b.value;
    }
    case Kind::string:
        return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    case Kind::array:
        return std::get<Array>(v_) == std::get<Array>(other.v_);
    case Kind::object:
        return *objectValue() == *other.objectValue();
    case Kind::null:
        return true;
    }
    return false;
}

JSONObject::JSONObject(std::initializer_list<std::pair<std::string, JSONValue>> members) {
    for (const auto& [key, value] : members)
        set(key, value);
}

JSONObject::JSONObject(const std::vector<std::pair<std::string, JSONValue>>& members) {
    for (const auto& [key, value] : members)
        set(key, value);
}

std::optional<std::uint32_t> JSONObject::arrayIndex(std::string_view key) {
    if (key.empty() || key.size() > 10)
        return std::nullopt;
    if (key.size() > 1 && key[0] == '0')
        return std::nullopt;
    std::uint64_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 4294967294ULL)
        return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

const JSONValue* JSONObject::get(std::string_view key) const {
    const auto found = storage_.find(key);
    return found == storage_.end() ? nullptr : &found->second;
}

JSONValue* JSONObject::get(std::string_view key) {
    const auto found = storage_.find(key);
    return found == storage_.end() ? nullptr : &found->second;
}

void JSONObject::insertKey(const std::string& key) {
    const auto index = insertionOrder_ ? std::nullopt : arrayIndex(key);
    if (!index) {
        keys_.push_back(key);
        return;
    }
    // Before the first index key that is not smaller; the index keys are sorted, so a
    // binary search finds it (and keys inserted in ascending order go straight to the end).
    const auto first = keys_.begin();
    const auto at = std::partition_point(first, first + static_cast<std::ptrdiff_t>(indexKeys_),
                                         [&](const std::string& other) { return *arrayIndex(other) < *index; });
    keys_.insert(at, key);
    ++indexKeys_;
}

void JSONObject::set(const std::string& key, JSONValue value) {
    // One hash of the key: try_emplace leaves value alone when the key is a member.
    const auto [found, inserted] = storage_.try_emplace(key, std::move(value));
    if (!inserted) {
        found->second = std::move(value);
        return;
    }
    insertKey(key);
}

void JSONObject::remove(std::string_view key) {
    const auto found = storage_.find(key);
    if (found == storage_.end())
        return;
    storage_.erase(found);
    if (!insertionOrder_ && arrayIndex(key))
        --indexKeys_;
    std::erase_if(keys_, [&](const std::string& k) { return k == key; });
}

bool JSONObject::operator==(const JSONObject& other) const {
    if (storage_.size() != other.storage_.size())
        return false;
    for (const auto& [key, value] : storage_) {
        const auto* theirs = other.get(key);
        if (!theirs || !(*theirs == value))
            return false;
    }
    return true;
}

} // namespace DodedaZid
