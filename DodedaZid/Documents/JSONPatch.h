#pragma once
// JSON Patch (RFC 6902, with JSON Pointer paths of RFC 6901) on a document value, as
// project documents accept it: the six operations, every failure named by the operation's
// place in the patch ("patch[2]: /title does not exist."). Differences from the
// standards: "~" before anything but "0" or "1" stays as it is; adding at ".../-" under an
// object that lacks the list makes the list; replacing moves an object member to the end
// of the key order and cannot replace the whole document. Values only; no file is read.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace DodedaZid::JSONPatch {

// A pointer as its reference tokens; none is the whole document.
using Tokens = std::vector<std::string>;
// The change that update() makes at the place its tokens reach.
using Change = std::function<JSONValue(JSONValue)>;

// The document with every operation of the patch applied in order. The document given is
// not changed; the first failure throws StudioError and gives no partial result. The
// patched document stays within what a document read takes: an operation that would make
// its JSON text longer than 8 MiB, or put a value inside more containers than the parser
// reads, is refused before it is carried out.
JSONValue apply(const JSONValue& patch, const JSONValue& document);

// The tokens of a pointer text; "" is the whole document. Throws
// "<prefix>: <pointer> is not a JSON Pointer (it starts with /)."
Tokens tokens(const std::string& pointer, const std::string& prefix);

// The pointer text of tokens for messages: "the document" for none.
std::string display(std::span<const std::string> tokens);

// The value at the tokens; throws when there is none.
const JSONValue& get(const JSONValue& document, std::span<const std::string> tokens, const std::string& prefix);

// The document with value added at the tokens (inserted into an array, set in an object).
JSONValue add(JSONValue document, std::span<const std::string> tokens, JSONValue value, const std::string& prefix);

struct Removal {
    JSONValue document;
    JSONValue removed;
};
// The document without the value at the tokens, and that value.
Removal remove(JSONValue document, std::span<const std::string> tokens, const std::string& prefix);

// The value with change applied at the place the tokens reach; walked are the tokens
// already passed, shown in messages together with the failing one.
JSONValue update(JSONValue value, std::span<const std::string> tokens, const std::string& prefix, Tokens walked,
                 const Change& change);

// The array index a token names in an array of count elements; "-" (and count itself)
// only when allowEnd. Throws "<prefix>: <shown> is not an index of an array of <count>."
std::size_t index(std::string_view token, std::size_t count, bool allowEnd, std::span<const std::string> shown,
                  const std::string& prefix);

} // namespace DodedaZid::JSONPatch
