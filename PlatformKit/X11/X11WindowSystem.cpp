#include "PlatformKit/X11/X11WindowSystem.h"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace PlatformKit {

namespace {

// Replies are owned by a unique_ptr that frees them with free().
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The longest property the layer reads (titles, class names, type and state lists), in
// 32-bit units: a hostile client cannot make the recorder hold more.
constexpr std::uint32_t propertyLimit = 16384;

const char* const gtkApplicationIDName = "_GTK_APPLICATION_ID";

} // namespace

struct X11WindowSystem::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    bool ewmhReady = false;
    int screenNumber = 0;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t gtkApplicationID = XCB_ATOM_NONE;
    xcb_atom_t windowOpacity = XCB_ATOM_NONE;
    xcb_atom_t changeState = XCB_ATOM_NONE;
    bool hasRes = false;
    bool hasRandR = false;
    bool hasTest = false;
    std::mutex atomNamesLock;
    std::unordered_map<xcb_atom_t, std::string> atomNames;

    ~Connection() {
        if (ewmhReady)
            xcb_ewmh_connection_wipe(&ewmh);
        if (xcb)
            xcb_disconnect(xcb);
    }

    xcb_window_t root() const { return screen->root; }

    // Each display's frame period from the mode of the CRTC that shows its top-left corner:
    // the mode's total size over its dot clock.
    void readRefreshPeriods(std::vector<SystemDisplay>& displays) {
        Reply<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
            xcb, xcb_randr_get_screen_resources_current(xcb, root()), nullptr));
        if (!resources)
            return;
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
        const int modeCount = xcb_randr_get_screen_resources_current_modes_length(resources.get());
        const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
        const int crtcCount = xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
        for (int i = 0; i < crtcCount; ++i) {
            Reply<xcb_randr_get_crtc_info_reply_t> crtc(xcb_randr_get_crtc_info_reply(
                xcb, xcb_randr_get_crtc_info(xcb, crtcs[i], resources->config_timestamp), nullptr));
            if (!crtc || crtc->mode == XCB_NONE)
                continue;
            std::optional<std::int64_t> period;
            for (int m = 0; m < modeCount; ++m)
                if (modes[m].id == crtc->mode && modes[m].dot_clock > 0 && modes[m].htotal > 0 && modes[m].vtotal > 0)
                    period = std::int64_t(std::llround(double(modes[m].htotal) * double(modes[m].vtotal) * 1e9 /
                                                       double(modes[m].dot_clock)));
            const ScreenRect area{double(crtc->x), double(crtc->y), double(crtc->width), double(crtc->height)};
            for (SystemDisplay& display : displays)
                if (!display.refreshPeriodNanoseconds && area.contains(display.frame.x, display.frame.y))
                    display.refreshPeriodNanoseconds = period;
        }
    }

    // Names of atoms, asked for all at once and cached for the connection's life.
    std::vector<std::string> names(const std::vector<xcb_atom_t>& atoms) {
        std::vector<std::string> result(atoms.size());
        std::vector<std::pair<std::size_t, xcb_get_atom_name_cookie_t>> asked;
        {
            std::lock_guard lock(atomNamesLock);
            for (std::size_t i = 0; i < atoms.size(); ++i) {
                auto found = atomNames.find(atoms[i]);
                if (found != atomNames.end())
                    result[i] = found->second;
                else
                    asked.emplace_back(i, xcb_get_atom_name(xcb, atoms[i]));
            }
        }
        for (auto& [index, cookie] : asked) {
            Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(xcb, cookie, nullptr));
            if (!reply)
                continue;
            std::string name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
            std::lock_guard lock(atomNamesLock);
            atomNames.emplace(atoms[index], name);
            result[index] = std::move(name);
        }
        return result;
    }

    xcb_atom_t intern(const char* name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, std::strlen(name), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Makes sure the server has received every request sent so far.
    void sync() {
        Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
    }

    void checkConnection() const {
        if (xcb_connection_has_error(xcb))
            throw X11Error("The connection to the X server was lost.");
    }
};

namespace {

std::string propertyText(xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 8)
        return std::string();
    const auto length = xcb_get_property_value_length(reply);
    return std::string(static_cast<const char*>(xcb_get_property_value(reply)), static_cast<std::size_t>(length));
}

