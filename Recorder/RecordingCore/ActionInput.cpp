#include "Recorder/RecordingCore/ActionInput.h"

#include "PlatformKit/Text/Folding.h"
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/RecorderText.h"

#include <unicode/brkiter.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace RecordingCore {

// ---- Key chords -------------------------------------------------------------------------

namespace {

constexpr std::array<std::string_view, 5> modifierOrder = {"cmd", "ctrl", "option", "shift", "fn"};

std::vector<std::string_view> splitAtPlus(std::string_view chord) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= chord.size(); ++at) {
        if (at == chord.size() || chord[at] == '+') {
            parts.push_back(chord.substr(start, at - start));
            start = at + 1;
        }
    }
    return parts;
}

std::string_view trimmedSpacesAndTabs(std::string_view part) {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
        part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t'))
        part.remove_suffix(1);
    return part;
}

} // namespace

namespace KeyChords {

const std::unordered_map<std::string, std::string>& modifierNames() {
    static const std::unordered_map<std::string, std::string> names = {
        {"cmd", "cmd"},       {"command", "cmd"}, {"meta", "cmd"},   {"super", "cmd"},
        {"ctrl", "ctrl"},     {"control", "ctrl"}, {"option", "option"}, {"alt", "option"},
        {"opt", "option"},    {"shift", "shift"}, {"fn", "fn"},      {"function", "fn"},
    };
    return names;
}

const std::unordered_map<std::string, std::string>& keyNames() {
    static const std::unordered_map<std::string, std::string> names = {
        {"return", "enter"},   {"enter", "enter"},     {"esc", "escape"},        {"escape", "escape"},
        {"space", "space"},    {"spacebar", "space"},  {"backspace", "backspace"}, {"delete", "backspace"},
        {"forwarddelete", "delete"}, {"tab", "tab"},   {"left", "left"},         {"arrowleft", "left"},
        {"right", "right"},    {"arrowright", "right"}, {"up", "up"},            {"arrowup", "up"},
        {"down", "down"},      {"arrowdown", "down"},  {"home", "home"},         {"end", "end"},
        {"pageup", "pageup"},  {"pagedown", "pagedown"}, {"minus", "-"},         {"equal", "="},
    };
    return names;
}

std::string normalised(std::string_view chord) {
    const auto parts = splitAtPlus(chord);
    std::vector<std::string> lowered;
    lowered.reserve(parts.size());
    for (auto part : parts)
        lowered.push_back(PlatformKit::lowercased(trimmedSpacesAndTabs(part)));
    std::string key = lowered.back();
    lowered.pop_back();

    std::set<std::string> present;
    for (auto& modifier : lowered) {
        auto canonical = modifierNames().find(modifier);
        present.insert(canonical != modifierNames().end() ? canonical->second : modifier);
    }
    std::string result;
    auto appendPart = [&](std::string_view part) {
        result.append(part);
        result.push_back('+');
    };
    for (auto name : modifierOrder)
        if (present.erase(std::string(name)))
            appendPart(name);
    for (const auto& other : present) // std::set keeps byte order, the lexicographic order of the names
        appendPart(other);
    auto canonicalKey = keyNames().find(key);
    result.append(canonicalKey != keyNames().end() ? canonicalKey->second : key);
    return result;
}

bool isCharacter(std::string_view chord) {
    const auto parts = splitAtPlus(chord);
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] == "cmd" || parts[i] == "ctrl")
            return false;
    return characterCount(parts.back()) == 1 || parts.back() == "space";
}

} // namespace KeyChords

// ---- Privacy ----------------------------------------------------------------------------

