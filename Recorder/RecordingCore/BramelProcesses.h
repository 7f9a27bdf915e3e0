#pragma once
// Which running processes belong to the product itself rather than to the applications a
// take films. A demo copy of the product is told by the argument "--demo" in its own
// argument list or an ancestor's; it is an application like any other and may be filmed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace RecordingCore::BramelProcesses {

inline constexpr std::string_view demoArgument = "--demo";
inline constexpr std::string_view bundlePrefix = "com.orvistrand.wendlorin";

std::optional<std::vector<std::string>> arguments(std::int32_t processID);
std::optional<std::int32_t> parent(std::int32_t processID);
// The process's own arguments hold "--demo".
bool isDemoCopy(std::int32_t processID);
// The process or one of its ancestors (64 processes at most) was started with "--demo".
bool belongsToDemoCopy(std::int32_t processID);
// This process, its parent, or an application of the product not started as a demo copy.
bool isOwn(std::int32_t processID, const std::optional<std::string>& bundleIdentifier);

} // namespace RecordingCore::BramelProcesses
