#pragma once
// Typed reading of one JSON object, for the records that read themselves from documents:
// each accessor fetches a field by key and refuses a value of the wrong shape with a
// StudioError whose message starts with the field's JSON path ("$.title: must be string.").
// JSONField is the three-state field (value, absent, null) of documents that tell a
// missing key from a key holding null.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/JSON/StudioError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace DodedaZid {

template <class T>
class JSONField {
public:
    enum class Case { value, absent, null };

    // The key is present and holds a value of the field's type.
    JSONField(T value) : case_(Case::value), value_(std::move(value)) {}
    // The key is not in the object.
    static JSONField absent() { return JSONField(Case::absent); }
    // The key is present and holds JSON null.
    static JSONField null() { return JSONField(Case::null); }

    Case kind() const { return case_; }
    // The payload when there is one; absent and null both give none.
    const std::optional<T>& value() const { return value_; }
    bool isAbsent() const { return case_ == Case::absent; }
    bool isNull() const { return case_ == Case::null; }

    bool operator==(const JSONField&) const = default;

private:
    explicit JSONField(Case c) : case_(c) {}

    Case case_;
    std::optional<T> value_;
};

// Stores the field: its value's JSON or null; an absent field changes nothing, so an
// existing key keeps its value and its place.
template <class T>
void JSONObject::set(const std::string& key, const JSONField<T>& field) {
    if (field.isAbsent())
        return;
    if (field.isNull())
        set(key, JSONValue(nullptr));
    else
        set(key, makeJSON(*field.value()));
}

class JSONReader {
public:
    // Fails with "<path>: must be an object." when the value is not an object. The reader
    // refers to the value, which must outlive it.
    JSONReader(const JSONValue& value, std::string path);
    JSONReader(JSONValue&&, std::string) = delete;

    const JSONObject& object() const { return *object_; }
    const std::string& path() const { return path_; }
    // The path of a member: the reader's path, "." and the key as it stands.
    std::string pathOf(std::string_view key) const;
    // The member under key, none when missing.
    const JSONValue* get(std::string_view key) const { return object_->get(key); }

    std::string string(std::string_view key) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    // A safe integer (finite, whole, within ±(2^53 − 1)); 2.0 is an integer, 2.5 is not.
    std::int64_t integer(std::string_view key) const;
    std::optional<std::int64_t> optionalInteger(std::string_view key) const;
    // A finite number; the optional form takes any number, the infinities included.
    double number(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::vector<std::string> strings(std::string_view key) const;

    // Each element read by read(element, "<path>[<index>]") in order; the first failure
    // of read ends the reading unchanged.
    template <class Read>
    auto array(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const auto& elements = requireArray(key);
        const std::string listPath = pathOf(key);
        std::vector<T> result;
        result.reserve(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i)
            result.push_back(read(elements[i], elementPath(listPath, i)));
        return result;
    }

    // A three-state field: absent when the key is missing, null when it holds null, and
    // otherwise the value read by read(value, "<path>.<key>").
    template <class Read>
    auto field(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const JSONValue* value = get(key);
        if (!value)
            return JSONField<T>::absent();
        if (value->isNull())
            return JSONField<T>::null();
        return JSONField<T>(read(*value, pathOf(key)));
    }

    // A list of texts; missing or null give none, any element that is not a text fails.
    std::optional<std::vector<std::string>> optionalStrings(std::string_view key) const;

    // A nested value read by read(value, "<path>.<key>"); missing or null fail with
    // "<path>.<key>: must be an object.".
    template <class Read>
    auto record(std::string_view key, Read&& read) const {
        const JSONValue* value = get(key);
        if (!value || value->isNull())
            fail(key, "an object");
        return read(*value, pathOf(key));
    }
    // As record, but missing or null give none.
    template <class Read>
    auto optionalRecord(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const JSONValue* value = get(key);
        if (!value || value->isNull())
            return std::optional<T>();
        return std::optional<T>(read(*value, pathOf(key)));
    }
    // As array, but missing or null give none.
    template <class Read>
    auto optionalArray(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const JSONValue* value = get(key);
        if (!value || value->isNull())
            return std::optional<std::vector<T>>();
        return std::optional<std::vector<T>>(array(key, std::forward<Read>(read)));
    }
    // The members of the object under key, each read by read(value, "<path>.<key>.<member>"),
    // by member name; missing or null fail with "<path>.<key>: must be an object.".
    template <class Read>
    auto members(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const JSONValue* value = get(key);
        const JSONObject* object = value ? value->objectValue() : nullptr;
        if (!object)
            fail(key, "an object");
        const JSONReader inner(*value, pathOf(key));
        std::map<std::string, T> result;
        for (const auto& [name, member] : *object)
            result.emplace(name, read(member, inner.pathOf(name)));
        return result;
    }
    // As members, but missing or null give none.
    template <class Read>
    auto optionalMembers(std::string_view key, Read&& read) const {
        using T = std::remove_cvref_t<std::invoke_result_t<Read&, const JSONValue&, const std::string&>>;
        const JSONValue* value = get(key);
        if (!value || value->isNull())
            return std::optional<std::map<std::string, T>>();
        return std::optional<std::map<std::string, T>>(members(key, std::forward<Read>(read)));
    }

    // A list of texts, or a safe integer, that stands at path: the forms of strings() and
    // integer() for list elements and other values without a key.
    static std::vector<std::string> stringsAt(const JSONValue& value, const std::string& path);
    static std::int64_t integerAt(const JSONValue& value, const std::string& path);

    // "<path>[<index>]".
    static std::string elementPath(const std::string& listPath, std::size_t index);

private:
    [[noreturn]] void fail(std::string_view key, std::string_view words) const;
    const JSONValue::Array& requireArray(std::string_view key) const;

    const JSONObject* object_;
    std::string path_;
};

} // namespace DodedaZid