namespace {

// The prefixes with which the services' published token forms begin.
constexpr std::array<std::string_view, 30> knownKeyPrefixes = {
    "sk-",                                                   // OpenAI-style secret keys
    "sk_live_", "sk_test_", "rk_live_", "rk_test_",          // Stripe secret and restricted keys
    "ghp_", "gho_", "ghu_", "ghs_", "ghr_", "github_pat_",   // GitHub
    "glpat-",                                                // GitLab personal access tokens
    "xoxb-", "xoxp-", "xoxa-", "xoxr-", "xoxs-", "xapp-",    // Slack
    "AKIA", "ASIA",                                          // AWS access key identifiers
    "AIza", "ya29.",                                         // Google API keys, OAuth 2.0 access tokens
    "hf_", "npm_", "pypi-",                                  // Hugging Face, npm, PyPI
    "shpat_", "shpss_",                                      // Shopify
    "sq0atp-", "SG.", "dop_v1_",                             // Square, SendGrid, DigitalOcean
};

bool isASCIILetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// The grapheme clusters of a text, each with the first scalar that decides its class.
struct Character {
    std::string text;
    UChar32 first;
};

std::vector<Character> characters(std::string_view text) {
    std::vector<Character> result;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return result;
    breaks->setText(unicode);
    for (int32_t start = breaks->first(), end = breaks->next(); end != icu::BreakIterator::DONE;
         start = end, end = breaks->next()) {
        std::string piece;
        unicode.tempSubStringBetween(start, end).toUTF8String(piece);
        result.push_back({std::move(piece), unicode.char32At(start)});
    }
    return result;
}

bool isLetter(UChar32 c) { return u_isUAlphabetic(c); }
bool isNumber(UChar32 c) { return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE; }
bool isUpper(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_UPPERCASE); }
bool isLower(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_LOWERCASE); }

bool isTokenSeparator(char32_t scalar) {
    if (isWhitespaceOrNewline(scalar))
        return true;
    switch (scalar) {
    case '\'': case '"': case '`': case ',': case ';': case ':': case '(': case ')': case '[': case ']':
    case '{': case '}': case '<': case '>': case '&': case '?': case '|': case '=': case '\\':
        return true;
    default:
        return false;
    }
}

std::vector<std::string_view> tokens(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t here = at;
        const char32_t scalar = PlatformKit::decodeUTF8(text, at);
        if (isTokenSeparator(scalar)) {
            result.push_back(text.substr(start, here - start));
            start = at;
        }
    }
    result.push_back(text.substr(start));
    return result;
}

std::vector<std::string_view> splitAtSlashesAndDots(std::string_view token) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= token.size(); ++at) {
        if (at == token.size() || token[at] == '/' || token[at] == '.') {
            if (at > start)
                pieces.push_back(token.substr(start, at - start));
            start = at + 1;
        }
    }
    return pieces;
}

} // namespace

namespace InputPrivacy {

const std::unordered_set<std::string>& secretWords() {
    static const std::unordered_set<std::string> words = {
        "password", "passwords", "passwd", "pwd", "passcode", "passphrase", "pin", "pincode", "secret",
        "secrets", "token", "tokens", "apikey", "accesskey", "secretkey", "privatekey", "licensekey",
        "credential", "credentials", "authorization", "bearer", "clientsecret", "accesstoken", "refreshtoken",
        "authtoken", "otp", "totp", "mfa", "2fa", "onetimecode", "securitycode", "verificationcode", "cvc",
        "cvv", "cvv2", "csc", "cvn", "ccv", "cardnumber", "creditcard", "ccnumber", "ccnum", "ssn", "iban",
        "mnemonic",
    };
    return words;
}

const std::unordered_set<std::string>& secretPhrases() {
    static const std::unordered_set<std::string> phrases = {
        "api key", "access key", "secret key", "private key", "license key", "product key", "card number",
        "credit card", "debit card", "security code", "verification code", "auth code", "one time",
        "social security", "account number", "routing number", "seed phrase", "recovery phrase",
        "access token", "refresh token", "auth token", "client secret", "pin code", "cc number", "cc csc",
    };
    return phrases;
}

const std::unordered_set<std::string>& secretAutocomplete() {
    static const std::unordered_set<std::string> tokens = {"current-password", "new-password", "one-time-code",
                                                           "cc-number", "cc-csc"};
    return tokens;
}

std::vector<std::string> words(std::string_view name) {
    const auto chars = characters(name);
    std::vector<std::string> result;
    std::string current;
    std::optional<UChar32> last;
    auto end = [&] {
        if (!current.empty())
            result.push_back(PlatformKit::lowercased(current));
        current.clear();
        last.reset();
    };
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const UChar32 c = chars[i].first;
        if (!isLetter(c) && !isNumber(c)) {
            end();
            continue;
        }
        if (last) {
            const bool lowerThenUpper = isLower(*last) && isUpper(c);
            const bool acronymEnds = isUpper(*last) && isUpper(c) && i + 1 < chars.size() && isLower(chars[i + 1].first);
            if (lowerThenUpper || acronymEnds)
                end();
        }
        current += chars[i].text;
        last = c;
    }
    end();
    return result;
}

bool nameIsSecret(std::string_view name) {
    const auto list = words(name);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (secretWords().count(list[i]))
            return true;
        if (i + 1 < list.size() && secretPhrases().count(list[i] + " " + list[i + 1]))
            return true;
    }
    return false;
}