std::vector<xcb_atom_t> propertyAtoms(xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM)
        return {};
    const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    return std::vector<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
}

std::optional<std::uint32_t> propertyCardinal(xcb_get_property_reply_t* reply, xcb_atom_t type) {
    if (!reply || reply->format != 32 || reply->type != type || xcb_get_property_value_length(reply) < 4)
        return std::nullopt;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
}

} // namespace

X11WindowSystem::X11WindowSystem(const std::string& displayName) : connection_(std::make_unique<Connection>()) {
    auto& c = *connection_;
    c.xcb = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &c.screenNumber);
    if (!c.xcb || xcb_connection_has_error(c.xcb)) {
        const std::string shown = displayName.empty() ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                                                      : displayName;
        throw X11Error("Cannot connect to the X display \"" + shown + "\".");
    }
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(c.xcb));
    for (int i = 0; i < c.screenNumber && iterator.rem; ++i)
        xcb_screen_next(&iterator);
    if (!iterator.rem)
        throw X11Error("The X display has no screen " + std::to_string(c.screenNumber) + ".");
    c.screen = iterator.data;

    auto* cookies = xcb_ewmh_init_atoms(c.xcb, &c.ewmh);
    if (!xcb_ewmh_init_atoms_replies(&c.ewmh, cookies, nullptr))
        throw X11Error("The X server did not answer for the window manager's atoms.");
    c.ewmhReady = true;
    c.gtkApplicationID = c.intern(gtkApplicationIDName);
    c.windowOpacity = c.windowOpacity;
    c.changeState = c.intern("WM_CHANGE_STATE");

    const auto* res = xcb_get_extension_data(c.xcb, &xcb_res_id);
    c.hasRes = res && res->present;
    const auto* test = xcb_get_extension_data(c.xcb, &xcb_test_id);
    c.hasTest = test && test->present;
    const auto* randr = xcb_get_extension_data(c.xcb, &xcb_randr_id);
    if (randr && randr->present) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c.xcb, xcb_randr_query_version(c.xcb, 1, 5), nullptr));
        c.hasRandR = version && (version->major_version > 1 || version->minor_version >= 5);
    }
}

X11WindowSystem::~X11WindowSystem() = default;

ScreenSize X11WindowSystem::screenSize() const {
    return {double(connection_->screen->width_in_pixels), double(connection_->screen->height_in_pixels)};
}

