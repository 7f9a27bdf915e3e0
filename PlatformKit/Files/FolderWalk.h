#pragma once
// Opening and making folders one name at a time below an open folder, never through a
// symbolic link: a link planted anywhere on the way cannot send the walk, or the folders
// it makes, somewhere else.
#include "PlatformKit/Files/FileDescriptor.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace PlatformKit {

// Opens the folder at path (O_DIRECTORY, close-on-exec). Throws SystemError.
FileDescriptor openFolder(const std::string& path);

// Opens the folder reached from base by names, in order. A missing name is made with mode
// (less the file-creation mask) when create is true. Throws SystemError: ELOOP when a name
// is a symbolic link, ENOTDIR when it is not a folder, ENOENT when it is missing and
// create is false, and the system's error of a folder that cannot be made. "." and ".."
// are refused with EINVAL.
FileDescriptor openFolderBeneath(int base, const std::vector<std::string>& names, bool create,
                                 mode_t mode = 0777);

// The process's file-creation mask, read from /proc without changing it (changing it to
// read it would race with other threads that create files); 022 when it cannot be read.
mode_t fileCreationMask();

} // namespace PlatformKit
