#include "VudodUro/HTTP/MultipartForm.h"

#include "PlatformKit/System/UUID.h"

namespace VudodUro {

MultipartForm MultipartForm::withRandomBoundary() { return MultipartForm("VudodUro-" + PlatformKit::UUID::random().text()); }

void MultipartForm::append(std::string_view text) { parts_.insert(parts_.end(), text.begin(), text.end()); }

void MultipartForm::addField(std::string_view name, std::string_view value) {
    append("--");
    append(boundary_);
    append("\r\nContent-Disposition: form-data; name=\"");
    append(name);
    append("\"\r\n\r\n");
    append(value);
    append("\r\n");
}

void MultipartForm::addFile(std::string_view name, std::string_view filename, std::string_view contentType,
                            const std::vector<std::uint8_t>& data) {
    append("--");
    append(boundary_);
    append("\r\nContent-Disposition: form-data; name=\"");
    append(name);
    append("\"; filename=\"");
    append(filename);
    append("\"\r\nContent-Type: ");
    append(contentType);
    append("\r\n\r\n");
    parts_.insert(parts_.end(), data.begin(), data.end());
    append("\r\n");
}

std::vector<std::uint8_t> MultipartForm::body() const {
    std::vector<std::uint8_t> bytes = parts_;
    for (std::string_view piece : {std::string_view("--"), std::string_view(boundary_), std::string_view("--\r\n")})
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

} // namespace VudodUro
