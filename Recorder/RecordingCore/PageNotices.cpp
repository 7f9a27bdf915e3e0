#include "Recorder/RecordingCore/PageNotices.h"

#include "PlatformKit/Files/FileIO.h"
#include "Recorder/RecordingCore/ActivityExporter.h"
#include "Recorder/RecordingCore/RecorderText.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <algorithm>

namespace RecordingCore {

PageNotice PageNotice::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredString("text"), reader.requiredRecord<CoordinateRect>("rect")};
}

JSONValue PageNotice::json() const { return RecordWriter().set("text", text).set("rect", rect.json()); }

PageNoticeDocument::Notice PageNoticeDocument::Notice::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    return {reader.requiredString("text"), reader.requiredRecord<CoordinateRect>("rect"),
            reader.requiredNumber("appearsSeconds"), reader.optionalNumber("goneSeconds")};
}

JSONValue PageNoticeDocument::Notice::json() const {
    return RecordWriter()
        .set("text", text)
        .set("rect", rect.json())
        .set("appearsSeconds", appearsSeconds)
        .set("goneSeconds", goneSeconds ? JSONValue(*goneSeconds) : JSONValue());
}

PageNoticeDocument PageNoticeDocument::fromJSON(const JSONValue& json, const std::string& path) {
    RecordReader reader(json, path);
    PageNoticeDocument document;
    document.version = reader.requiredInt64("version");
    document.kind = reader.requiredString("kind");
    document.timebase = reader.requiredString("timebase");
    document.notices = reader.requiredRecords<Notice>("notices");
    return document;
}

JSONValue PageNoticeDocument::json() const {
    return RecordWriter()
        .set("version", jsonInteger(version))
        .set("kind", kind)
        .set("timebase", timebase)
        .set("notices", DodedaZid::makeJSON(notices));
}

namespace PageNotices {

const std::string_view expression = R"JS((() => {
  const viewportWidth = window.innerWidth || 0;
  const viewportHeight = window.innerHeight || 0;
  const isCandidate = (element) => {
    const role = element.getAttribute("role");
    if (role === "status" || role === "alert" || role === "alertdialog") return true;
    if (element.hasAttribute("aria-live") && element.getAttribute("aria-live") !== "off") return true;
    if (element.localName === "output") return true;
    if (element.hasAttribute("data-sonner-toast") || element.hasAttribute("data-toast")) return true;
    const className = (element.getAttribute("class") || "").toLowerCase();
    return ["toast", "snackbar", "notification", "flash-message"].some((word) => className.includes(word));
  };
  const candidates = [];
  const all = document.querySelectorAll("[role],[aria-live],output,[data-sonner-toast],[data-toast],[class]");
  for (const element of all) {
    if (candidates.length >= 200) break;
    if (isCandidate(element)) candidates.push(element);
  }
  const hidden = (element) => {
    for (let node = element; node; node = node.parentElement) {
      const style = getComputedStyle(node);
      if (style.display === "none" || style.visibility === "hidden" || parseFloat(style.opacity) < 0.15) return true;
    }
    return false;
  };
  const kept = [];
  for (const element of candidates) {
    const rect = element.getBoundingClientRect();
    if (rect.width < 24 || rect.height < 12) continue;
    if (rect.width * rect.height > (viewportWidth * viewportHeight) / 4) continue;
    if (rect.right <= 0 || rect.bottom <= 0 || rect.left >= viewportWidth || rect.top >= viewportHeight) continue;
    if (hidden(element)) continue;
    const text = (element.innerText || element.textContent || "").replace(/\s+/g, " ").trim();
    if (!text) continue;
    kept.push({ element, text: text.slice(0, 160), x: rect.left, y: rect.top, width: rect.width, height: rect.height });
  }
  return kept
    .filter((notice) => !kept.some((other) => other.element !== notice.element && other.element.contains(notice.element)))
    .slice(0, 8)
    .map(({ text, x, y, width, height }) => ({ text, x, y, width, height }));
})())JS";

