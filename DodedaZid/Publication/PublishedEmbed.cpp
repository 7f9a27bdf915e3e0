#include "DodedaZid/Publication/PublishedEmbed.h"

#include "PlatformKit/Text/WhiteSpace.h"

#include <cmath>
#include <cstdint>

namespace DodedaZid::PublishedEmbed {

namespace {

// A size rounded half away from zero, none when it is absent, not finite or does not fit
// a 64-bit signed integer.
std::optional<std::int64_t> rounded(std::optional<double> size) {
    if (!size || !std::isfinite(*size))
        return std::nullopt;
    const double whole = std::round(*size);
    // 2^63 is the first double beyond the signed 64-bit range.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string url(std::string_view link) {
    std::string address(link);
    address += !link.empty() && link.back() == '/' ? "embed" : "/embed";
    return address;
}

bool available(const PublicationDocument::Online& online, const Publication* publication) {
    if (online.visibility == "restricted")
        return false;
    if (online.status != "live")
        return false;
    if (!publication)
        return true;
    if (publication->kind != Publication::Kind::video)
        return false;
    return publication->video.has_value();
}

std::string code(std::string_view link, std::string_view title, std::optional<double> width,
                 std::optional<double> height) {
    auto w = rounded(width.value_or(0));
    auto h = rounded(height.value_or(0));
    if (!w || !h || *w < 1 || *h < 1) {
        w = 1920;
        h = 1080;
    }
    const std::string shown =
        PlatformKit::trimmingWhitespaceAndNewlines(title).empty() ? std::string("Tutorial") : std::string(title);
    return "<iframe src=\"" + escaped(url(link)) + "\" title=\"" + escaped(shown) + "\" style=\"width:100%;aspect-ratio:" +
           std::to_string(*w) + "/" + std::to_string(*h) +
           ";border:0\" allow=\"fullscreen; picture-in-picture\" allowfullscreen loading=\"lazy\"></iframe>";
}

} // namespace DodedaZid::PublishedEmbed