std::vector<SystemWindow> X11WindowSystem::windows() {
    auto& c = *connection_;
    c.checkConnection();
    const xcb_window_t root = c.root();

    // Managed clients, bottom to top.
    std::vector<xcb_window_t> stacking;
    {
        xcb_ewmh_get_windows_reply_t list;
        if (xcb_ewmh_get_client_list_stacking_reply(&c.ewmh, xcb_ewmh_get_client_list_stacking(&c.ewmh, c.screenNumber),
                                                    &list, nullptr)) {
            stacking.assign(list.windows, list.windows + list.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
    }
    // The root's children, bottom to top: frames of managed clients and override-redirect windows.
    std::vector<xcb_window_t> children;
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, root), nullptr));
        if (tree) {
            const auto* list = xcb_query_tree_children(tree.get());
            children.assign(list, list + xcb_query_tree_children_length(tree.get()));
        }
    }

    // The top-level frame of each managed client: walk up the parents (a few levels at most).
    std::unordered_map<xcb_window_t, xcb_window_t> frameOf;
    {
        std::vector<xcb_window_t> pending = stacking;
        std::unordered_map<xcb_window_t, xcb_window_t> current; // client -> window being looked at
        for (auto client : stacking)
            current[client] = client;
        for (int depth = 0; depth < 16 && !pending.empty(); ++depth) {
            std::vector<std::pair<xcb_window_t, xcb_query_tree_cookie_t>> cookies;
            for (auto client : pending)
                cookies.emplace_back(client, xcb_query_tree(c.xcb, current[client]));
            std::vector<xcb_window_t> next;
            for (auto& [client, cookie] : cookies) {
                Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.xcb, cookie, nullptr));
                if (!tree)
                    continue;
                if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
                    frameOf[client] = current[client];
                else {
                    current[client] = tree->parent;
                    next.push_back(client);
                }
            }
            pending = std::move(next);
        }
    }
    std::unordered_map<xcb_window_t, std::vector<xcb_window_t>> clientsOfFrame;
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (auto found = frameOf.find(*it); found != frameOf.end())
            clientsOfFrame[found->second].push_back(*it);

    // Attributes of the root's children, to find mapped override-redirect windows.
    std::vector<xcb_get_window_attributes_cookie_t> childAttributes;
    childAttributes.reserve(children.size());
    for (auto child : children)
        childAttributes.push_back(xcb_get_window_attributes(c.xcb, child));
    std::unordered_set<xcb_window_t> overrideRedirect;
    for (std::size_t i = 0; i < children.size(); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c.xcb, childAttributes[i], nullptr));
        if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
            !clientsOfFrame.count(children[i]))
            overrideRedirect.insert(children[i]);
    }

    // Front first: walk the root's children from the top.
    std::vector<xcb_window_t> order;
    std::unordered_set<xcb_window_t> placed;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (overrideRedirect.count(*it)) {
            order.push_back(*it);
            continue;
        }
        if (auto found = clientsOfFrame.find(*it); found != clientsOfFrame.end())
            for (auto client : found->second)
                if (placed.insert(client).second)
                    order.push_back(client);
    }
    // Clients whose frame could not be found keep their place in the stacking list, below.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (placed.insert(*it).second)
            order.push_back(*it);

    // Everything about each window, asked for at once.
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t pid, netName, name, windowClass, appID, types, states, transient, hints, opacity,
            frameExtents;
        xcb_res_query_client_ids_cookie_t owner;
        bool askedOwner = false;
    };
    std::vector<Cookies> cookies(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto window = order[i];
        auto& k = cookies[i];
        k.attributes = xcb_get_window_attributes(c.xcb, window);
        k.geometry = xcb_get_geometry(c.xcb, window);
        k.position = xcb_translate_coordinates(c.xcb, window, root, 0, 0);
        k.pid = xcb_get_property(c.xcb, 0, window, c.ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1);
        k.netName = xcb_get_property(c.xcb, 0, window, c.ewmh._NET_WM_NAME, c.ewmh.UTF8_STRING, 0, propertyLimit);
        k.name = xcb_get_property(c.xcb, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, propertyLimit);
        k.windowClass = xcb_get_property(c.xcb, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, propertyLimit);
        k.appID = xcb_get_property(c.xcb, 0, window, c.gtkApplicationID, c.ewmh.UTF8_STRING, 0, propertyLimit);
        k.types = xcb_get_property(c.xcb, 0, window, c.ewmh._NET_WM_WINDOW_TYPE, XCB_ATOM_ATOM, 0, propertyLimit);
        k.states = xcb_get_property(c.xcb, 0, window, c.ewmh._NET_WM_STATE, XCB_ATOM_ATOM, 0, propertyLimit);
        k.transient = xcb_get_property(c.xcb, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        k.hints = xcb_get_property(c.xcb, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18);
        k.opacity = xcb_get_property(c.xcb, 0, window, c.windowOpacity, XCB_ATOM_CARDINAL, 0, 1);
        k.frameExtents = xcb_get_property(c.xcb, 0, window, c.ewmh._NET_FRAME_EXTENTS, XCB_ATOM_CARDINAL, 0, 4);
        if (c.hasRes) {
            xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            k.owner = xcb_res_query_client_ids(c.xcb, 1, &spec);
            k.askedOwner = true;
        }
    }

    std::vector<SystemWindow> result;
    result.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto& k = cookies[i];
        SystemWindow window;
        window.number = order[i];
        window.overrideRedirect = overrideRedirect.count(order[i]) > 0;

        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c.xcb, k.attributes, nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.xcb, k.geometry, nullptr));
        Reply<xcb_translate_coordinates_reply_t> position(xcb_translate_coordinates_reply(c.xcb, k.position, nullptr));
        Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(c.xcb, k.pid, nullptr));
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c.xcb, k.netName, nullptr));
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c.xcb, k.name, nullptr));
        Reply<xcb_get_property_reply_t> windowClass(xcb_get_property_reply(c.xcb, k.windowClass, nullptr));
        Reply<xcb_get_property_reply_t> appID(xcb_get_property_reply(c.xcb, k.appID, nullptr));
        Reply<xcb_get_property_reply_t> types(xcb_get_property_reply(c.xcb, k.types, nullptr));
        Reply<xcb_get_property_reply_t> states(xcb_get_property_reply(c.xcb, k.states, nullptr));
        Reply<xcb_get_property_reply_t> transient(xcb_get_property_reply(c.xcb, k.transient, nullptr));
        Reply<xcb_get_property_reply_t> hints(xcb_get_property_reply(c.xcb, k.hints, nullptr));
        Reply<xcb_get_property_reply_t> opacity(xcb_get_property_reply(c.xcb, k.opacity, nullptr));
        Reply<xcb_get_property_reply_t> frameExtents(xcb_get_property_reply(c.xcb, k.frameExtents, nullptr));
        Reply<xcb_res_query_client_ids_reply_t> owner(
            k.askedOwner ? xcb_res_query_client_ids_reply(c.xcb, k.owner, nullptr) : nullptr);

        // A window destroyed while the list was read is left out.
        if (!attributes || !geometry)
            continue;
        window.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.frame = {position ? double(position->dst_x) : double(geometry->x),
                        position ? double(position->dst_y) : double(geometry->y), double(geometry->width),
                        double(geometry->height)};

        if (auto value = propertyCardinal(pid.get(), XCB_ATOM_CARDINAL); value && *value > 0 && *value <= INT32_MAX)
            window.processID = std::int32_t(*value);
        else if (owner) {
            for (auto ids = xcb_res_query_client_ids_ids_iterator(owner.get()); ids.rem; xcb_res_client_id_value_next(&ids)) {
                if (!(ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) ||
                    xcb_res_client_id_value_value_length(ids.data) < 1)
                    continue;
                const auto value = *xcb_res_client_id_value_value(ids.data);
                if (value > 0 && value <= INT32_MAX)
                    window.processID = std::int32_t(value);
                break;
            }
        }

        window.title = propertyText(netName.get());
        if (window.title.empty())
            window.title = propertyText(name.get());
        // WM_CLASS: instance NUL class NUL.
        const auto classText = propertyText(windowClass.get());
        if (const auto nul = classText.find('\0'); nul != std::string::npos) {
            window.instanceName = classText.substr(0, nul);
            auto rest = classText.substr(nul + 1);
            window.className = rest.substr(0, rest.find('\0'));
        } else
            window.instanceName = classText;
        window.applicationID = propertyText(appID.get());
        window.types = c.names(propertyAtoms(types.get()));
        window.states = c.names(propertyAtoms(states.get()));
        if (auto value = propertyCardinal(transient.get(), XCB_ATOM_WINDOW); value && *value != XCB_WINDOW_NONE)
            window.transientFor = *value;
        if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 9 * 4) {
            const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(hints.get()));
            const std::uint32_t flags = values[0];
            const auto* fields = reinterpret_cast<const std::int32_t*>(values);
            if (flags & XCB_ICCCM_SIZE_HINT_P_MIN_SIZE)
                window.minimumSize = ScreenSize{double(fields[5]), double(fields[6])};
            if (flags & XCB_ICCCM_SIZE_HINT_P_MAX_SIZE)
                window.maximumSize = ScreenSize{double(fields[7]), double(fields[8])};
        }
        window.opacity = propertyCardinal(opacity.get(), XCB_ATOM_CARDINAL);
        // _NET_FRAME_EXTENTS: left, right, top and bottom borders the window manager adds.
        window.outerFrame = window.frame;
        if (frameExtents && frameExtents->format == 32 && frameExtents->type == XCB_ATOM_CARDINAL &&
            xcb_get_property_value_length(frameExtents.get()) >= 16) {
            const auto* e = static_cast<const std::uint32_t*>(xcb_get_property_value(frameExtents.get()));
            if (e[0] <= 4096 && e[1] <= 4096 && e[2] <= 4096 && e[3] <= 4096)
                window.outerFrame = {window.frame.x - e[0], window.frame.y - e[2], window.frame.width + e[0] + e[1],
                                     window.frame.height + e[2] + e[3]};
        }
        result.push_back(std::move(window));
    }
    return result;
}

