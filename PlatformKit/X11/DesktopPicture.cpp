#include "PlatformKit/X11/DesktopPicture.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace PlatformKit::DesktopPicture {

namespace {

using Xcb::Reply;

class Connection {
public:
    explicit Connection(const std::string& displayName) {
        std::tie(xcb, screen) = Xcb::connect(displayName);
        rootPixmap = atom("_XROOTPMAP_ID");
        setterPixmap = atom("ESETROOT_PMAP_ID");
    }
    ~Connection() { xcb_disconnect(xcb); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_atom_t atom(const char* name) const {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::uint16_t(std::strlen(name)), name), nullptr));
        if (!reply)
            throw X11Error("The X server did not answer for the desktop picture.");
        return reply->atom;
    }

    // The pixmap a root property names; none when it is unset or not one pixmap.
    std::optional<xcb_pixmap_t> pixmapOf(xcb_atom_t property) const {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, screen->root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
        if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
            return std::nullopt;
        xcb_pixmap_t pixmap = 0;
        std::memcpy(&pixmap, xcb_get_property_value(reply.get()), 4);
        if (pixmap == XCB_NONE)
            return std::nullopt;
        return pixmap;
    }

    // Frees the pixmap of an earlier setter: it was kept by the server after its
    // connection closed, which the setter says by naming it in both properties.
    void freeEarlierPicture() const {
        const auto root = pixmapOf(rootPixmap);
        const auto setter = pixmapOf(setterPixmap);
        if (root && setter && *root == *setter)
            xcb_kill_client(xcb, *setter);
    }

    std::uint8_t bitsPerPixel(std::uint8_t depth) const {
        for (auto it = xcb_setup_pixmap_formats_iterator(xcb_get_setup(xcb)); it.rem; xcb_format_next(&it))
            if (it.data->depth == depth)
                return it.data->bits_per_pixel;
        return 0;
    }

    // Rows per image request: within the server's request size.
    int rowsPerRequest(int width) const {
        const std::uint64_t bytes = std::uint64_t(xcb_get_maximum_request_length(xcb)) * 4;
        const std::uint64_t row = std::uint64_t(std::max(width, 1)) * 4;
        return int(std::max<std::uint64_t>(1, (bytes - 64) / row));
    }

    void check(xcb_void_cookie_t cookie, const char* step) const {
        Reply<xcb_generic_error_t> error(xcb_request_check(xcb, cookie));
        if (error)
            throw X11Error(std::string("The X server refused to ") + step + " (error " +
                           std::to_string(error->error_code) + ").");
    }

    xcb_connection_t* xcb = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t rootPixmap = XCB_ATOM_NONE;
    xcb_atom_t setterPixmap = XCB_ATOM_NONE;
};

} // namespace

std::optional<PixelPicture> current(const std::string& displayName) {
    const Connection c(displayName);
    const auto pixmap = c.pixmapOf(c.rootPixmap);
    if (!pixmap)
        return std::nullopt;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.xcb, xcb_get_geometry(c.xcb, *pixmap), nullptr));
    if (!geometry || geometry->width == 0 || geometry->height == 0 || c.bitsPerPixel(geometry->depth) != 32)
        return std::nullopt;
    PixelPicture picture(geometry->width, geometry->height);
    const int rows = c.rowsPerRequest(picture.width);
    for (int y = 0; y < picture.height; y += rows) {
        const int count = std::min(rows, picture.height - y);
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c.xcb,
            xcb_get_image(c.xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, *pixmap, 0, std::int16_t(y), std::uint16_t(picture.width),
                          std::uint16_t(count), ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < count * picture.width * 4)
            return std::nullopt;
        const std::uint8_t* data = xcb_get_image_data(image.get());
        for (int row = 0; row < count; ++row) {
            std::uint8_t* out = picture.row(y + row);
            std::memcpy(out, data + std::size_t(row) * std::size_t(picture.width) * 4, std::size_t(picture.width) * 4);
            // The server's fourth byte is padding: the picture is opaque.
            for (int x = 0; x < picture.width; ++x)
                out[x * 4 + 3] = 0xFF;
        }
    }
    return picture;
}

void set(const PixelPicture& picture, const std::string& displayName) {
    if (picture.empty() || picture.width > 32767 || picture.height > 32767)
        throw X11Error("A desktop picture needs a size of 1 to 32767 pixels a side.");
    const Connection c(displayName);
    const std::uint8_t depth = c.screen->root_depth;
    if (c.bitsPerPixel(depth) != 32)
        throw X11Error("The X screen does not keep 32 bits per pixel.");
    const xcb_pixmap_t pixmap = xcb_generate_id(c.xcb);
    c.check(xcb_create_pixmap_checked(c.xcb, depth, pixmap, c.screen->root, std::uint16_t(picture.width),
                                      std::uint16_t(picture.height)),
            "make the desktop picture");
    const xcb_gcontext_t gc = xcb_generate_id(c.xcb);
    xcb_create_gc(c.xcb, gc, pixmap, 0, nullptr);
    const int rows = c.rowsPerRequest(picture.width);
    std::vector<std::uint8_t> strip;
    for (int y = 0; y < picture.height; y += rows) {
        const int count = std::min(rows, picture.height - y);
        strip.resize(std::size_t(count) * std::size_t(picture.width) * 4);
        for (int row = 0; row < count; ++row)
            std::memcpy(strip.data() + std::size_t(row) * std::size_t(picture.width) * 4, picture.row(y + row),
                        std::size_t(picture.width) * 4);
        xcb_put_image(c.xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(picture.width), std::uint16_t(count), 0,
                      std::int16_t(y), 0, depth, std::uint32_t(strip.size()), strip.data());
    }
    xcb_free_gc(c.xcb, gc);
    c.freeEarlierPicture();
    const std::uint32_t background[] = {pixmap};
    c.check(xcb_change_window_attributes_checked(c.xcb, c.screen->root, XCB_CW_BACK_PIXMAP, background),
            "show the desktop picture");
    xcb_clear_area(c.xcb, 0, c.screen->root, 0, 0, 0, 0);
    for (const xcb_atom_t property : {c.rootPixmap, c.setterPixmap})
        xcb_change_property(c.xcb, XCB_PROP_MODE_REPLACE, c.screen->root, property, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    // The pixmap stays when this connection closes; the next setter frees it.
    c.check(xcb_set_close_down_mode_checked(c.xcb, XCB_CLOSE_DOWN_RETAIN_PERMANENT), "keep the desktop picture");
}

void clear(const std::string& displayName) {
    const Connection c(displayName);
    c.freeEarlierPicture();
    const std::uint32_t background[] = {c.screen->black_pixel};
    c.check(xcb_change_window_attributes_checked(c.xcb, c.screen->root, XCB_CW_BACK_PIXEL, background),
            "clear the desktop picture");
    xcb_clear_area(c.xcb, 0, c.screen->root, 0, 0, 0, 0);
    xcb_delete_property(c.xcb, c.screen->root, c.rootPixmap);
    xcb_delete_property(c.xcb, c.screen->root, c.setterPixmap);
    Xcb::roundTrip(c.xcb);
}

} // namespace PlatformKit::DesktopPicture
