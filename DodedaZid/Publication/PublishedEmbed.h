#pragma once
// The embed code of a published video: the embed address of a published link, whether an
// embed code may be offered, and the one-line inline frame the person pastes into a page.
#include "DodedaZid/Publication/Publication.h"
#include "DodedaZid/Publication/PublicationDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace DodedaZid::PublishedEmbed {

// The link with "embed" appended, after a "/" when it does not end with one.
std::string url(std::string_view link);

// Live, not restricted, and (when a manifest is given) a video publication with a video.
bool available(const PublicationDocument::Online& online, const Publication* publication);

// The inline frame: width and height rounded half away from zero, 1920 by 1080 when
// either is absent, below 1, not finite or beyond a 64-bit integer; the title "Tutorial"
// when it is blank; address and title HTML-escaped.
std::string code(std::string_view link, std::string_view title, std::optional<double> width,
                 std::optional<double> height);

} // namespace DodedaZid::PublishedEmbed