namespace {

// The key and button mask of the core pointer.
std::optional<std::uint16_t> pointerMask(xcb_connection_t* xcb, xcb_window_t root) {
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, root), nullptr));
    if (!pointer)
        return std::nullopt;
    return pointer->mask;
}

} // namespace

std::optional<std::uint32_t> X11WindowSystem::heldModifiers() {
    auto& c = *connection_;
    c.checkConnection();
    const auto mask = pointerMask(c.xcb, c.root());
    if (!mask)
        return std::nullopt;
    std::uint32_t held = 0;
    if (*mask & XCB_MOD_MASK_SHIFT)
        held |= 1;
    if (*mask & XCB_MOD_MASK_CONTROL)
        held |= 2;
    if (*mask & XCB_MOD_MASK_1)
        held |= 4;
    if (*mask & XCB_MOD_MASK_4)
        held |= 8;
    return held;
}

std::optional<std::uint32_t> X11WindowSystem::pressedButtons() {
    auto& c = *connection_;
    c.checkConnection();
    const auto mask = pointerMask(c.xcb, c.root());
    if (!mask)
        return std::nullopt;
    const auto pointer = std::optional<std::uint16_t>(*mask);
    std::uint32_t buttons = 0;
    if (*pointer & XCB_BUTTON_MASK_1)
        buttons |= 1;
    if (*pointer & XCB_BUTTON_MASK_3)
        buttons |= 2;
    if (*pointer & XCB_BUTTON_MASK_2)
        buttons |= 4;
    return buttons;
}

