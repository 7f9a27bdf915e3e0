#pragma once
// A multipart/form-data body built in memory byte for byte: text fields and file parts in
// the order they are added. Names, file names, content types and values go in verbatim.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace VudodUro {

class MultipartForm {
public:
    explicit MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}
    // A form with the boundary "VudodUro-" and a fresh random UUID in upper case.
    static MultipartForm withRandomBoundary();

    const std::string& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=<boundary>".
    std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }

    void addField(std::string_view name, std::string_view value);
    void addFile(std::string_view name, std::string_view filename, std::string_view contentType,
                 const std::vector<std::uint8_t>& data);

    // The parts in order and the closing delimiter; reading changes nothing.
    std::vector<std::uint8_t> body() const;

private:
    void append(std::string_view text);

    std::string boundary_;
    std::vector<std::uint8_t> parts_;
};

} // namespace VudodUro
