#include "PlatformKit/X11/MonitorModes.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cmath>

namespace PlatformKit {

namespace {

using Xcb::Reply;

struct RandR {
    explicit RandR(const std::string& displayName) {
        std::tie(xcb, screen) = Xcb::connect(displayName);
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(xcb, xcb_randr_query_version(xcb, 1, 5), nullptr));
        if (!version || (version->major_version == 1 && version->minor_version < 5)) {
            xcb_disconnect(xcb);
            throw X11Error("The X server has no RandR 1.5 for display modes.");
        }
        resources.reset(xcb_randr_get_screen_resources_reply(
            xcb, xcb_randr_get_screen_resources(xcb, screen->root), nullptr));
        if (!resources) {
            xcb_disconnect(xcb);
            throw X11Error("The X server did not list its display modes.");
        }
    }
    ~RandR() { xcb_disconnect(xcb); }
    RandR(const RandR&) = delete;
    RandR& operator=(const RandR&) = delete;

    // The first output of the monitor with this name atom.
    xcb_randr_output_t output(std::uint32_t displayID) const {
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(xcb, xcb_randr_get_monitors(xcb, screen->root, 1), nullptr));
        if (monitors)
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it))
                if (it.data->name == displayID && xcb_randr_monitor_info_outputs_length(it.data) > 0)
                    return xcb_randr_monitor_info_outputs(it.data)[0];
        throw X11Error("No monitor of the X server has the display id " + std::to_string(displayID) + ".");
    }

    Reply<xcb_randr_get_output_info_reply_t> outputInfo(xcb_randr_output_t output) const {
        Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
            xcb, xcb_randr_get_output_info(xcb, output, resources->config_timestamp), nullptr));
        if (!info)
            throw X11Error("The X server did not describe the monitor's output.");
        return info;
    }

    Reply<xcb_randr_get_crtc_info_reply_t> crtcInfo(xcb_randr_crtc_t crtc) const {
        Reply<xcb_randr_get_crtc_info_reply_t> info(
            xcb_randr_get_crtc_info_reply(xcb, xcb_randr_get_crtc_info(xcb, crtc, resources->config_timestamp), nullptr));
        if (!info)
            throw X11Error("The X server did not describe the monitor's CRTC.");
        return info;
    }

    std::optional<MonitorMode> mode(std::uint32_t id) const {
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_modes(resources.get());
        const int count = xcb_randr_get_screen_resources_modes_length(resources.get());
        for (int i = 0; i < count; ++i)
            if (modes[i].id == id) {
                const double total = double(modes[i].htotal) * double(modes[i].vtotal);
                return MonitorMode{modes[i].id, modes[i].width, modes[i].height,
                                   total > 0 ? double(modes[i].dot_clock) / total : 0};
            }
        return std::nullopt;
    }

    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    Reply<xcb_randr_get_screen_resources_reply_t> resources;
};

bool rotated(std::uint16_t rotation) {
    return rotation & (XCB_RANDR_ROTATION_ROTATE_90 | XCB_RANDR_ROTATION_ROTATE_270);
}

} // namespace

MonitorModeList monitorModes(std::uint32_t displayID, const std::string& displayName) {
    const RandR r(displayName);
    const auto info = r.outputInfo(r.output(displayID));
    MonitorModeList list;
    const xcb_randr_mode_t* modes = xcb_randr_get_output_info_modes(info.get());
    for (int i = 0; i < xcb_randr_get_output_info_modes_length(info.get()); ++i)
        if (const auto mode = r.mode(modes[i]))
            list.modes.push_back(*mode);
    if (info->crtc != XCB_NONE)
        list.current = r.mode(r.crtcInfo(info->crtc)->mode);
    return list;
}

void setMonitorMode(std::uint32_t displayID, std::uint32_t modeID, const std::string& displayName) {
    const RandR r(displayName);
    const xcb_randr_output_t output = r.output(displayID);
    const auto info = r.outputInfo(output);
    const xcb_randr_mode_t* offered = xcb_randr_get_output_info_modes(info.get());
    const int offeredCount = xcb_randr_get_output_info_modes_length(info.get());
    const auto mode = r.mode(modeID);
    if (!mode || std::find(offered, offered + offeredCount, modeID) == offered + offeredCount)
        throw X11Error("The monitor does not offer the display mode " + std::to_string(modeID) + ".");
    if (info->crtc == XCB_NONE)
        throw X11Error("The monitor is not shown.");
    const auto crtc = r.crtcInfo(info->crtc);

    // The room every CRTC needs once this one shows the mode.
    const bool turned = rotated(crtc->rotation);
    std::uint32_t width = std::uint32_t(crtc->x) + (turned ? mode->height : mode->width);
    std::uint32_t height = std::uint32_t(crtc->y) + (turned ? mode->width : mode->height);
    const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_crtcs(r.resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_crtcs_length(r.resources.get()); ++i) {
        if (crtcs[i] == info->crtc)
            continue;
        const auto other = r.crtcInfo(crtcs[i]);
        if (other->mode == XCB_NONE)
            continue;
        width = std::max(width, std::uint32_t(other->x) + other->width);
        height = std::max(height, std::uint32_t(other->y) + other->height);
    }
    const std::uint32_t oldWidth = r.screen->width_in_pixels;
    const std::uint32_t oldHeight = r.screen->height_in_pixels;
    // The physical size keeps the screen's dots per inch.
    const auto physical = [&](std::uint32_t pixels, std::uint32_t oldPixels, std::uint32_t oldMillimetres) {
        return std::uint32_t(std::max(1.0, std::round(double(pixels) * oldMillimetres / std::max(1u, oldPixels))));
    };
    const auto resize = [&](std::uint32_t w, std::uint32_t h) {
        Reply<xcb_generic_error_t> error(xcb_request_check(
            r.xcb, xcb_randr_set_screen_size_checked(r.xcb, r.screen->root, std::uint16_t(w), std::uint16_t(h),
                                                     physical(w, oldWidth, r.screen->width_in_millimeters),
                                                     physical(h, oldHeight, r.screen->height_in_millimeters))));
        if (error)
            throw X11Error("The X server refused the screen size " + std::to_string(w) + " × " + std::to_string(h) + ".");
    };
    if (width > oldWidth || height > oldHeight)
        resize(std::max(width, oldWidth), std::max(height, oldHeight));

    Reply<xcb_randr_set_crtc_config_reply_t> set(xcb_randr_set_crtc_config_reply(
        r.xcb,
        xcb_randr_set_crtc_config(r.xcb, info->crtc, XCB_CURRENT_TIME, r.resources->config_timestamp, crtc->x, crtc->y,
                                  modeID, crtc->rotation, xcb_randr_get_crtc_info_outputs_length(crtc.get()),
                                  xcb_randr_get_crtc_info_outputs(crtc.get())),
        nullptr));
    if (!set || set->status != XCB_RANDR_SET_CONFIG_SUCCESS)
        throw X11Error("The X server refused the display mode " + std::to_string(mode->width) + " × " +
                       std::to_string(mode->height) + ".");
    if (width < oldWidth || height < oldHeight)
        resize(width, height);
    Xcb::roundTrip(r.xcb);
}

} // namespace PlatformKit
