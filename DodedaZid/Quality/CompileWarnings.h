#pragma once
// The severity of a compile or framing warning, and a framing check: the form in which the
// production report carries a framing finding.
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

namespace CompileWarnings {

enum class Kind { broken, check, note };

constexpr std::string_view toString(Kind kind) {
    switch (kind) {
    case Kind::broken:
        return "broken";
    case Kind::check:
        return "check";
    case Kind::note:
        return "note";
    }
    return "note";
}

} // namespace CompileWarnings

struct FramingCheck {
    // The name of the finding's kind.
    std::string kind;
    std::optional<std::string> subject;
    std::optional<double> value;
    bool operator==(const FramingCheck&) const = default;
};

} // namespace DodedaZid
