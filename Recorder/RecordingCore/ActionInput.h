#pragma once
// The input one recorded action sent (typed text, a paste or key chords), with what
// privacy left out, and the rules that decide it: which focused fields are secret, which
// texts look like keys, tokens or card numbers, and how agents' key chords are written
// in one canonical form.
#include "Recorder/RecordingCore/RecordJSON.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace RecordingCore {

// Agents write chords loosely (Command+Shift+K, shift + cmd + k); every reader of a take
// sees one text per chord: the modifiers in the order cmd, ctrl, option, shift, fn (other
// names after them, sorted), then the key, joined by "+", lower-cased.
namespace KeyChords {
// Lower-case aliases of modifiers and keys with their canonical names; built once.
const std::unordered_map<std::string, std::string>& modifierNames();
const std::unordered_map<std::string, std::string>& keyNames();
std::string normalised(std::string_view chord);
// Whether pressing an already normalised chord types a character: no cmd or ctrl, and a
// key of one character or "space".
bool isCharacter(std::string_view chord);
} // namespace KeyChords

// The focused field as privacy needs it, filled from the accessibility attributes of the
// focused element or from a page's focused element.
struct InputField {
    std::optional<std::string> role;
    std::optional<std::string> subrole;
    std::optional<std::string> inputType;
    std::optional<std::string> autocomplete;
    bool secure = false;
    std::vector<std::string> names;

    bool operator==(const InputField&) const = default;
};

// Silent decisions on secrets; none of them fails.
namespace InputPrivacy {
// The lower-case words and two-word phrases of secret field names, and the autocomplete
// tokens of secret fields; built once.
const std::unordered_set<std::string>& secretWords();
const std::unordered_set<std::string>& secretPhrases();
const std::unordered_set<std::string>& secretAutocomplete();
bool isSecretField(const std::optional<InputField>& field);
bool looksSecret(std::string_view text);
bool nameIsSecret(std::string_view name);
// The lower-case words of a field name: split at every character that is neither a letter
// nor a number, before an upper-case letter that follows a lower-case one, and before the
// last capital of an acronym that starts the next word (APIKey gives api, key).
std::vector<std::string> words(std::string_view name);
bool isKnownKey(std::string_view token);
bool isWebToken(std::string_view token);
bool looksRandom(std::string_view piece);
bool containsCardNumber(std::string_view text);
bool luhn(const std::vector<int>& digits);
} // namespace InputPrivacy

struct ActionInput {
    static constexpr std::string_view typedSource = "typed";
    static constexpr std::string_view pastedSource = "pasted";
    static constexpr std::string_view keysSource = "keys";
    static constexpr std::size_t maximumTextCharacters = 20000;

    std::string source;
    std::optional<std::string> text;
    std::optional<std::string> keys;
    std::optional<std::int64_t> count;
    std::optional<bool> clear;
    std::optional<bool> append;
    bool withheld = false;
    std::optional<bool> truncated;
    std::optional<bool> prepared;

    // Text typed key by key. Withheld when the field is secret, or when the whole text or
    // the part kept of it looks secret (a key cut at the limit is still a key).
    static ActionInput typed(std::string_view text, bool clear, bool append, const std::optional<InputField>& field);
    // A paste chord pressed once, with the pasted text when it is known.
    static ActionInput pasted(const std::optional<std::string>& text, std::string keys,
                              const std::optional<InputField>& field, bool prepared, bool clear, bool append);
    // Any other key chords, as the agent wrote them.
    static ActionInput keyChords(const std::vector<std::string>& chords, std::int64_t count,
                                 const std::optional<InputField>& field);

    // Reading applies none of the builders' rules.
    static ActionInput fromJSON(const JSONValue& json, const std::string& path);
    JSONValue json() const;

    bool operator==(const ActionInput&) const = default;
};

} // namespace RecordingCore
