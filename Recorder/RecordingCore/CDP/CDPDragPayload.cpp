#include "Recorder/RecordingCore/CDP/CDPDragPayload.h"

#include "PlatformKit/Text/ASCIICase.h"
#include "PlatformKit/Text/UTF16.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

namespace RecordingCore {

namespace {

[[noreturn]] void refuse(const char* message) { throw RecordingError::interrupted(message); }

bool isLineBreak(char32_t scalar) {
    return (scalar >= 0x0a && scalar <= 0x0d) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

// Whether a line of a URI list names a file.
bool namesFile(std::string_view line) {
    const std::string address = PlatformKit::asciiLowercased(trimmed(line));
    return address.rfind("file:", 0) == 0;
}

bool listsFileURL(std::string_view data) {
    std::size_t lineStart = 0;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t before = at;
        if (isLineBreak(PlatformKit::decodeUTF8(data, at))) {
            if (namesFile(data.substr(lineStart, before - lineStart)))
                return true;
            lineStart = at;
        }
    }
    return namesFile(data.substr(lineStart));
}

} // namespace

void CDPDragPayload::validate(const CDPJSON& data) {
    constexpr const char* shapeMessage = "Malformed or file-carrying CDP drag payload; no drag data was forwarded.";
    const JSONObject* object = data.objectValue();
    if (!object || object->isEmpty())
        refuse(shapeMessage);
    const JSONValue::Array* items = cdpMember(data, "items").arrayValue();
    if (!items || items->size() > 128)
        refuse(shapeMessage);
    const CDPJSON& mask = cdpMember(data, "dragOperationsMask");
    if (!isWholeNumberWithin(mask, -1, 19))
        refuse(shapeMessage);
    const auto bits = static_cast<int>(*mask.numberValue());
    if (bits != -1 && (bits < 0 || (bits & ~(1 | 2 | 16)) != 0))
        refuse(shapeMessage);
    const CDPJSON& files = cdpMember(data, "files");
    if (!files.isNull() && !(files.isArray() && files.arrayValue()->empty()))
        refuse(shapeMessage);

    for (const auto& item : *items) {
        const std::string* mimeType = cdpMember(item, "mimeType").stringValue();
        const std::string* itemData = cdpMember(item, "data").stringValue();
        if (!item.isObject() || item.objectValue()->isEmpty() || !mimeType || mimeType->size() > 256 || !itemData ||
            itemData->size() > 1'000'000)
            refuse("CDP drag item exceeded supported bounds.");
        if (PlatformKit::asciiLowercased(*mimeType) == "text/uri-list" && listsFileURL(*itemData))
            refuse("File URL dragging requires a separate native take.");
    }
    if (writeCDPJSON(data).size() > 1'000'000)
        refuse("CDP drag payload is too large.");
}

} // namespace RecordingCore
