#include "Recorder/RecordingKit/PhysicalInputOverlay.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"
#include "Recorder/RecordingCore/RecordingError.h"

#include <cairo-xcb.h>
#include <pango/pangocairo.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace RecordingKit {

using PlatformKit::ScreenRect;
using RecordingCore::RecordingError;

namespace {

constexpr double inset = 16;
constexpr double top = 14;
constexpr double buttonHeight = 26;
constexpr double buttonGap = 9;
constexpr double detailWidth = 316;
constexpr auto step = std::chrono::milliseconds(100);
constexpr auto resultHold = std::chrono::milliseconds(750);

const char* const askingHeading = "Allow physical pointer control?";
const char* const cancelledHeading = "Cancelled";
const char* const cancelledDetail = "No physical input was started.";

double overlap(const ScreenRect& a, const ScreenRect& b) {
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The width of a button that holds the title.
double buttonWidth(const std::string& title) { return std::max(64.0, 7.5 * double(title.size()) + 24); }

} // namespace

// The panel's X window, its drawing surface and the thread that reads its events.
struct PhysicalInputOverlay::Window {
    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t id = 0;
    xcb_visualtype_t* visual = nullptr;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::function<void(double, double)> pressed;
    std::function<void()> exposed;
    // The panels' one font map, kept for the process's life: the default one belongs to the
    // drawing thread and goes with it. Panels draw on the recorder's executor only.
    static PangoFontMap* fonts() {
        static PangoFontMap* const map = pango_cairo_font_map_new();
        return map;
    }

    PangoLayout* layout(cairo_t* cr) const {
        PangoContext* context = pango_font_map_create_context(fonts());
        pango_cairo_update_context(cr, context);
        PangoLayout* made = pango_layout_new(context);
        g_object_unref(context);
        return made;
    }

    ~Window() {
        stopping = true;
        if (wake >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(wake, &one, sizeof one);
        }
        if (thread.joinable())
            thread.join();
        if (wake >= 0)
            ::close(wake);
        if (xcb)
            xcb_disconnect(xcb);
    }

    void run() {
        pollfd descriptors[2] = {{xcb_get_file_descriptor(xcb), POLLIN, 0}, {wake, POLLIN, 0}};
        while (!stopping) {
            if (::poll(descriptors, 2, -1) < 0 && errno != EINTR)
                return;
            while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
                const std::uint8_t type = event->response_type & 0x7F;
                if (type == XCB_BUTTON_PRESS) {
                    auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
                    if (press->detail == 1 && pressed)
                        pressed(press->event_x, press->event_y);
                } else if (type == XCB_EXPOSE && exposed) {
                    exposed();
                }
                std::free(event);
            }
            if (xcb_connection_has_error(xcb))
                return;
        }
    }
};

