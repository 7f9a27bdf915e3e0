#pragma once
// The fixed conventions of the capture documents: the truth test, float text, white-space
// trimming, code-point order, rounding, identifier rule and timestamp text that requests,
// take records and values read from a take's activity carry. The JSON layer's own number
// text and truthiness follow ECMAScript; these functions are used instead wherever a capture
// document must carry exactly the text, order or truth value given here.
#include "DodedaZid/JSON/JSONValue.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace DodedaZid::PythonCompat {

// False for false, +0 and -0, the empty text, an empty array, an empty object and null;
// true for everything else, NaN included.
bool truthy(const JSONValue& value);
// The first count Unicode scalars of UTF-8 text (all of it when it is shorter).
std::string prefix(std::string_view text, std::size_t count);
// The text without leading and trailing white space (tab to carriage return, the information
// separators, space, next line, no-break space, Ogham space, the typographic spaces, line and
// paragraph separators, narrow no-break and medium mathematical space, ideographic space).
std::string strip(std::string_view text);
// Whether a comes before b comparing Unicode scalar values one by one.
bool less(std::string_view a, std::string_view b);
// The shortest text that reads back as the same float: plain for decimal exponents from -4
// to 15 ("0.0001", "100.0"), else with a signed exponent of at least two digits ("1e+16",
// "1e-05"); "nan", "inf", "-inf", "0.0" and "-0.0" for the special values.
std::string floatRepr(double value);
// The nearest integral value, ties to even; NaN and the infinities come back unchanged.
double round(double value);
// The id rule of the tutorial documents: an ASCII letter, then ASCII letters, digits, "-"
// and "_", 80 characters at most.
bool isIdentifier(std::string_view text);
// The UTC timestamp "YYYY-MM-DDTHH:MM:SS[.ffffff]+00:00" of seconds since 1970; the
// microseconds are cut, never rounded, and left out when they are zero.
std::string isoNow(double secondsSince1970);

} // namespace DodedaZid::PythonCompat
