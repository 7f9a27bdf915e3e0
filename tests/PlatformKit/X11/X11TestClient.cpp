// A plain X client the window tests drive through its standard input: it opens windows of
// the kinds an application shows (normal, utility, modal dialog, override-redirect menu,
// fixed size), each with its own properties, and prints each window's id.
//
//   window <title> <type|-> <state|-> <x> <y> <width> <height> [flag...]
//     flags: override nopid fixed class=<name> appid=<id> transient=<id>
//   destroy <id>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

xcb_connection_t* x;
xcb_screen_t* screen;

xcb_atom_t atom(const std::string& name) {
    auto* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, name.size(), name.c_str()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

void setAtoms(xcb_window_t window, const char* property, const std::string& names) {
    if (names == "-")
        return;
    std::vector<xcb_atom_t> atoms;
    std::stringstream list(names);
    for (std::string name; std::getline(list, name, ',');)
        atoms.push_back(atom(name));
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_ATOM, 32, atoms.size(), atoms.data());
}

void setText(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, type, 8, text.size(), text.data());
}

} // namespace

int main() {
    x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return 2;
    screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "destroy") {
            std::uint32_t id = 0;
            in >> id;
            xcb_destroy_window(x, id);
            free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
            std::cout << "ok" << std::endl;
            continue;
        }
        if (command != "window")
            continue;
        std::string title, types, states;
        int px = 0, py = 0, width = 0, height = 0;
        in >> title >> types >> states >> px >> py >> width >> height;
        bool overrideRedirect = false, withPID = true, fixed = false;
        std::string windowClass = "Wendlorin-test", appID;
        std::uint32_t transientFor = 0;
        for (std::string flag; in >> flag;) {
            if (flag == "override")
                overrideRedirect = true;
            else if (flag == "nopid")
                withPID = false;
            else if (flag == "fixed")
                fixed = true;
            else if (flag.rfind("class=", 0) == 0)
                windowClass = flag.substr(6);
            else if (flag.rfind("appid=", 0) == 0)
                appID = flag.substr(6);
            else if (flag.rfind("transient=", 0) == 0)
                transientFor = std::uint32_t(std::stoul(flag.substr(10)));
        }
        const xcb_window_t window = xcb_generate_id(x);
        const std::uint32_t values[] = {screen->white_pixel, overrideRedirect ? 1u : 0u};
        if (auto* error = xcb_request_check(
                x, xcb_create_window_checked(x, XCB_COPY_FROM_PARENT, window, screen->root, px, py, width, height, 0,
                                             XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                                             XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values))) {
            std::cerr << "create_window failed: " << int(error->error_code) << std::endl;
            free(error);
            std::cout << std::endl;
            continue;
        }
        setText(window, atom("_NET_WM_NAME"), utf8, title);
        setText(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
        const std::string classText = "test-client" + std::string(1, '\0') + windowClass + std::string(1, '\0');
        setText(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, classText);
        if (!appID.empty())
            setText(window, atom("_GTK_APPLICATION_ID"), utf8, appID);
        if (withPID) {
            const std::uint32_t pid = std::uint32_t(getpid());
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        setAtoms(window, "_NET_WM_WINDOW_TYPE", types);
        setAtoms(window, "_NET_WM_STATE", states);
        if (transientFor)
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &transientFor);
        // Ask for the place given (a program-specified position) and, when fixed, one size.
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 0, px, py);
        xcb_icccm_size_hints_set_size(&hints, 0, width, height);
        if (fixed) {
            xcb_icccm_size_hints_set_min_size(&hints, width, height);
            xcb_icccm_size_hints_set_max_size(&hints, width, height);
        }
        xcb_icccm_set_wm_normal_hints(x, window, &hints);
        xcb_map_window(x, window);
        free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        std::cout << window << std::endl;
    }
    xcb_disconnect(x);
    return 0;
}
