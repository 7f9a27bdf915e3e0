#pragma once
// What the take tests share: the GTK test app's window on a recording desktop, a frame
// writer fed by the real window capture, and typing through XTEST.
#include "PlatformKit/X11/SyntheticInput.h"
#include "PlatformKit/X11/WindowCapture.h"
#include "PlatformKit/X11/X11WindowSystem.h"
#include "Recorder/RecordingKit/RecordingFrameWriter.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace FrameWriterTests {

// The client window of a process, once it is shown.
inline PlatformKit::SystemWindow windowOf(std::int32_t pid) {
    PlatformKit::X11WindowSystem windows;
    for (int attempt = 0; attempt < 200; ++attempt) {
        for (const auto& window : windows.windows())
            if (window.processID == pid && !window.overrideRedirect && window.viewable)
                return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    throw std::runtime_error("the window of process " + std::to_string(pid) + " did not appear");
}

// Converts the capture's frames into the writer's deliveries.
inline std::unique_ptr<PlatformKit::WindowCapture> film(RecordingKit::RecordingFrameWriter& writer,
                                                        RecordingKit::CaptureStreamID stream, std::uint32_t window,
                                                        int fps = 30) {
    using Status = PlatformKit::CapturedFrame::Status;
    return std::make_unique<PlatformKit::WindowCapture>(window, fps, [&writer, stream](PlatformKit::CapturedFrame frame) {
        if (frame.status == Status::failed) {
            writer.streamStopped(stream, frame.error);
            return;
        }
        RecordingKit::CaptureDelivery delivery;
        delivery.status = frame.status == Status::complete ? RecordingCore::CaptureFrameStatus::complete
                          : frame.status == Status::idle   ? RecordingCore::CaptureFrameStatus::idle
                          : frame.status == Status::blank  ? RecordingCore::CaptureFrameStatus::blank
                                                           : RecordingCore::CaptureFrameStatus::stopped;
        delivery.presentationTime = frame.presentationTime;
        if (frame.status == Status::complete)
            delivery.picture = std::make_shared<const PlatformKit::PixelPicture>(std::move(frame.picture));
        if (frame.dirtyRects) {
            std::vector<RecordingCore::CoordinateRect> rects;
            for (const auto& rect : *frame.dirtyRects)
                rects.push_back({rect.x, rect.y, rect.width, rect.height});
            delivery.dirtyRects = rects;
        }
        writer.deliver(stream, std::move(delivery));
    });
}

// Types lower-case letters and spaces with XTEST key presses.
inline void typeText(const std::string& text) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(c);
    auto* mapping = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    auto keycodeOf = [&](xcb_keysym_t symbol) -> std::uint8_t {
        for (int code = setup->min_keycode; code <= setup->max_keycode; ++code)
            if (symbols[(code - setup->min_keycode) * mapping->keysyms_per_keycode] == symbol)
                return static_cast<std::uint8_t>(code);
        throw std::runtime_error("no key types the character");
    };
    PlatformKit::X11SyntheticInput input;
    for (char character : text) {
        const std::uint8_t code = keycodeOf(character == ' ' ? 0x20 : static_cast<xcb_keysym_t>(character));
        input.key(code, true);
        input.key(code, false);
        input.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::free(mapping);
    xcb_disconnect(c);
}

// An override-redirect window over part of the screen, in one colour: it covers without
// taking the keyboard.
class Cover {
public:
    Cover(int x, int y, int width, int height, std::uint32_t colour) {
        c_ = xcb_connect(nullptr, nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {colour, 1};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    }
    ~Cover() { xcb_disconnect(c_); }

private:
    xcb_connection_t* c_;
    xcb_window_t window_;
};

} // namespace FrameWriterTests