std::vector<SystemDisplay> X11WindowSystem::displays() {
    auto& c = *connection_;
    c.checkConnection();
    std::vector<SystemDisplay> displays;
    if (c.hasRandR) {
        Reply<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(c.xcb, xcb_randr_get_monitors(c.xcb, c.root(), 1), nullptr));
        if (monitors) {
            std::vector<xcb_atom_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                SystemDisplay display;
                display.id = it.data->name;
                display.primary = it.data->primary;
                display.frame = {double(it.data->x), double(it.data->y), double(it.data->width), double(it.data->height)};
                display.pixelWidth = it.data->width;
                display.pixelHeight = it.data->height;
                names.push_back(it.data->name);
                displays.push_back(display);
            }
            const auto text = c.names(names);
            for (std::size_t i = 0; i < displays.size(); ++i)
                displays[i].name = text[i];
            c.readRefreshPeriods(displays);
        }
    }
    if (displays.empty()) {
        SystemDisplay display;
        display.id = c.root();
        display.name = "screen";
        display.primary = true;
        display.frame = {0, 0, double(c.screen->width_in_pixels), double(c.screen->height_in_pixels)};
        display.pixelWidth = c.screen->width_in_pixels;
        display.pixelHeight = c.screen->height_in_pixels;
        displays.push_back(display);
    }
    std::stable_partition(displays.begin(), displays.end(), [](const SystemDisplay& d) { return d.primary; });

    // The work area of the current desktop, cut to each monitor.
    std::optional<ScreenRect> workArea;
    {
        std::uint32_t desktop = 0;
        xcb_ewmh_get_current_desktop_reply(&c.ewmh, xcb_ewmh_get_current_desktop(&c.ewmh, c.screenNumber), &desktop,
                                           nullptr);
        xcb_ewmh_get_workarea_reply_t areas;
        if (xcb_ewmh_get_workarea_reply(&c.ewmh, xcb_ewmh_get_workarea(&c.ewmh, c.screenNumber), &areas, nullptr)) {
            if (desktop < areas.workarea_len) {
                const auto& a = areas.workarea[desktop];
                workArea = ScreenRect{double(a.x), double(a.y), double(a.width), double(a.height)};
            }
            xcb_ewmh_get_workarea_reply_wipe(&areas);
        }
    }
    for (auto& display : displays) {
        display.usable = display.frame;
        if (!workArea)
            continue;
        const double left = std::max(display.frame.x, workArea->x);
        const double top = std::max(display.frame.y, workArea->y);
        const double right = std::min(display.frame.x + display.frame.width, workArea->x + workArea->width);
        const double bottom = std::min(display.frame.y + display.frame.height, workArea->y + workArea->height);
        if (right > left && bottom > top)
            display.usable = {left, top, right - left, bottom - top};
    }
    return displays;
}

