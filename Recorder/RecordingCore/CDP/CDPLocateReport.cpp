#include "Recorder/RecordingCore/CDP/CDPLocateReport.h"

namespace RecordingCore {

CDPLocateReport::CDPLocateReport(CDPLocatedElement element, const CDPViewportMapping& mapping,
                                 const CursorPoint& windowOrigin)
    : located(std::move(element)) {
    css = {located.rect, located.visibleRect, located.center};
    if (css.rect)
        global.rect = mapping.globalRect(*css.rect);
    if (css.visibleRect)
        global.visibleRect = mapping.globalRect(*css.visibleRect);
    if (css.center)
        global.center = mapping.globalPoint(*css.center);
    const auto moved = [&](const CoordinateRect& rect) {
        return CoordinateRect{rect.x - windowOrigin.x, rect.y - windowOrigin.y, rect.width, rect.height};
    };
    if (global.rect)
        window.rect = moved(*global.rect);
    if (global.visibleRect)
        window.visibleRect = moved(*global.visibleRect);
    if (global.center)
        window.center = CursorPoint{global.center->x - windowOrigin.x, global.center->y - windowOrigin.y};
    center = window.center;
    usableAsDOMTarget = located.usable();
}

CDPLocateReport::Geometry CDPLocateReport::Geometry::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    return {reader.optionalRecord<CoordinateRect>("rect"), reader.optionalRecord<CoordinateRect>("visibleRect"),
            reader.optionalRecord<CursorPoint>("center")};
}

JSONValue CDPLocateReport::Geometry::json() const {
    RecordWriter writer;
    writer.setIfPresent("rect", rect);
    writer.setIfPresent("visibleRect", visibleRect);
    return writer.setIfPresent("center", center);
}

CDPLocateReport CDPLocateReport::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    CDPLocateReport report;
    report.located = reader.requiredRecord<CDPLocatedElement>("located");
    report.usableAsDOMTarget = reader.requiredBool("usableAsDOMTarget");
    report.css = reader.requiredRecord<Geometry>("css");
    report.window = reader.requiredRecord<Geometry>("window");
    report.global = reader.requiredRecord<Geometry>("global");
    report.center = reader.optionalRecord<CursorPoint>("center");
    report.coordinateReference = reader.optionalString("coordinate_reference");
    report.note = reader.requiredString("note");
    return report;
}

JSONValue CDPLocateReport::json() const {
    RecordWriter writer;
    writer.set("located", located.json());
    writer.set("usableAsDOMTarget", JSONValue(usableAsDOMTarget));
    writer.set("css", css.json());
    writer.set("window", window.json());
    writer.set("global", global.json());
    writer.set("center", center ? center->json() : JSONValue(nullptr));
    writer.set("coordinate_reference", coordinateReference ? JSONValue(*coordinateReference) : JSONValue(nullptr));
    writer.set("note", JSONValue(note));
    return writer;
}

} // namespace RecordingCore
