#include "PlatformKit/X11/AreaCapture.h"

#include "PlatformKit/X11/X11WindowSystem.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

namespace PlatformKit {

namespace {

std::int64_t monotonicNow() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Draws the chosen windows of the area into a picture.
class Composer {
public:
    explicit Composer(const std::string& displayName) : windows_(displayName) {
        connection_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            throw X11Error("Cannot connect to the X server to film an area.");
        }
        const xcb_query_extension_reply_t* composite = xcb_get_extension_data(connection_, &xcb_composite_id);
        if (!composite || !composite->present) {
            xcb_disconnect(connection_);
            throw X11Error("The X server lacks the Composite extension needed to film an area.");
        }
        std::free(xcb_composite_query_version_reply(connection_, xcb_composite_query_version(connection_, 0, 4), nullptr));
    }
    ~Composer() { xcb_disconnect(connection_); }

    bool broken() const { return xcb_connection_has_error(connection_) != 0; }

    void compose(PixelPicture& picture, const ScreenRect& area, const AreaCapture::Include& include) {
        for (int y = 0; y < picture.height; ++y) {
            std::uint8_t* row = picture.row(y);
            for (int x = 0; x < picture.width; ++x) {
                row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
                row[4 * x + 3] = 255;
            }
        }
        std::vector<SystemWindow> list = windows_.windows();
        // Bottom first, so that front windows are drawn last.
        std::reverse(list.begin(), list.end());
        for (const SystemWindow& window : list) {
            if (!window.viewable || !include(window))
                continue;
            const double left = std::max(area.x, window.frame.x);
            const double top = std::max(area.y, window.frame.y);
            const double right = std::min(area.x + std::min<double>(area.width, picture.width), window.frame.x + window.frame.width);
            const double bottom =
                std::min(area.y + std::min<double>(area.height, picture.height), window.frame.y + window.frame.height);
            if (right <= left || bottom <= top)
                continue;
            draw(picture, window, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                 static_cast<int>(bottom - top), static_cast<int>(left - area.x), static_cast<int>(top - area.y));
        }
    }

private:
    void draw(PixelPicture& picture, const SystemWindow& window, int left, int top, int width, int height, int toX,
              int toY) {
        if (redirected_.insert(window.number).second) {
            xcb_composite_redirect_window(connection_, window.number, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        }
        const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
        if (xcb_generic_error_t* error =
                xcb_request_check(connection_, xcb_composite_name_window_pixmap_checked(connection_, window.number, pixmap))) {
            std::free(error);
            return;
        }
        const int fromX = left - static_cast<int>(window.frame.x);
        const int fromY = top - static_cast<int>(window.frame.y);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, static_cast<std::int16_t>(fromX),
                          static_cast<std::int16_t>(fromY), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        xcb_free_pixmap(connection_, pixmap);
        if (!image)
            return;
        const std::uint8_t* data = xcb_get_image_data(image);
        const int length = xcb_get_image_data_length(image);
        if (image->depth >= 24 && length >= width * height * 4) {
            for (int y = 0; y < height; ++y) {
                const int row = toY + y;
                if (row < 0 || row >= picture.height)
                    continue;
                std::uint8_t* destination = picture.row(row);
                for (int x = 0; x < width; ++x) {
                    const int column = toX + x;
                    if (column < 0 || column >= picture.width)
                        continue;
                    std::memcpy(destination + 4 * column, data + 4 * (y * width + x), 3);
                    destination[4 * column + 3] = 255;
                }
            }
        }
        std::free(image);
    }

    X11WindowSystem windows_;
    xcb_connection_t* connection_ = nullptr;
    std::set<std::uint32_t> redirected_;
};

} // namespace

struct AreaCapture::State {
    std::unique_ptr<Composer> composer;
    std::mutex lock;
    ScreenRect area;
    int width = 0;
    int height = 0;
    std::int64_t period = 0;
    Include include;
    Handler handler;
    std::atomic<bool> stopping{false};
    std::thread thread;

    void run() {
        std::int64_t next = monotonicNow();
        while (!stopping.load() && !composer->broken()) {
            ScreenRect now;
            {
                const std::lock_guard guard(lock);
                now = area;
            }
            PixelPicture picture(width, height);
            try {
                composer->compose(picture, now, include);
            } catch (const std::exception&) {
                return;
            }
            handler(std::move(picture), monotonicNow());
            next += period;
            const std::int64_t wait = std::max<std::int64_t>(next - monotonicNow(), 0);
            if (wait == 0)
                next = monotonicNow();
            const timespec pause{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
            ::nanosleep(&pause, nullptr);
        }
    }
};

AreaCapture::AreaCapture(ScreenRect area, int width, int height, int fps, Include include, Handler handler,
                         const std::string& displayName)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.composer = std::make_unique<Composer>(displayName);
    s.area = area;
    s.width = std::max(width, 1);
    s.height = std::max(height, 1);
    s.period = 1'000'000'000 / std::clamp(fps, 1, 120);
    s.include = std::move(include);
    s.handler = std::move(handler);
    s.thread = std::thread([&s] { s.run(); });
}

AreaCapture::~AreaCapture() {
    stop();
}

void AreaCapture::setArea(ScreenRect area) {
    const std::lock_guard guard(state_->lock);
    state_->area = area;
}

void AreaCapture::stop() {
    state_->stopping = true;
    if (state_->thread.joinable())
        state_->thread.join();
}

std::optional<PixelPicture> AreaCapture::picture(ScreenRect area, int width, int height, const Include& include,
                                                 const std::string& displayName) {
    try {
        Composer composer(displayName);
        PixelPicture picture(std::max(width, 1), std::max(height, 1));
        composer.compose(picture, area, include);
        return picture;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace PlatformKit
