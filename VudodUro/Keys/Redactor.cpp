#include "VudodUro/Keys/Redactor.h"

#include "PlatformKit/Text/Graphemes.h"
#include "VudodUro/JSON/JSText.h"

namespace VudodUro::Redactor {

namespace {

constexpr std::size_t maximumUnits = 3000;
constexpr std::size_t minimumTail = 20;

bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The length of the key-shaped run that starts at `at`, or 0: a Google API key ("AIza"
// and 20 or more key characters) or a secret key ("sk", "_" or "-", and 20 or more).
std::size_t keyShapeAt(std::string_view text, std::size_t at) {
    std::size_t tail;
    if (text.substr(at, 4) == "AIza")
        tail = at + 4;
    else if (text.substr(at, 2) == "sk" && at + 2 < text.size() && (text[at + 2] == '_' || text[at + 2] == '-'))
        tail = at + 3;
    else
        return 0;
    std::size_t end = tail;
    while (end < text.size() && isKeyCharacter(text[end]))
        ++end;
    return end - tail >= minimumTail ? end - at : 0;
}

std::string replaceAll(std::string_view text, std::string_view secret) {
    std::string out;
    for (std::size_t at = 0;;) {
        const auto found = text.find(secret, at);
        if (found == std::string_view::npos) {
            out.append(text.substr(at));
            return out;
        }
        out.append(text.substr(at, found - at));
        out.append(replacement);
        at = found + secret.size();
    }
}

} // namespace

std::string sanitize(std::string_view text, const std::vector<APIKey>& secrets) {
    std::string working(text);
    for (const APIKey& key : secrets)
        key.withSecret([&](std::string_view secret) {
            if (PlatformKit::graphemeCount(secret) > 3)
                working = replaceAll(working, secret);
        });

    std::string redacted;
    redacted.reserve(working.size());
    for (std::size_t at = 0; at < working.size();) {
        if (const std::size_t length = keyShapeAt(working, at)) {
            redacted.append(replacement);
            at += length;
        } else {
            redacted += working[at++];
        }
    }
    return JSText::prefix(redacted, static_cast<std::ptrdiff_t>(maximumUnits));
}

} // namespace VudodUro::Redactor