PhysicalInputOverlay::PhysicalInputOverlay(RecordingCore::asio::any_io_executor executor,
                                           std::shared_ptr<PlatformKit::WindowSystem> windows)
    : executor_(std::move(executor)), windows_(std::move(windows)), window_(std::make_shared<Window>()) {
    Window& w = *window_;
    std::tie(w.xcb, w.screen) = PlatformKit::Xcb::connect(std::string());
    for (auto depth = xcb_screen_allowed_depths_iterator(w.screen); depth.rem && !w.visual; xcb_depth_next(&depth))
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
            if (visual.data->visual_id == w.screen->root_visual) {
                w.visual = visual.data;
                break;
            }
    // Override-redirect: the window manager neither frames nor focuses it, and it stays
    // where it is put, above the windows below it.
    w.id = xcb_generate_id(w.xcb);
    const std::uint32_t values[] = {w.screen->white_pixel, 1,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS};
    xcb_create_window(w.xcb, XCB_COPY_FROM_PARENT, w.id, w.screen->root, 0, 0, std::uint16_t(width),
                      std::uint16_t(height), 1, XCB_WINDOW_CLASS_INPUT_OUTPUT, w.screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const std::string title = "Wendlorin";
    xcb_change_property(w.xcb, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::uint32_t(title.size()), title.data());
    // No keyboard input: WM_HINTS with the input field false.
    const std::uint32_t hints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
    xcb_change_property(w.xcb, XCB_PROP_MODE_REPLACE, w.id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    xcb_flush(w.xcb);
    // Fonts are loaded here, on the thread that makes the panel, so that the font library's
    // caches do not belong to the executor's thread.
    {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        for (const char* face : {"Inter", "Inter Bold"}) {
            PangoLayout* layout = w.layout(cr);
            PangoFontDescription* font = pango_font_description_from_string(face);
            pango_layout_set_font_description(layout, font);
            pango_layout_set_text(layout, "Wendlorin 0123456789", -1);
            int ignoredWidth = 0, ignoredHeight = 0;
            pango_layout_get_pixel_size(layout, &ignoredWidth, &ignoredHeight);
            pango_font_description_free(font);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
    w.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::weak_ptr<bool> alive = alive_;
    auto post = [this, alive](std::function<void()> work) {
        RecordingCore::asio::post(executor_, [alive, work = std::move(work)] {
            if (auto still = alive.lock(); still && *still)
                work();
        });
    };
    w.pressed = [this, post](double x, double y) { post([this, x, y] { pressedAt(x, y); }); };
    w.exposed = [this, post] { post([this] { redraw(); }); };
    w.thread = std::thread([window = window_.get()] { window->run(); });
}

PhysicalInputOverlay::~PhysicalInputOverlay() {
    *alive_ = false;
    window_.reset();
}

PhysicalInputOverlay::View PhysicalInputOverlay::view() const { return view_; }

ScreenRect PhysicalInputOverlay::placement(const ScreenRect& usable, const std::vector<Avoided>& avoiding) {
    if (avoiding.empty() || usable.width <= 0 || usable.height <= 0)
        return {usable.midX() - width / 2, usable.midY() - height / 2, width, height};
    const ScreenRect area{usable.x + 12, usable.y + 12, usable.width - 24, usable.height - 24};
    const double minX = area.x, maxX = area.x + area.width, minY = area.y, maxY = area.y + area.height;
    const double midX = area.midX();
    // Top right, bottom right, top left, bottom left, top centre, bottom centre (y downwards).
    const std::pair<double, double> origins[] = {{maxX - width, minY},         {maxX - width, maxY - height},
                                                 {minX, minY},                 {minX, maxY - height},
                                                 {midX - width / 2, minY},     {midX - width / 2, maxY - height}};
    std::optional<ScreenRect> best;
    double bestCost = 0;
    for (const auto& origin : origins) {
        const ScreenRect candidate{origin.first, origin.second, width, height};
        double cost = 0;
        for (const Avoided& avoided : avoiding)
            cost += avoided.weight *
                    overlap({avoided.rect.x, avoided.rect.y, avoided.rect.width, avoided.rect.height}, candidate);
        if (!best || cost < bestCost) {
            best = candidate;
            bestCost = cost;
        }
    }
    return *best;
}

void PhysicalInputOverlay::redraw() {
    // Lay the row out: progress, Wait, Cancel, then the primary button, from the left.
    const double rowY = height - top - buttonHeight;
    double x = inset;
    if (view_.progress)
        x += 16 + buttonGap;
    const auto place = [&](bool shown, const std::string& title) {
        if (!shown)
            return ScreenRect{};
        const ScreenRect local{x, rowY, buttonWidth(title), buttonHeight};
        x += local.width + buttonGap;
        return ScreenRect{view_.frame.x + local.x, view_.frame.y + local.y, local.width, local.height};
    };
    view_.waitButton = place(view_.waitShown, "Wait");
    view_.cancelButton = place(view_.cancelShown, "Cancel");
    view_.primaryButton = place(view_.primaryShown, view_.primaryTitle);
    if (!view_.visible || !window_->visual)
        return;

    Window& w = *window_;
    cairo_surface_t* surface = cairo_xcb_surface_create(w.xcb, w.id, w.visual, int(width), int(height));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.96);
    cairo_paint(cr);
    const auto text = [&](const std::string& line, double y, double size, bool bold, double grey, int lines) {
        PangoLayout* layout = w.layout(cr);
        PangoFontDescription* font = pango_font_description_from_string(bold ? "Inter Bold" : "Inter");
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, int(detailWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_height(layout, -lines);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_text(layout, line.c_str(), int(line.size()));
        cairo_set_source_rgb(cr, grey, grey, grey);
        cairo_move_to(cr, inset, y);
        pango_cairo_show_layout(cr, layout);
        int pixelWidth = 0, pixelHeight = 0;
        pango_layout_get_pixel_size(layout, &pixelWidth, &pixelHeight);
        pango_font_description_free(font);
        g_object_unref(layout);
        return double(pixelHeight);
    };
    double y = top;
    y += text(view_.heading, y, 14, true, 0.1, 1) + 5;
    y += text(view_.detail, y, 12, false, 0.4, 3) + 5;
    if (view_.countdownShown)
        text(view_.countdown, y, 12, false, 0.4, 1);
    if (view_.progress) {
        cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
        cairo_set_line_width(cr, 2);
        cairo_arc(cr, inset + 8, rowY + buttonHeight / 2, 6, 0, 1.5 * M_PI);
        cairo_stroke(cr);
    }
    const auto button = [&](const ScreenRect& at, const std::string& title, bool enabled, bool primary) {
        if (at.width <= 0)
            return;
        const double bx = at.x - view_.frame.x, by = at.y - view_.frame.y;
        cairo_new_path(cr);
        cairo_arc(cr, bx + 6, by + 6, 6, M_PI, 1.5 * M_PI);
        cairo_arc(cr, bx + at.width - 6, by + 6, 6, 1.5 * M_PI, 2 * M_PI);
        cairo_arc(cr, bx + at.width - 6, by + at.height - 6, 6, 0, 0.5 * M_PI);
        cairo_arc(cr, bx + 6, by + at.height - 6, 6, 0.5 * M_PI, M_PI);
        cairo_close_path(cr);
        if (primary)
            cairo_set_source_rgb(cr, 0.16, 0.45, 0.92);
        else
            cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        PangoLayout* layout = w.layout(cr);
        PangoFontDescription* font = pango_font_description_from_string("Inter");
        pango_font_description_set_absolute_size(font, 12 * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, title.c_str(), int(title.size()));
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        const double shade = primary ? 1.0 : enabled ? 0.1 : 0.6;
        cairo_set_source_rgb(cr, shade, shade, shade);
        cairo_move_to(cr, bx + (at.width - tw) / 2, by + (at.height - th) / 2);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
    };
    button(view_.waitButton, "Wait", true, false);
    button(view_.cancelButton, "Cancel", view_.cancelEnabled, false);
    button(view_.primaryButton, view_.primaryTitle, true, true);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    xcb_flush(w.xcb);
}

void PhysicalInputOverlay::show() {
    ++closeGeneration_;
    Window& w = *window_;
    if (!view_.visible) {
        PlatformKit::ScreenRect usable{0, 0, double(w.screen->width_in_pixels), double(w.screen->height_in_pixels)};
        if (windows_)
            if (const auto displays = windows_->displays(); !displays.empty())
                usable = displays.front().usable.width > 0 ? displays.front().usable : displays.front().frame;
        view_.frame = placement(usable, avoiding);
        const std::uint32_t position[] = {std::uint32_t(std::lround(view_.frame.x)), std::uint32_t(std::lround(view_.frame.y))};
        xcb_configure_window(w.xcb, w.id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_map_window(w.xcb, w.id);
        view_.visible = true;
    }
    const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(w.xcb, w.id, XCB_CONFIG_WINDOW_STACK_MODE, above);
    xcb_flush(w.xcb);
    redraw();
}

void PhysicalInputOverlay::hide() {
    ++closeGeneration_;
    if (view_.visible) {
        xcb_unmap_window(window_->xcb, window_->id);
        xcb_flush(window_->xcb);
    }
    view_.visible = false;
}

void PhysicalInputOverlay::pressedAt(double x, double y) {
    const double gx = view_.frame.x + x, gy = view_.frame.y + y;
    if (view_.primaryShown && view_.primaryButton.contains(gx, gy))
        primaryPressed();
    else if (view_.cancelShown && view_.cancelEnabled && view_.cancelButton.contains(gx, gy))
        cancelPressed();
    else if (view_.waitShown && view_.waitButton.contains(gx, gy))
        waitPressed();
}

RecordingCore::Task<> PhysicalInputOverlay::request(std::string purpose, std::function<void()> onCancel) {
    if (isAwaitingApproval_)
        throw RecordingError::busy();
    decision_.reset();
    isAwaitingApproval_ = true;
    onCancel_ = std::move(onCancel);
    approvalPurpose_ = purpose;
    countdownDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    view_.heading = askingHeading;
    view_.detail = purpose +
                   " This panel hides while the recorder works; Control-Option-Shift-Escape stops it. Press Wait to pause.";
    view_.countdown = "Continuing automatically in 5 seconds";
    view_.countdownShown = true;
    view_.progress = false;
    view_.primaryTitle = "Continue";
    view_.primaryShown = true;
    view_.waitShown = true;
    view_.cancelShown = true;
    view_.cancelEnabled = true;
    show();
    try {
        while (!decision_) {
            co_await RecordingCore::checkCancellation();
            if (countdownDeadline_) {
                const double left =
                    std::chrono::duration<double>(*countdownDeadline_ - std::chrono::steady_clock::now()).count();
                const auto seconds = std::int64_t(std::ceil(left));
                if (seconds <= 0) {
                    decision_ = true;
                } else {
                    view_.countdown = "Continuing automatically in " + std::to_string(seconds) +
                                      (seconds == 1 ? " second" : " seconds");
                    redraw();
                }
            }
            if (!decision_)
                co_await RecordingCore::sleepFor(step);
        }
    } catch (const RecordingCore::TaskCancelled&) {
        finish(cancelledHeading, cancelledDetail, true);
        isAwaitingApproval_ = false;
        throw;
    }
    stopCountdown();
    if (*decision_) {
        isAwaitingApproval_ = false;
        view_.heading = "Recorder is using the pointer";
        view_.detail = "Cancel stops the current action.";
        view_.progress = true;
        view_.primaryShown = false;
        view_.cancelShown = bool(onCancel_);
        view_.cancelEnabled = true;
        hide();
        redraw();
        co_return;
    }
    if (isAwaitingApproval_)
        finish(cancelledHeading, cancelledDetail, true);
    isAwaitingApproval_ = false;
    throw RecordingError::interrupted("Physical pointer control cancelled before input.");
}

void PhysicalInputOverlay::stopCountdown() {
    countdownDeadline_.reset();
    view_.countdownShown = false;
    view_.waitShown = false;
}

void PhysicalInputOverlay::primaryPressed() {
    if (isAwaitingApproval_) {
        stopCountdown();
        decision_ = true;
        redraw();
        return;
    }
    close();
}

void PhysicalInputOverlay::cancelPressed() {
    if (isAwaitingApproval_) {
        stopCountdown();
        decision_ = false;
        redraw();
        return;
    }
    if (onCancel_) {
        view_.heading = "Cancelling\xE2\x80\xA6";
        view_.detail = "Waiting for the recorder to stop safely.";
        view_.cancelEnabled = false;
        redraw();
        onCancel_();
    }
}

void PhysicalInputOverlay::waitPressed() {
    if (!isAwaitingApproval_)
        return;
    stopCountdown();
    view_.detail = approvalPurpose_ + " Press Continue when ready.";
    redraw();
}

void PhysicalInputOverlay::working(const std::string& heading, const std::string& detail,
                                   std::function<void()> onCancel, bool shows) {
    isAwaitingApproval_ = false;
    stopCountdown();
    view_.heading = heading;
    view_.detail = detail;
    onCancel_ = std::move(onCancel);
    view_.progress = true;
    view_.primaryShown = false;
    view_.cancelShown = bool(onCancel_);
    view_.cancelEnabled = true;
    if (shows)
        show();
    else
        hide();
}

void PhysicalInputOverlay::finish(const std::string& heading, const std::string& detail, bool problem) {
    if (!problem && !isAwaitingApproval_ && !view_.visible) {
        close();
        return;
    }
    if (isAwaitingApproval_)
        decision_ = false;
    isAwaitingApproval_ = false;
    stopCountdown();
    onCancel_ = nullptr;
    view_.heading = heading;
    view_.detail = detail;
    view_.progress = false;
    view_.primaryTitle = "Dismiss";
    view_.primaryShown = true;
    view_.cancelShown = false;
    show();
    // Closes itself after a moment unless something else was shown or closed meanwhile.
    const std::uint64_t generation = closeGeneration_;
    auto timer = std::make_shared<RecordingCore::asio::steady_timer>(executor_, resultHold);
    std::weak_ptr<bool> alive = alive_;
    timer->async_wait([this, timer, generation, alive](const boost::system::error_code& error) {
        if (auto still = alive.lock(); !error && still && *still && generation == closeGeneration_)
            close();
    });
}

void PhysicalInputOverlay::close() {
    if (isAwaitingApproval_)
        decision_ = false;
    isAwaitingApproval_ = false;
    stopCountdown();
    onCancel_ = nullptr;
    hide();
}

} // namespace RecordingKit
