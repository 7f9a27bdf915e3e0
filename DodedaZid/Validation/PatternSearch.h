#pragma once
// A regular expression in the ICU syntax, compiled once and searched case-insensitively:
// the engine's mention and phrase patterns. Keep each as a static constant so that it is
// compiled on first use and shared by every thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid {

class PatternSearch {
public:
    // Throws StudioError "Invalid pattern: <pattern>" when the pattern does not compile.
    explicit PatternSearch(std::string_view pattern);
    ~PatternSearch();
    PatternSearch(const PatternSearch&) = delete;
    PatternSearch& operator=(const PatternSearch&) = delete;

    // The first matched passage in the text, or none.
    std::optional<std::string> firstMatch(std::string_view text) const;
    bool matches(std::string_view text) const { return firstMatch(text).has_value(); }

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled_;
};

} // namespace DodedaZid
