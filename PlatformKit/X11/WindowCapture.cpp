#include "PlatformKit/X11/WindowCapture.h"

#include "PlatformKit/X11/X11WindowSystem.h"

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <utility>

namespace PlatformKit {

namespace {

std::int64_t monotonicNow() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

template <class Reply>
struct Freed {
    Reply* reply;
    ~Freed() { std::free(reply); }
};

} // namespace

struct WindowCapture::State {
    xcb_connection_t* connection = nullptr;
    std::uint32_t window = 0;
    std::int64_t period = 0;
    Handler handler;
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::uint8_t damageEvent = 0;
    xcb_damage_damage_t damage = 0;
    xcb_pixmap_t pixmap = 0;
    // Shared memory for one picture of the window.
    int segmentID = -1;
    void* memory = nullptr;
    xcb_shm_seg_t segment = 0;
    std::size_t segmentSize = 0;
    int width = 0;
    int height = 0;
    bool mapped = true;
    bool gone = false;
    bool changed = true;
    bool wholeChanged = true;
    std::vector<ScreenRect> dirty;

    ~State() {
        release();
        if (connection)
            xcb_disconnect(connection);
    }

    void releasePixmap() {
        if (pixmap) {
            xcb_free_pixmap(connection, pixmap);
            pixmap = 0;
        }
    }

    void release() {
        releasePixmap();
        if (segment) {
            xcb_shm_detach(connection, segment);
            segment = 0;
        }
        if (memory) {
            ::shmdt(memory);
            memory = nullptr;
        }
        segmentSize = 0;
    }

    // The window's current size and pixmap; false when it is not viewable.
    bool prepare() {
        const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(connection, window);
        Freed<xcb_get_geometry_reply_t> geometry{xcb_get_geometry_reply(connection, cookie, nullptr)};
        if (!geometry.reply) {
            gone = true;
            return false;
        }
        if (geometry.reply->width != width || geometry.reply->height != height) {
            width = geometry.reply->width;
            height = geometry.reply->height;
            releasePixmap();
            wholeChanged = changed = true;
        }
        if (!pixmap) {
            pixmap = xcb_generate_id(connection);
            if (xcb_generic_error_t* error =
                    xcb_request_check(connection, xcb_composite_name_window_pixmap_checked(connection, window, pixmap))) {
                std::free(error);
                pixmap = 0;
                return false;
            }
        }
        const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        if (size > segmentSize) {
            if (segment) {
                xcb_shm_detach(connection, segment);
                segment = 0;
            }
            if (memory)
                ::shmdt(memory);
            memory = nullptr;
            segmentID = ::shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
            if (segmentID < 0)
                return false;
            memory = ::shmat(segmentID, nullptr, 0);
            // Removed at once: it lives as long as someone is attached.
            segment = xcb_generate_id(connection);
            xcb_shm_attach(connection, segment, static_cast<std::uint32_t>(segmentID), 0);
            xcb_flush(connection);
            xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            std::free(sync);
            ::shmctl(segmentID, IPC_RMID, nullptr);
            if (memory == reinterpret_cast<void*>(-1)) {
                memory = nullptr;
                return false;
            }
            segmentSize = size;
        }
        return width > 0 && height > 0;
    }