std::optional<std::uint32_t> X11WindowSystem::activeWindow() {
    auto& c = *connection_;
    c.checkConnection();
    xcb_window_t window = XCB_WINDOW_NONE;
    if (!xcb_ewmh_get_active_window_reply(&c.ewmh, xcb_ewmh_get_active_window(&c.ewmh, c.screenNumber), &window,
                                          nullptr) ||
        window == XCB_WINDOW_NONE)
        return std::nullopt;
    return window;
}

std::optional<std::uint32_t> X11WindowSystem::focusedWindow() {
    auto& c = *connection_;
    c.checkConnection();
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c.xcb, xcb_get_input_focus(c.xcb), nullptr));
    if (!focus || focus->focus == XCB_WINDOW_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        focus->focus == c.root())
        return std::nullopt;
    std::unordered_set<xcb_window_t> clients;
    xcb_ewmh_get_windows_reply_t list;
    if (xcb_ewmh_get_client_list_reply(&c.ewmh, xcb_ewmh_get_client_list(&c.ewmh, c.screenNumber), &list, nullptr)) {
        clients.insert(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
    // The focus may sit on a child of the client (toolkits focus an inner window), or on
    // the frame around it: walk up to the client, else down into the frame's client.
    xcb_window_t window = focus->focus;
    for (int depth = 0; depth < 32 && window != XCB_WINDOW_NONE && window != c.root(); ++depth) {
        if (clients.count(window))
            return window;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, window), nullptr));
        if (!tree)
            break;
        window = tree->parent;
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, focus->focus), nullptr));
    if (tree) {
        const auto* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (clients.count(children[i]))
                return children[i];
    }
    return focus->focus;
}

void X11WindowSystem::activate(std::uint32_t window) {
    auto& c = *connection_;
    c.checkConnection();
    xcb_ewmh_request_change_active_window(&c.ewmh, c.screenNumber, window, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                          XCB_CURRENT_TIME, XCB_WINDOW_NONE);
    c.sync();
}

