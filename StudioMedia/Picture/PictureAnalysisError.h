#pragma once
// The errors of reading a take's movie for picture analysis.
#include <stdexcept>
#include <string>

namespace StudioMedia {

class PictureAnalysisError : public std::runtime_error {
public:
    enum class Kind { unreadable, unsupportedPixelBuffer, noVideoTrack };

    // "The movie cannot be decoded: " + detail
    static PictureAnalysisError unreadable(const std::string& detail) {
        return {Kind::unreadable, "The movie cannot be decoded: " + detail};
    }
    // "Unexpected decoded frame: " + detail
    static PictureAnalysisError unsupportedPixelBuffer(const std::string& detail) {
        return {Kind::unsupportedPixelBuffer, "Unexpected decoded frame: " + detail};
    }
    static PictureAnalysisError noVideoTrack() { return {Kind::noVideoTrack, "The movie has no video track."}; }

    Kind kind() const noexcept { return kind_; }
    std::string message() const { return what(); }

private:
    PictureAnalysisError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    Kind kind_;
};

} // namespace StudioMedia