bool isSecretField(const std::optional<InputField>& field) {
    if (!field)
        return false;
    if (field->secure)
        return true;
    if (field->role == "AXSecureTextField" || field->subrole == "AXSecureTextField")
        return true;
    if (field->inputType && PlatformKit::lowercased(*field->inputType) == "password")
        return true;
    if (field->autocomplete) {
        const std::string lowered = PlatformKit::lowercased(*field->autocomplete);
        std::size_t at = 0;
        std::string token;
        auto flush = [&] {
            const bool secret = !token.empty() && secretAutocomplete().count(token);
            token.clear();
            return secret;
        };
        while (at < lowered.size()) {
            const std::size_t here = at;
            const char32_t scalar = PlatformKit::decodeUTF8(lowered, at);
            if (isWhitespaceOrNewline(scalar)) {
                if (flush())
                    return true;
            } else {
                token.append(lowered, here, at - here);
            }
        }
        if (flush())
            return true;
    }
    return std::any_of(field->names.begin(), field->names.end(), [](const std::string& name) { return nameIsSecret(name); });
}

bool isKnownKey(std::string_view token) {
    for (auto prefix : knownKeyPrefixes) {
        if (token.substr(0, prefix.size()) != prefix)
            continue;
        const std::string_view rest = token.substr(prefix.size());
        const bool allowed = std::all_of(rest.begin(), rest.end(), [](char c) {
            return isASCIILetterOrDigit(c) || c == '_' || c == '-' || c == '.';
        });
        if (allowed && rest.size() >= 16 && std::any_of(rest.begin(), rest.end(), isASCIIDigit))
            return true;
    }
    return false;
}

bool isWebToken(std::string_view token) {
    if (token.substr(0, 3) != "eyJ")
        return false;
    std::size_t parts = 1;
    std::size_t partLength = 0;
    for (char c : token) {
        if (c == '.') {
            if (partLength < 4)
                return false;
            ++parts;
            partLength = 0;
            continue;
        }
        if (!isASCIILetterOrDigit(c) && c != '-' && c != '_')
            return false;
        ++partLength;
    }
    return parts == 3 && partLength >= 4;
}

bool looksRandom(std::string_view piece) {
    if (piece.size() < 20)
        return false;
    std::vector<int> classes;
    classes.reserve(piece.size());
    std::array<int, 256> occurrences{};
    for (char c : piece) {
        const bool allowed = isASCIILetterOrDigit(c) || c == '+' || c == '=' || c == '_' || c == '-';
        if (!allowed)
            return false;
        ++occurrences[static_cast<unsigned char>(c)];
        if (isASCIIDigit(c))
            classes.push_back(0);
        else if (c >= 'A' && c <= 'Z')
            classes.push_back(1);
        else if (c >= 'a' && c <= 'z')
            classes.push_back(2);
    }
    const bool hasDigit = std::find(classes.begin(), classes.end(), 0) != classes.end();
    const bool hasLetter = std::any_of(classes.begin(), classes.end(), [](int k) { return k != 0; });
    if (!hasDigit || !hasLetter || classes.size() < 20)
        return false;
    std::size_t changes = 0;
    for (std::size_t i = 1; i < classes.size(); ++i)
        changes += classes[i] != classes[i - 1];
    if (static_cast<double>(changes) / static_cast<double>(classes.size() - 1) < 0.35)
        return false;
    double entropy = 0;
    const double length = static_cast<double>(piece.size());
    for (int count : occurrences) {
        if (count == 0)
            continue;
        const double p = count / length;
        entropy -= p * std::log2(p);
    }
    return entropy >= 3.0;
}

bool luhn(const std::vector<int>& digits) {
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        int digit = *it;
        if (doubled) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool containsCardNumber(std::string_view text) {
    // Compiled for each test: nothing of a text is kept between calls.
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(u"(?<![0-9])(?:[0-9][ -]?){12,18}[0-9](?![0-9])", 0, status);
    if (U_FAILURE(status))
        return false;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    matcher.reset(unicode);
    while (matcher.find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString match = matcher.group(status);
        if (U_FAILURE(status))
            return false;
        std::vector<int> digits;
        for (int32_t i = 0; i < match.length(); ++i)
            if (match[i] >= u'0' && match[i] <= u'9')
                digits.push_back(match[i] - u'0');
        if (digits.size() >= 13 && digits.size() <= 19 && luhn(digits))
            return true;
    }
    return false;
}

bool looksSecret(std::string_view text) {
    if (text.find("-----BEGIN") != std::string_view::npos && text.find("PRIVATE KEY") != std::string_view::npos)
        return true;
    for (auto token : tokens(text)) {
        if (token.empty() || characterCount(token) < 16)
            continue;
        if (isKnownKey(token) || isWebToken(token))
            return true;
        for (auto piece : splitAtSlashesAndDots(token))
            if (looksRandom(piece))
                return true;
    }
    return containsCardNumber(text);
}

} // namespace InputPrivacy

