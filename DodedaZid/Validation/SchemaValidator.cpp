#include "DodedaZid/Validation/SchemaValidator.h"

#include "DodedaZid/JSON/JSNumbers.h"
#include "DodedaZid/JSON/JSONWriter.h"
#include "DodedaZid/JSON/StudioError.h"
#include "DodedaZid/Validation/PatternMatcher.h"
#include "DodedaZid/Validation/ProjectPath.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace DodedaZid::SchemaValidator {

namespace {

// The complete message of the first failure, or none when the value is accepted. Failures
// inside anyOf and oneOf alternatives are dropped, so the steps pass them back as values
// and only the outermost call throws.
using Failure = std::optional<std::string>;

Failure fail(const std::string& path, std::string_view reason) {
    std::string message = path;
    message += ": ";
    message += reason;
    return message;
}

std::string numberText(double number) { return jsNumberString(number); }

// const and enum compare scalars only: an array or an object never equals a constant.
bool equalScalars(const JSONValue& value, const JSONValue& constant) {
    if (value.isArray() || value.isObject() || constant.isArray() || constant.isObject())
        return false;
    return value == constant;
}

Failure check(const JSONValue& schema, const JSONValue& value, const std::string& path);

// anyOf or oneOf: gives whether they decided the value, and the failure when they refused it.
bool alternatives(const JSONObject& schema, const JSONValue& value, const std::string& path, Failure& failure) {
    if (const JSONValue* anyOf = schema.get("anyOf"); anyOf && anyOf->isArray()) {
        for (const JSONValue& alternative : *anyOf->arrayValue()) {
            if (!check(alternative, value, path))
                return true;
        }
        failure = fail(path, "does not match an allowed value.");
        return true;
    }
    if (const JSONValue* oneOf = schema.get("oneOf"); oneOf && oneOf->isArray()) {
        std::size_t accepted = 0;
        for (const JSONValue& alternative : *oneOf->arrayValue()) {
            if (!check(alternative, value, path))
                ++accepted;
        }
        if (accepted != 1)
            failure = fail(path, "does not match exactly one allowed shape.");
        return true;
    }
    return false;
}

Failure checkText(const JSONObject& schema, const std::string& text, const std::string& path) {
    if (const JSONValue* maxLength = schema.get("maxLength"); maxLength && maxLength->isNumber()) {
        const double limit = *maxLength->numberValue();
        if (static_cast<double>(jsLength(text)) > limit)
            return fail(path, "must be at most " + numberText(limit) + " characters.");
    }
    if (const JSONValue* pattern = schema.get("pattern"); pattern && pattern->isString()) {
        if (!PatternMatcher::test(*pattern->stringValue(), text))
            return fail(path, "has an invalid format.");
    }
    if (const JSONValue* format = schema.get("format"); format && format->isString()) {
        // The other format names are accepted without a check.
        if (*format->stringValue() == "project-path") {
            try {
                validatePath(text, path);
            } catch (const StudioError& error) {
                return error.message();
            }
        }
    }
    return std::nullopt;
}

Failure checkNumber(const JSONObject& schema, double number, const std::string& path) {
    if (const JSONValue* minimum = schema.get("minimum"); minimum && minimum->isNumber()) {
        if (number < *minimum->numberValue())
            return fail(path, "must be at least " + numberText(*minimum->numberValue()) + ".");
    }
    if (const JSONValue* maximum = schema.get("maximum"); maximum && maximum->isNumber()) {
        if (number > *maximum->numberValue())
            return fail(path, "must be at most " + numberText(*maximum->numberValue()) + ".");
    }
    return std::nullopt;
}

Failure checkArray(const JSONObject& schema, const JSONValue::Array& elements, const std::string& path) {
    if (const JSONValue* maxItems = schema.get("maxItems"); maxItems && maxItems->isNumber()) {
        if (static_cast<double>(elements.size()) > *maxItems->numberValue())
            return fail(path, "has too many items.");
    }
    if (const JSONValue* uniqueItems = schema.get("uniqueItems"); uniqueItems && uniqueItems->boolValue() == true) {
        // Compared by compact text, so objects with the same members in another key order
        // are different items.
        std::unordered_set<std::string> seen;
        for (const JSONValue& element : elements) {
            if (!seen.insert(JSONWriter::stringify(element)).second)
                return fail(path, "items must be unique.");
        }
    }
    return std::nullopt;
}

// The checks on the value itself: const, enum, type and the checks of the value's kind.
Failure checkValue(const JSONObject& schema, const JSONValue& value, const std::string& path) {
    if (const JSONValue* constant = schema.get("const")) {
        if (!equalScalars(value, *constant))
            return fail(path, "must be " + JSONWriter::stringify(*constant) + ".");
    }
    if (const JSONValue* choices = schema.get("enum"); choices && choices->isArray()) {
        bool found = false;
        for (const JSONValue& choice : *choices->arrayValue()) {
            if (equalScalars(value, choice)) {
                found = true;
                break;
            }
        }
        if (!found) {
            std::string reason = "choose ";
            bool first = true;
            for (const JSONValue& choice : *choices->arrayValue()) {
                if (!first)
                    reason += ", ";
                reason += JSONWriter::stringify(choice);
                first = false;
            }
            reason += ".";
            return fail(path, reason);
        }
    }

    enum class Next { text, number, array, done };
    Next next = Next::done;
    if (const JSONValue* type = schema.get("type"); type && type->isString()) {
        const std::string& name = *type->stringValue();
        if (name == "null") {
            if (!value.isNull())
                return fail(path, "must be null.");
        } else if (name == "boolean") {
            if (!value.isBool())
                return fail(path, "must be boolean.");
        } else if (name == "object") {
            if (!value.isObject())
                return fail(path, "must be an object.");
        } else if (name == "array") {
            if (!value.isArray())
                return fail(path, "must be an array.");
            next = Next::array;
        } else if (name == "string") {
            if (!value.isString())
                return fail(path, "must be string.");
            next = Next::text;
        } else if (name == "number") {
            if (!value.isNumber() || !std::isfinite(*value.numberValue()))
                return fail(path, "must be a finite number.");
            next = Next::number;
        } else if (name == "integer") {
            if (!value.safeIntegerValue())
                return fail(path, "must be an integer.");
            next = Next::number;
        } else {
            return fail(path, "must be " + name + ".");
        }
    } else if (value.isString()) {
        next = Next::text;
    } else if (value.isNumber()) {
        next = Next::number;
    } else if (value.isArray()) {
        next = Next::array;
    }

    switch (next) {
    case Next::text:
        return checkText(schema, *value.stringValue(), path);
    case Next::number:
        return checkNumber(schema, *value.numberValue(), path);
    case Next::array:
        return checkArray(schema, *value.arrayValue(), path);
    case Next::done:
        break;
    }
    return std::nullopt;
}

// The members of an object: every required member first, then each member in the
// object's own key order.
Failure checkObject(const JSONObject& schema, const JSONObject& object, const std::string& path) {
    if (const JSONValue* required = schema.get("required"); required && required->isArray()) {
        for (const JSONValue& entry : *required->arrayValue()) {
            const std::string* key = entry.stringValue();
            if (key && !object.has(*key))
                return fail(path + "." + *key, "is required.");
        }
    }
    const JSONValue* properties = schema.get("properties");
    const JSONObject* memberSchemas = properties ? properties->objectValue() : nullptr;
    const JSONValue* additional = schema.get("additionalProperties");
    const bool refuseOthers = additional && additional->boolValue() == false;
    for (const auto& [key, member] : object) {
        const JSONValue* memberSchema = memberSchemas ? memberSchemas->get(key) : nullptr;
        const std::string memberPath = path + "." + key;
        if (memberSchema) {
            if (Failure failure = check(*memberSchema, member, memberPath))
                return failure;
        } else if (refuseOthers) {
            return fail(memberPath, "is not a supported field.");
        }
    }
    return std::nullopt;
}

Failure check(const JSONValue& schemaValue, const JSONValue& value, const std::string& path) {
    const JSONObject* schema = schemaValue.objectValue();
    if (!schema)
        return std::nullopt;

    if (Failure failure; alternatives(*schema, value, path, failure))
        return failure;

    if (Failure failure = checkValue(*schema, value, path))
        return failure;

    if (const JSONValue* items = schema->get("items"); items && value.isArray()) {
        const JSONValue::Array& elements = *value.arrayValue();
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (Failure failure = check(*items, elements[index], path + "[" + std::to_string(index) + "]"))
                return failure;
        }
    }

    if (const JSONValue* type = schema->get("type"); type && type->stringValue() && *type->stringValue() == "object") {
        if (const JSONObject* object = value.objectValue())
            return checkObject(*schema, *object, path);
    }
    return std::nullopt;
}

} // namespace

void validate(const JSONValue& schema, const JSONValue& value, const std::string& path) {
    if (Failure failure = check(schema, value, path))
        throw StudioError(std::move(*failure));
}

void validate(const JSONValue& document, ProjectSchema against) {
    validate(against.document(), document, "$");
}

} // namespace DodedaZid::SchemaValidator
