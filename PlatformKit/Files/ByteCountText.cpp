#include "PlatformKit/Files/ByteCountText.h"

#include <array>
#include <string_view>

namespace PlatformKit {

namespace {

using Wide = unsigned __int128;

// value / divisor rounded to the nearest integer, halves to even.
Wide roundedQuotient(Wide value, Wide divisor) {
    Wide quotient = value / divisor;
    const Wide remainder = value % divisor;
    if (remainder * 2 > divisor || (remainder * 2 == divisor && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

std::string decimalText(Wide value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    } while (value != 0);
    return digits;
}

} // namespace

std::string byteCountText(std::uint64_t bytes) {
    if (bytes == 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    static constexpr std::array<std::string_view, 6> units = {"KB", "MB", "GB", "TB", "PB", "EB"};
    Wide unitSize = 1000;
    for (std::size_t unit = 0; unit < units.size(); ++unit, unitSize *= 1000) {
        const int fractionDigits = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        Wide scale = 1;
        for (int i = 0; i < fractionDigits; ++i)
            scale *= 10;
        const Wide scaled = roundedQuotient(Wide(bytes) * scale, unitSize);
        // A count that rounds up to 1000 of this unit reads as 1 of the next.
        if (scaled >= 1000 * scale && unit + 1 < units.size())
            continue;
        std::string text = decimalText(scaled / scale);
        Wide fraction = scaled % scale;
        int digits = fractionDigits;
        while (digits > 0 && fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        if (digits > 0) {
            std::string fractionText = decimalText(fraction);
            fractionText.insert(0, static_cast<std::size_t>(digits) - fractionText.size(), '0');
            text += "." + fractionText;
        }
        return text + " " + std::string(units[unit]);
    }
    return std::to_string(bytes) + " bytes";
}

} // namespace PlatformKit
