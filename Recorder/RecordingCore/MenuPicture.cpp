#include "Recorder/RecordingCore/MenuPicture.h"

#include "DodedaZid/JSON/JSONWriter.h"
#include "PlatformKit/Text/Graphemes.h"
#include "Recorder/RecordingCore/RecorderRounding.h"

#include <algorithm>
#include <cmath>

namespace RecordingCore {

namespace {

bool textWithin(const std::string& text, std::size_t most) {
    // Byte length bounds the character count from above.
    return text.size() <= most || PlatformKit::graphemeCount(text) <= most;
}

bool barUsable(const std::vector<std::string>& titles) {
    if (titles.empty() || titles.size() > 24)
        return false;
    return std::all_of(titles.begin(), titles.end(),
                       [](const std::string& title) { return !title.empty() && textWithin(title, 64); });
}

double rowsBefore(const MenuPicture::Menu& menu) {
    double rows = 0;
    const auto chosen = static_cast<std::size_t>(
        std::clamp<std::int64_t>(menu.chosen, 0, static_cast<std::int64_t>(menu.items.size())));
    for (std::size_t i = 0; i < chosen; ++i)
        rows += menu.items[i].title.empty() ? MenuPicture::separatorRowHeight : MenuPicture::itemRowHeight;
    return rows;
}

} // namespace

MenuPicture::Item MenuPicture::Item::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    Item item;
    item.title = reader.requiredString("title");
    item.shortcut = reader.optionalString("shortcut");
    item.enabled = reader.requiredBool("enabled");
    item.submenu = reader.requiredBool("submenu");
    return item;
}

JSONValue MenuPicture::Item::json() const {
    RecordWriter writer;
    writer.set("title", title)
        .setIfPresent("shortcut", shortcut)
        .set("enabled", enabled)
        .set("submenu", submenu);
    return writer;
}

MenuPicture::Menu MenuPicture::Menu::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    Menu menu;
    menu.items = reader.requiredRecords<Item>("items");
    menu.chosen = reader.requiredInt64("chosen");
    return menu;
}

JSONValue MenuPicture::Menu::json() const {
    JSONValue::Array list;
    for (const auto& item : items)
        list.push_back(item.json());
    return RecordWriter().set("items", JSONValue(std::move(list))).set("chosen", jsonInteger(chosen));
}

bool MenuPicture::valid() const {
    if (path.size() < 2 || path.size() > 6 || menus.size() + 1 != path.size())
        return false;
    for (const auto& entry : path)
        if (entry.empty() || !textWithin(entry, 128))
            return false;
    for (const auto& menu : menus) {
        if (menu.items.empty() || menu.items.size() > 40 || menu.chosen < 0 ||
            menu.chosen >= static_cast<std::int64_t>(menu.items.size()))
            return false;
        for (const auto& item : menu.items) {
            if (!textWithin(item.title, 128))
                return false;
            if (item.shortcut && !textWithin(*item.shortcut, 16))
                return false;
        }
    }
    return !barTitles || barUsable(*barTitles);
}

MenuPicture::Bar MenuPicture::resolvedBar() const {
    if (barTitles && chosenBarIndex && barUsable(*barTitles) && *chosenBarIndex >= 0 &&
        *chosenBarIndex < static_cast<std::int64_t>(barTitles->size()))
        return {*barTitles, *chosenBarIndex};
    return {{std::string(logoTitle), path.empty() ? std::string() : path.front()}, 1};
}

double MenuPicture::levelTravelPoints(std::int64_t level) const {
    if (level < 0 || level >= static_cast<std::int64_t>(menus.size()))
        return 80;
    const double rows = rowsBefore(menus[static_cast<std::size_t>(level)]);
    if (level == 0)
        return std::sqrt(24.0 * 24.0 + (rows + 20 + 11) * (rows + 20 + 11));
    return std::sqrt(190.0 * 190.0 + rows * rows);
}

double MenuPicture::levelGlideSeconds(std::int64_t level) const {
    const double x = std::round((levelTravelPoints(level) / pointerSpeedPointsPerSecond + 0.18) * 100) / 100;
    return std::clamp(x, 0.28, 1.5);
}

double MenuPicture::levelDuration(std::int64_t level) const {
    return levelGlideSeconds(level) + levelDwellSeconds;
}

double MenuPicture::levelOpenStart(std::int64_t level) const {
    double start = approachSeconds + titleHoldSeconds;
    const std::int64_t upTo =
        std::min<std::int64_t>(std::max<std::int64_t>(level, 0), static_cast<std::int64_t>(menus.size()));
    for (std::int64_t k = 0; k < upTo; ++k)
        start += levelDuration(k);
    return start;
}

double MenuPicture::levelHighlightTime(std::int64_t level) const {
    return levelOpenStart(level) + levelGlideSeconds(level) * 0.85;
}

double MenuPicture::pressSeconds() const {
    if (menus.empty())
        return 1.9;
    return levelOpenStart(static_cast<std::int64_t>(menus.size()));
}

double MenuPicture::leadSeconds() const {
    return pressSeconds() + confirmSeconds;
}

double MenuPicture::closeFadeStart() const {
    return pressSeconds() + confirmSeconds + postPressHoldSeconds;
}

double MenuPicture::totalSeconds() const {
    return pressSeconds() + confirmSeconds + postPressHoldSeconds + closeFadeSeconds;
}

std::int64_t MenuPicture::totalNanoseconds() const {
    return roundedClampedInt64(totalSeconds() * 1e9);
}

double MenuPicture::animationTime(double elapsed, double actualDuration) const {
    const double total = totalSeconds();
    double time = elapsed;
    if (actualDuration > 0.05 && actualDuration < total - 0.05)
        time = elapsed * (total / actualDuration);
    time = std::min(time, total);
    if (std::isnan(time) || time < 0)
        return 0;
    return time;
}

double MenuPicture::smoothstep(double x) {
    const double t = std::clamp(x, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

MenuPicture MenuPicture::fromJSON(const JSONValue& json, const std::string& path) {
    const RecordReader reader(json, path);
    MenuPicture picture;
    picture.path = reader.requiredStrings("path");
    picture.menus = reader.requiredRecords<Menu>("menus");
    picture.dark = reader.optionalBool("dark");
    picture.barTitles = reader.optionalStrings("barTitles");
    picture.chosenBarIndex = reader.optionalInt64("chosenBarIndex");
    return picture;
}

JSONValue MenuPicture::json() const {
    JSONValue::Array pathList(path.begin(), path.end());
    JSONValue::Array menuList;
    for (const auto& menu : menus)
        menuList.push_back(menu.json());
    RecordWriter writer;
    writer.set("path", JSONValue(std::move(pathList))).set("menus", JSONValue(std::move(menuList)));
    writer.setIfPresent("dark", dark);
    if (barTitles)
        writer.set("barTitles", JSONValue(JSONValue::Array(barTitles->begin(), barTitles->end())));
    if (chosenBarIndex)
        writer.set("chosenBarIndex", jsonInteger(*chosenBarIndex));
    return writer;
}

std::string MenuPicture::encoded() const {
    DodedaZid::JSONWriter::EncoderOptions options;
    options.sortedKeys = false;
    return DodedaZid::JSONWriter::encode(json(), options);
}

} // namespace RecordingCore