// ---- The record -------------------------------------------------------------------------

namespace {

struct RetainedText {
    std::string text;
    bool cut = false;
    bool secret = false;
};

// The text held to the limit, and whether the whole text or the kept part looks secret.
RetainedText retain(std::string_view text) {
    RetainedText result;
    if (characterCount(text) > ActionInput::maximumTextCharacters) {
        result.text = characterPrefix(text, ActionInput::maximumTextCharacters);
        result.cut = true;
        result.secret = InputPrivacy::looksSecret(text) || InputPrivacy::looksSecret(result.text);
    } else {
        result.text = std::string(text);
        result.secret = InputPrivacy::looksSecret(result.text);
    }
    return result;
}

void setFlags(ActionInput& input, bool clear, bool append) {
    if (clear)
        input.clear = true;
    else if (append)
        input.append = true;
}

} // namespace

ActionInput ActionInput::typed(std::string_view text, bool clear, bool append, const std::optional<InputField>& field) {
    ActionInput input;
    input.source = std::string(typedSource);
    setFlags(input, clear, append);
    if (InputPrivacy::isSecretField(field)) {
        input.withheld = true;
        return input;
    }
    RetainedText kept = retain(text);
    if (kept.secret) {
        input.withheld = true;
        return input;
    }
    input.text = std::move(kept.text);
    if (kept.cut)
        input.truncated = true;
    return input;
}

ActionInput ActionInput::pasted(const std::optional<std::string>& text, std::string keys,
                                const std::optional<InputField>& field, bool prepared, bool clear, bool append) {
    ActionInput input;
    input.source = std::string(pastedSource);
    input.keys = std::move(keys);
    input.prepared = prepared;
    setFlags(input, clear, append);
    if (InputPrivacy::isSecretField(field)) {
        input.withheld = true;
    } else if (text) {
        RetainedText kept = retain(*text);
        if (kept.secret) {
            input.withheld = true;
        } else {
            input.text = std::move(kept.text);
            if (kept.cut)
                input.truncated = true;
        }
    }
    return input;
}

ActionInput ActionInput::keyChords(const std::vector<std::string>& chords, std::int64_t count,
                                   const std::optional<InputField>& field) {
    ActionInput input;
    input.source = std::string(keysSource);
    std::vector<std::string> normalised;
    normalised.reserve(chords.size());
    for (const auto& chord : chords)
        normalised.push_back(KeyChords::normalised(chord));
    const bool typesCharacter =
        std::any_of(normalised.begin(), normalised.end(), [](const std::string& chord) { return KeyChords::isCharacter(chord); });
    if (typesCharacter && InputPrivacy::isSecretField(field)) {
        input.withheld = true;
        return input;
    }
    std::string joined;
    for (std::size_t i = 0; i < normalised.size(); ++i) {
        if (i)
            joined.push_back(' ');
        joined += normalised[i];
    }
    input.keys = std::move(joined);
    if (count >= 2)
        input.count = count;
    return input;
}

ActionInput ActionInput::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    ActionInput input;
    input.source = reader.requiredString("source");
    input.text = reader.optionalString("text");
    input.keys = reader.optionalString("keys");
    input.count = reader.optionalInt64("count");
    input.clear = reader.optionalBool("clear");
    input.append = reader.optionalBool("append");
    input.withheld = reader.requiredBool("withheld");
    input.truncated = reader.optionalBool("truncated");
    input.prepared = reader.optionalBool("prepared");
    return input;
}

JSONValue ActionInput::json() const {
    RecordWriter writer;
    writer.set("source", source);
    writer.setIfPresent("text", text);
    writer.setIfPresent("keys", keys);
    if (count)
        writer.set("count", jsonInteger(*count));
    writer.setIfPresent("clear", clear);
    writer.setIfPresent("append", append);
    writer.set("withheld", withheld);
    writer.setIfPresent("truncated", truncated);
    writer.setIfPresent("prepared", prepared);
    return writer;
}

} // namespace RecordingCore
