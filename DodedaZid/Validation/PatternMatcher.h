#pragma once
// The test of a schema's "pattern" keyword: the id, colour and digest patterns that nearly
// every document uses are tested directly; every other pattern goes through a regular-
// expression engine.
#include <string_view>

namespace DodedaZid::PatternMatcher {

// True when the text matches the pattern. A pattern that does not compile matches nothing.
// "^" at the start and "$" at the end anchor the match at the start and end of the text;
// without them the pattern is searched for anywhere in the text.
bool test(std::string_view pattern, std::string_view text);

} // namespace DodedaZid::PatternMatcher