void X11WindowSystem::iconify(std::uint32_t window) {
    auto& c = *connection_;
    c.checkConnection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = c.changeState;
    event.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(c.xcb, 0, c.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    c.sync();
}

std::optional<std::uint32_t> X11WindowSystem::clientOfProcess(std::int32_t processID) {
    auto& c = *connection_;
    c.checkConnection();
    if (!c.hasRes)
        throw X11Error("The X server has no X-Resource extension.");
    const xcb_res_client_id_spec_t spec{0, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> ids(
        xcb_res_query_client_ids_reply(c.xcb, xcb_res_query_client_ids(c.xcb, 1, &spec), nullptr));
    if (!ids)
        throw X11Error("The X server did not list its clients.");
    for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem; xcb_res_client_id_value_next(&it))
        if (xcb_res_client_id_value_value_length(it.data) >= 1 &&
            std::int64_t(*xcb_res_client_id_value_value(it.data)) == std::int64_t(processID) && it.data->spec.client != 0)
            return it.data->spec.client;
    return std::nullopt;
}

std::optional<std::int32_t> X11WindowSystem::stackingFrontProcess() {
    auto& c = *connection_;
    c.checkConnection();
    const auto children = [&](xcb_window_t window) {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c.xcb, xcb_query_tree(c.xcb, window), nullptr));
        if (!tree)
            return std::optional<std::vector<xcb_window_t>>();
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        return std::optional<std::vector<xcb_window_t>>(std::in_place, list, list + xcb_query_tree_children_length(tree.get()));
    };
    const auto top = children(c.root());
    if (!top)
        throw X11Error("The X server did not give its window tree.");
    const xcb_atom_t wmState = c.intern("WM_STATE");
    const auto hasState = [&](xcb_window_t window) {
        Reply<xcb_get_property_reply_t> state(
            xcb_get_property_reply(c.xcb, xcb_get_property(c.xcb, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return state && state->type != XCB_NONE;
    };
    // Window managers and toolkits keep small mapped windows outside the screen (openbox's
    // 1x1 window, GTK's unused menus): only a window that shows on the screen is in front.
    const int screenWidth = c.screen->width_in_pixels;
    const int screenHeight = c.screen->height_in_pixels;
    std::optional<xcb_window_t> front;
    for (auto it = top->rbegin(); it != top->rend() && !front; ++it) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c.xcb, xcb_get_window_attributes(c.xcb, *it), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c.xcb, xcb_get_geometry(c.xcb, *it), nullptr));
        if (geometry && geometry->x < screenWidth && geometry->y < screenHeight &&
            geometry->x + int(geometry->width) > 0 && geometry->y + int(geometry->height) > 0 &&
            (geometry->width > 1 || geometry->height > 1))
            front = *it;
    }
    if (!front)
        return std::nullopt;
    // A frame holds the client window a few levels down.
    xcb_window_t client = *front;
    std::vector<xcb_window_t> level{*front};
    for (int depth = 0; depth < 3 && !hasState(client); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t window : level)
            if (const auto inner = children(window))
                next.insert(next.end(), inner->rbegin(), inner->rend());
        const auto found = std::find_if(next.begin(), next.end(), hasState);
        if (found != next.end())
            client = *found;
        level = std::move(next);
    }
    Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(
        c.xcb, xcb_get_property(c.xcb, 0, client, c.ewmh._NET_WM_PID, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (auto value = propertyCardinal(pid.get(), XCB_ATOM_CARDINAL); value && *value > 0 && *value <= INT32_MAX)
        return std::int32_t(*value);
    if (!c.hasRes)
        return std::nullopt;
    const xcb_res_client_id_spec_t spec{client, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    Reply<xcb_res_query_client_ids_reply_t> owner(
        xcb_res_query_client_ids_reply(c.xcb, xcb_res_query_client_ids(c.xcb, 1, &spec), nullptr));
    if (owner)
        for (auto it = xcb_res_query_client_ids_ids_iterator(owner.get()); it.rem; xcb_res_client_id_value_next(&it))
            if (xcb_res_client_id_value_value_length(it.data) >= 1) {
                const auto value = *xcb_res_client_id_value_value(it.data);
                if (value > 0 && value <= INT32_MAX)
                    return std::int32_t(value);
            }
    return std::nullopt;
}

int X11WindowSystem::focus(std::uint32_t window) {
    auto& c = *connection_;
    c.checkConnection();
    Reply<xcb_generic_error_t> error(xcb_request_check(
        c.xcb, xcb_set_input_focus_checked(c.xcb, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME)));
    return error ? int(error->error_code) : 0;
}

bool X11WindowSystem::takesSyntheticInput() const { return connection_->hasTest; }

void X11WindowSystem::show(std::uint32_t window) {
    auto& c = *connection_;
    c.checkConnection();
    xcb_map_window(c.xcb, window);
    c.sync();
}

void X11WindowSystem::moveResize(std::uint32_t window, const ScreenRect& frame) {
    auto& c = *connection_;
    c.checkConnection();
    if (!(frame.width >= 1 && frame.height >= 1 && frame.width <= 32767 && frame.height <= 32767 &&
          frame.x >= -32768 && frame.x <= 32767 && frame.y >= -32768 && frame.y <= 32767))
        throw X11Error("A window cannot take that frame.");
    const auto flags = static_cast<xcb_ewmh_moveresize_window_opt_flags_t>(
        XCB_EWMH_MOVERESIZE_WINDOW_X | XCB_EWMH_MOVERESIZE_WINDOW_Y | XCB_EWMH_MOVERESIZE_WINDOW_WIDTH |
        XCB_EWMH_MOVERESIZE_WINDOW_HEIGHT);
    xcb_ewmh_request_moveresize_window(&c.ewmh, c.screenNumber, window, XCB_GRAVITY_STATIC,
                                       XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER, flags, std::uint32_t(std::lround(frame.x)),
                                       std::uint32_t(std::lround(frame.y)), std::uint32_t(std::lround(frame.width)),
                                       std::uint32_t(std::lround(frame.height)));
    c.sync();
}

} // namespace PlatformKit
