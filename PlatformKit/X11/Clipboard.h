#pragma once
// The X clipboard (the CLIPBOARD selection) as one client sees it: what its owner offers,
// read target by target; a change count that grows with every change of owner (XFixes
// selection notices); and the clipboard owned by this client, serving the texts or saved
// contents it was given until another client copies something. When this client still owns
// the clipboard as it goes, the contents are handed to the clipboard manager if one runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PlatformKit {

// One clipboard item: each type (a target name such as "UTF8_STRING" or "text/html") with
// its data.
using ClipboardItem = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

class X11Clipboard {
public:
    // Connects to the display named (DISPLAY when empty). Throws X11Error without a
    // connection or without XFIXES.
    explicit X11Clipboard(const std::string& displayName = std::string());
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    std::int64_t changeCount() const;
    // The contents as one item; none when nobody owns the clipboard. Each type is read with
    // a time limit and a size limit; a type that does not come is left out.
    std::vector<ClipboardItem> items();
    std::optional<std::string> plainText();
    // Owns the clipboard with the text (as UTF8_STRING, STRING, TEXT and text/plain) and
    // the marker types, each with empty data; false when the server did not make this
    // client the owner.
    bool write(const std::string& text, const std::vector<std::string>& markerTypes);
    // Owns the clipboard with saved contents; with none, the clipboard is left empty.
    void restore(const std::vector<ClipboardItem>& items);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace PlatformKit