    void takeEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == damageEvent + XCB_DAMAGE_NOTIFY) {
                const auto* notice = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                dirty.push_back({static_cast<double>(notice->area.x), static_cast<double>(notice->area.y),
                                 static_cast<double>(notice->area.width), static_cast<double>(notice->area.height)});
                changed = true;
            } else if (type == XCB_CONFIGURE_NOTIFY) {
                changed = true;
            } else if (type == XCB_UNMAP_NOTIFY) {
                mapped = false;
                releasePixmap();
            } else if (type == XCB_MAP_NOTIFY) {
                mapped = true;
                wholeChanged = changed = true;
            } else if (type == XCB_DESTROY_NOTIFY) {
                gone = true;
            }
            std::free(event);
        }
        // Reported areas are taken once; the next ones come as new events.
        if (damage)
            xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
    }

    CapturedFrame tick() {
        CapturedFrame frame;
        takeEvents();
        frame.presentationTime = monotonicNow();
        if (xcb_connection_has_error(connection)) {
            frame.status = CapturedFrame::Status::failed;
            frame.error = "The connection to the X server was lost.";
            return frame;
        }
        if (gone) {
            frame.status = CapturedFrame::Status::stopped;
            return frame;
        }
        if (!mapped || !prepare()) {
            frame.status = gone ? CapturedFrame::Status::stopped : CapturedFrame::Status::blank;
            return frame;
        }
        if (!changed) {
            frame.status = CapturedFrame::Status::idle;
            return frame;
        }
        const xcb_shm_get_image_cookie_t cookie =
            xcb_shm_get_image(connection, pixmap, 0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                              ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0);
        Freed<xcb_shm_get_image_reply_t> image{xcb_shm_get_image_reply(connection, cookie, nullptr)};
        frame.presentationTime = monotonicNow();
        if (!image.reply) {
            if (xcb_connection_has_error(connection)) {
                frame.status = CapturedFrame::Status::failed;
                frame.error = "The connection to the X server was lost.";
            } else {
                // Unmapped or resized between the events and the picture: the next tick knows.
                releasePixmap();
                frame.status = CapturedFrame::Status::blank;
            }
            return frame;
        }
        frame.picture = PixelPicture(width, height);
        const auto* source = static_cast<const std::uint8_t*>(memory);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = frame.picture.row(y);
            std::memcpy(row, source + static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
            for (int x = 0; x < width; ++x)
                row[4 * x + 3] = 255;
        }
        if (!wholeChanged)
            frame.dirtyRects = dirty;
        dirty.clear();
        changed = wholeChanged = false;
        frame.status = CapturedFrame::Status::complete;
        return frame;
    }

    void run() {
        std::int64_t next = monotonicNow();
        while (!stopping.load()) {
            CapturedFrame frame = tick();
            const bool last = frame.status == CapturedFrame::Status::failed;
            handler(std::move(frame));
            if (last)
                return;
            next += period;
            const std::int64_t now = monotonicNow();
            if (next < now)
                next = now;
            const std::int64_t wait = next - now;
            const timespec pause{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
            ::nanosleep(&pause, nullptr);
        }
    }
};

WindowCapture::WindowCapture(std::uint32_t window, int fps, Handler handler, const std::string& displayName)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.window = window;
    s.period = 1'000'000'000 / std::clamp(fps, 1, 120);
    s.handler = std::move(handler);
    s.connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
    if (xcb_connection_has_error(s.connection))
        throw X11Error("Cannot connect to the X server to film a window.");
    const std::pair<xcb_extension_t*, const char*> extensions[] = {
        {&xcb_composite_id, "Composite"}, {&xcb_damage_id, "DAMAGE"}, {&xcb_shm_id, "MIT-SHM"}};
    for (const auto& [extension, name] : extensions) {
        const xcb_query_extension_reply_t* present = xcb_get_extension_data(s.connection, extension);
        if (!present || !present->present)
            throw X11Error(std::string("The X server lacks the ") + name + " extension needed to film a window.");
    }
    s.damageEvent = xcb_get_extension_data(s.connection, &xcb_damage_id)->first_event;
    Freed<xcb_composite_query_version_reply_t> composite{
        xcb_composite_query_version_reply(s.connection, xcb_composite_query_version(s.connection, 0, 4), nullptr)};
    Freed<xcb_damage_query_version_reply_t> damage{
        xcb_damage_query_version_reply(s.connection, xcb_damage_query_version(s.connection, 1, 1), nullptr)};
    if (!composite.reply || !damage.reply)
        throw X11Error("The X server refused the Composite or DAMAGE extension.");
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(s.connection, window, XCB_CW_EVENT_MASK, &events);
    // The window's picture is kept off screen, covered parts included.
    xcb_composite_redirect_window(s.connection, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    s.damage = xcb_generate_id(s.connection);
    xcb_damage_create(s.connection, s.damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(s.connection);
    s.thread = std::thread([&s] { s.run(); });
}

WindowCapture::~WindowCapture() {
    stop();
}

void WindowCapture::stop() {
    State& s = *state_;
    s.stopping = true;
    if (s.thread.joinable())
        s.thread.join();
}

} // namespace PlatformKit
