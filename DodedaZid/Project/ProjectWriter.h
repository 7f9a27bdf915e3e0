#pragma once
// Writing inside a tutorial folder by project-relative path, so that no reader ever sees a
// half-written file and no write goes through a symbolic link: the bytes go to a temporary
// file ".studio-write-XXXXXX" in the target's own folder, are flushed to disk, get mode
// 0666 less the file-creation mask, and are renamed onto the target in one step; an
// exclusive write links the temporary file to the target name instead, so that an
// existing file is never replaced. No lock is taken: callers that must exclude other
// writers hold the project lock.
#include "DodedaZid/JSON/JSONValue.h"
#include "DodedaZid/Project/ProjectFiles.h"
#include "PlatformKit/Files/FileDescriptor.h"

#include <chrono>
#include <string>
#include <string_view>

namespace DodedaZid {

namespace ProjectWriter {

// The absolute path of a target: the path rule, then every existing component from the
// root down examined without following links. Throws "Symlink in output path: <path>",
// "Cannot write <path>: <error>", and with folder false "Expected a project file: <path>"
// when a folder stands at the path.
std::string resolve(const ProjectFiles& files, std::string_view path, bool folder);

// The target's folder, opened after making every missing folder on the way one name at a
// time without following links (a link planted meanwhile gives "Symlink in output path:
// <path>"). A folder that cannot be made throws PlatformKit::SystemError unchanged.
PlatformKit::FileDescriptor makeParentFolder(const ProjectFiles& files, std::string_view path);

// Writes bytes atomically; with exclusive, never over an existing file ("<path> already
// exists."). After any failure the target is as it was and no temporary file is left.
void write(const ProjectFiles& files, std::string_view path, std::string_view bytes, bool exclusive);
void writeJSON(const ProjectFiles& files, std::string_view path, const JSONValue& value, bool exclusive);

// The pretty text of the value followed by one line feed.
std::string jsonText(const JSONValue& value);

// "<path> already exists."
std::string existsMessage(std::string_view path);

} // namespace ProjectWriter

// The C library's text of the current error number, or "error <n>".
std::string errnoText();

// Date.prototype.toISOString: "1970-01-01T00:00:00.250Z", UTC, milliseconds.
std::string jsISODate(std::chrono::system_clock::time_point time);

} // namespace DodedaZid