std::optional<std::vector<std::pair<std::string, CoordinateRect>>> parse(const JSONValue& value) {
    const JSONValue::Array* array = value.arrayValue();
    if (!array)
        return std::nullopt;
    std::vector<std::pair<std::string, CoordinateRect>> result;
    const std::size_t looked = std::min(array->size(), maximumNotices);
    for (std::size_t i = 0; i < looked; ++i) {
        const JSONObject* object = (*array)[i].objectValue();
        if (!object)
            continue;
        const JSONValue* text = object->get("text");
        if (!text || !text->stringValue() || text->stringValue()->empty())
            continue;
        std::optional<double> numbers[4];
        const char* keys[4] = {"x", "y", "width", "height"};
        bool usable = true;
        for (int k = 0; k < 4; ++k) {
            const JSONValue* member = object->get(keys[k]);
            numbers[k] = member ? member->numberValue() : std::nullopt;
            usable = usable && numbers[k];
        }
        if (!usable)
            continue;
        const CoordinateRect rect{*numbers[0], *numbers[1], *numbers[2], *numbers[3]};
        if (!rect.isValid())
            continue;
        result.emplace_back(characterPrefix(*text->stringValue(), maximumText), rect);
    }
    return result;
}

std::optional<std::string> details(const std::vector<PageNotice>& list) {
    try {
        return encodeCompact(DodedaZid::makeJSON(list));
    } catch (const RecordingError&) {
        return std::nullopt; // an unencodable scan is not journalled
    }
}

std::optional<std::vector<PageNotice>> notices(const std::optional<std::string>& text) {
    if (!text || text->size() > maximumDetailsBytes)
        return std::nullopt;
    try {
        const JSONValue value = parseRecordText(*text, "details");
        const JSONValue::Array* array = value.arrayValue();
        if (!array)
            return std::nullopt;
        std::vector<PageNotice> list;
        for (std::size_t i = 0; i < array->size(); ++i)
            list.push_back(PageNotice::fromJSON((*array)[i], "details[" + std::to_string(i) + "]"));
        return list;
    } catch (const RecordingError&) {
        return std::nullopt; // unreadable details count as no scan
    }
}

namespace {

// Nanoseconds as seconds of whole milliseconds, halves away from zero.
double roundedSeconds(std::int64_t nanoseconds) {
    std::int64_t milliseconds = nanoseconds / 1'000'000;
    const std::int64_t remainder = nanoseconds % 1'000'000;
    if (remainder >= 500'000)
        ++milliseconds;
    else if (remainder <= -500'000)
        --milliseconds;
    return static_cast<double>(milliseconds) / 1000.0;
}

struct OpenNotice {
    std::string text;
    CoordinateRect rect;
    std::int64_t appeared;
};

} // namespace

PageNoticeDocument document(const std::vector<JournalEvent>& events, const CursorExportMap& map) {
    std::vector<std::pair<std::int64_t, std::vector<PageNotice>>> snapshots;
    for (const auto& event : events) {
        if (event.kind != journalKind || !event.scene || !event.videoNanoseconds)
            continue;
        const auto exported = map.map(*event.scene, *event.videoNanoseconds);
        if (!exported)
            continue;
        auto list = notices(event.details);
        if (!list)
            continue;
        snapshots.emplace_back(*exported, std::move(*list));
    }
    std::stable_sort(snapshots.begin(), snapshots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<OpenNotice> open;
    std::vector<PageNoticeDocument::Notice> closed;
    for (const auto& [time, list] : snapshots) {
        for (std::size_t i = open.size(); i-- > 0;) {
            const bool stillShown =
                std::any_of(list.begin(), list.end(), [&](const PageNotice& n) { return n.text == open[i].text; });
            if (!stillShown) {
                closed.push_back({open[i].text, open[i].rect, roundedSeconds(open[i].appeared), roundedSeconds(time)});
                open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        for (const auto& notice : list) {
            auto same = std::find_if(open.begin(), open.end(), [&](const OpenNotice& o) { return o.text == notice.text; });
            if (same != open.end())
                same->rect = notice.rect;
            else
                open.push_back({notice.text, notice.rect, time});
        }
    }
    PageNoticeDocument result;
    result.notices = std::move(closed);
    for (const auto& notice : open)
        result.notices.push_back({notice.text, notice.rect, roundedSeconds(notice.appeared), std::nullopt});
    std::stable_sort(result.notices.begin(), result.notices.end(),
                     [](const auto& a, const auto& b) { return a.appearsSeconds < b.appearsSeconds; });
    return result;
}

std::optional<std::string> exportNotices(const std::filesystem::path& directory) {
    const auto events = ActivityExporter::journal(directory);
    const auto map = ActivityExporter::exportMap(directory);
    const auto notices = document(events, map);
    if (notices.notices.empty())
        return std::nullopt;
    // Created 0600 from the start, never widened or narrowed after the write.
    PlatformKit::writeFileAtomically(directory / fileName, encodePretty(notices.json()), 0600);
    return std::string(fileName);
}

} // namespace PageNotices

} // namespace RecordingCore
