#pragma once
// The picture analysis of a take's screen movie and its sidecar document.
#include <chrono>
#include <string>

namespace StudioMedia::PictureAnalyzer {

// The UTC time as Python's datetime.isoformat() writes it: "2023-11-14T22:13:20+00:00", with
// ".ffffff" microseconds (rounded, halves away from zero) when they are not zero.
std::string isoformat(std::chrono::system_clock::time_point time);
std::string isoformat(double secondsSince1970);

} // namespace StudioMedia::PictureAnalyzer
