#pragma once
// The person's Trash, kept the way freedesktop.org desktops keep it: each trashed item
// lies in a "files" folder of a trash folder, beside an "info/<name>.trashinfo" note of
// where it came from and when, so that the desktop's file manager can put it back.
#include <filesystem>

namespace PlatformKit {

// The home trash: $XDG_DATA_HOME/Trash (~/.local/share/Trash).
std::filesystem::path homeTrashFolder();

// Moves a file or folder into the Trash of its volume, in one rename: the home trash when
// it lies on the same volume, else the volume's own trash folder (.Trash/<uid> when the
// volume's .Trash is a sticky folder, else .Trash-<uid>). The item keeps its name, with
// ".2", ".3", ... added when the name is taken; nothing in the Trash is ever replaced, and
// nothing is copied between volumes. Returns the item's new place. Throws SystemError
// when the item cannot be moved; it then stays where it was.
std::filesystem::path moveToTrash(const std::filesystem::path& item);

} // namespace PlatformKit
