#pragma once
// The desktop picture of an X screen: the root window's background pixmap, named in the
// root properties _XROOTPMAP_ID and ESETROOT_PMAP_ID by the programs that set one. A
// picture put in place here outlives this process (its pixmap is kept by the server after
// the connection closes), and the next one frees it, as desktop background setters agree.
#include "PlatformKit/Pictures/PixelPicture.h"

#include <optional>
#include <string>

namespace PlatformKit::DesktopPicture {

// The picture of the root's background pixmap; none when the desktop has none (or it is
// gone, or of a pixel format other than 32 bits per pixel). Throws X11Error without a display.
std::optional<PixelPicture> current(const std::string& displayName = std::string());

// Makes picture the root's background, shown at the screen's top-left corner, and names it
// in both root properties; an earlier picture set this way is freed. Throws X11Error.
void set(const PixelPicture& picture, const std::string& displayName = std::string());

// Removes the background pixmap: the root shows a plain black background and the two
// properties are deleted; an earlier picture set this way is freed. Throws X11Error.
void clear(const std::string& displayName = std::string());

} // namespace PlatformKit::DesktopPicture
