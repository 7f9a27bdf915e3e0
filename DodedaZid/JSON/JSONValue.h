#pragma once
// The in-memory form of every JSON document: a six-case value and its ordered object,
// whose key order is the own-property order of an ECMAScript object (array-index keys
// first in ascending order, then the other keys in insertion order).
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace DodedaZid {

class JSONValue;
class JSONObject;
template <class T>
class JSONField;

// A deep-copying owner, so that JSONValue stays small while objects keep value semantics.
template <class T>
class JSONBox {
public:
    JSONBox() : p_(std::make_unique<T>()) {}
    JSONBox(T value) : p_(std::make_unique<T>(std::move(value))) {}
    JSONBox(const JSONBox& other) : p_(std::make_unique<T>(*other.p_)) {}
    JSONBox(JSONBox&&) noexcept = default;
    JSONBox& operator=(const JSONBox& other) {
        if (this != &other)
            p_ = std::make_unique<T>(*other.p_);
        return *this;
    }
    JSONBox& operator=(JSONBox&&) noexcept = default;
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

struct JSONNull {
    bool operator==(const JSONNull&) const = default;
};

// A JSON number: the double every ECMAScript form reads, and, when the number came from
// integer text or from a C++ integer that fits 64 bits, that integer exactly (clocks and
// counters pass 2^53, where the double keeps only the nearest value).
struct JSONNumber {
    double value = 0;
    std::int64_t integer = 0;
    bool exact = false;
};

class JSONValue {
public:
    // The cases, in their documented order.
    enum class Kind { boolean, number, string, array, object, null };
    using Array = std::vector<JSONValue>;

    JSONValue() : v_(JSONNull{}) {}
    JSONValue(std::nullptr_t) : v_(JSONNull{}) {}
    JSONValue(JSONNull) : v_(JSONNull{}) {}
    JSONValue(bool b) : v_(b) {}
    JSONValue(double d) : v_(JSONNumber{d}) {}
    JSONValue(float f) : v_(JSONNumber{static_cast<double>(f)}) {}
    // Exact when the integer fits 64 bits with a sign; larger unsigned ones keep the nearest double.
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    JSONValue(I i) : v_(JSONNumber{static_cast<double>(i)}) {
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
            if (i > static_cast<std::make_unsigned_t<std::int64_t>>(INT64_MAX))
                return;
        }
        auto& number = std::get<JSONNumber>(v_);
        number.integer = static_cast<std::int64_t>(i);
        number.exact = true;
    }
    JSONValue(const char* s) : v_(std::string(s)) {}
    JSONValue(std::string s) : v_(std::move(s)) {}
    JSONValue(std::string_view s) : v_(std::string(s)) {}
    JSONValue(Array a) : v_(std::move(a)) {}
    JSONValue(JSONObject o);

    // A number holding the integer exactly (its double is the nearest one).
    static JSONValue integer(std::int64_t i) { return JSONValue(i); }
    static JSONValue array(std::initializer_list<JSONValue> elements) { return JSONValue(Array(elements)); }
    static JSONValue object(std::initializer_list<std::pair<std::string, JSONValue>> members);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isNumber() const { return kind() == Kind::number; }
    bool isString() const { return kind() == Kind::string; }
    bool isArray() const { return kind() == Kind::array; }
    bool isObject() const { return kind() == Kind::object; }
    bool isNull() const { return kind() == Kind::null; }

    // The payload when the value is of that case; never a conversion between cases.
    std::optional<bool> boolValue() const;
    // A number's double, the value every ECMAScript form reads.
    std::optional<double> numberValue() const;
    // The integer the number holds exactly: read from integer text that fits 64 bits, or
    // set from an integer; none for every other number.
    std::optional<std::int64_t> exactIntegerValue() const;
    // The number as a 64-bit integer: the exact integer when it holds one, else its double
    // when that is whole and within the 64-bit range.
    std::optional<std::int64_t> integerValue() const;
    const std::string* stringValue() const;
    const Array* arrayValue() const;
    const JSONObject* objectValue() const;
    std::string* stringValue();
    Array* arrayValue();
    JSONObject* objectValue();

    // The member under key when this is an object that has it, else none.
    const JSONValue* operator[](std::string_view key) const;

    // ECMAScript's ToBoolean of the value.
    bool isTruthy() const;
    // The number's double as an integer when it is whole and within +/-(2^53 - 1).
    std::optional<std::int64_t> safeIntegerValue() const;
    // The copy whose objects put array-index keys first, then the other keys in UTF-16 order.
    JSONValue stable() const;

    // Compact text, the same as JSONWriter::stringify.
    std::string description() const;
    const JSONValue& json() const { return *this; }

    bool operator==(const JSONValue& other) const;

private:
    std::variant<bool, JSONNumber, std::string, Array, JSONBox<JSONObject>, JSONNull> v_;
};

// An ordered map of members whose key order follows ECMAScript's own-property order.
class JSONObject {
public:
    JSONObject() = default;
    JSONObject(std::initializer_list<std::pair<std::string, JSONValue>> members);
    explicit JSONObject(const std::vector<std::pair<std::string, JSONValue>>& members);
    // An empty object whose keys, array-index keys included, stay in insertion order (the
    // order of Python's dictionaries); its copies keep that order too.
    static JSONObject keepingInsertionOrder() {
        JSONObject object;
        object.insertionOrder_ = true;
        return object;
    }

    // The recognised array index of a key: all ASCII digits, at most 10 characters, no
    // leading zero unless "0", and at most 4294967294.
    static std::optional<std::uint32_t> arrayIndex(std::string_view key);

    const std::vector<std::string>& keys() const { return keys_; }
    std::size_t count() const { return keys_.size(); }
    bool isEmpty() const { return keys_.empty(); }
    bool has(std::string_view key) const { return get(key) != nullptr; }

    const JSONValue* get(std::string_view key) const;
    JSONValue* get(std::string_view key);
    const JSONValue* operator[](std::string_view key) const { return get(key); }

    // Stores value under key; an existing key keeps its place, a new one enters by key order.
    void set(const std::string& key, JSONValue value);
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, JSONValue>)
    void set(const std::string& key, const T& value);
    // Sets only when the optional holds a value (set() with an absent optional stores null).
    template <class T>
    void setIfPresent(const std::string& key, const std::optional<T>& value) {
        if (value)
            set(key, *value);
    }
    // Stores a three-state field (see JSONReading.h): its value, or null; absent leaves
    // the object unchanged.
    template <class T>
    void set(const std::string& key, const JSONField<T>& field);
    // Removes the key and its value; a missing key is left alone.
    void remove(std::string_view key);

    class const_iterator {
    public:
        using value_type = std::pair<const std::string&, const JSONValue&>;
        const_iterator(const JSONObject* object, std::size_t index) : object_(object), index_(index) {}
        value_type operator*() const {
            const auto& key = object_->keys_[index_];
            return {key, *object_->get(key)};
        }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const JSONObject* object_;
        std::size_t index_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, keys_.size()}; }

    // Same members with equal values; key order is not compared.
    bool operator==(const JSONObject& other) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void insertKey(const std::string& key);

    std::vector<std::string> keys_;
    // The array-index keys stand first in keys_, in ascending order: this many of them.
    std::size_t indexKeys_ = 0;
    bool insertionOrder_ = false;
    std::unordered_map<std::string, JSONValue, Hash, std::equal_to<>> storage_;
};

// The JSON of anything that can be written: values, texts, numbers, Booleans, lists,
// optionals (null when absent) and every record with a json() member.
template <class T>
JSONValue makeJSON(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::same_as<U, JSONValue>)
        return value;
    else if constexpr (requires { { value.json() } -> std::convertible_to<JSONValue>; })
        return value.json();
    else if constexpr (requires { typename U::value_type; value.has_value(); *value; }) {
        if (!value.has_value())
            return JSONValue(nullptr);
        return makeJSON(*value);
    } else if constexpr (std::constructible_from<JSONValue, const U&>)
        return JSONValue(value);
    else {
        JSONValue::Array elements;
        elements.reserve(value.size());
        for (const auto& element : value)
            elements.push_back(makeJSON(element));
        return JSONValue(std::move(elements));
    }
}

template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, JSONValue>)
void JSONObject::set(const std::string& key, const T& value) {
    set(key, makeJSON(value));
}

inline JSONValue::JSONValue(JSONObject o) : v_(JSONBox<JSONObject>(std::move(o))) {}

} // namespace DodedaZid
