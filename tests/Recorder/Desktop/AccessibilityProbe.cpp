// Looks for an accessible element of one application through AT-SPI, on the desktop that
// the environment names:  desktop-accessibility-probe PID ROLE NAME
// Prints "found ROLE NAME" and exits 0 once the application with that process id shows an
// element with that role name ("push button") and name; exits 1 when it has not within 10 s.
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string text(gchar* value) {
    std::string result = value ? value : "";
    g_free(value);
    return result;
}

bool contains(AtspiAccessible* node, const std::string& role, const std::string& name, int depth) {
    if (!node || depth > 64)
        return false;
    if (text(atspi_accessible_get_role_name(node, nullptr)) == role && text(atspi_accessible_get_name(node, nullptr)) == name)
        return true;
    const gint count = atspi_accessible_get_child_count(node, nullptr);
    for (gint i = 0; i < count && i < 1000; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        const bool found = contains(child, role, name, depth + 1);
        if (child)
            g_object_unref(child);
        if (found)
            return true;
    }
    return false;
}

bool find(guint pid, const std::string& role, const std::string& name) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    bool found = false;
    const gint count = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app && atspi_accessible_get_process_id(app, nullptr) == pid)
            found = contains(app, role, name, 0);
        if (app)
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: desktop-accessibility-probe PID ROLE NAME\n");
        return 2;
    }
    if (atspi_init() < 0) {
        std::fprintf(stderr, "AT-SPI is not available\n");
        return 1;
    }
    const guint pid = guint(std::strtoul(argv[1], nullptr, 10));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (find(pid, argv[2], argv[3])) {
            std::printf("found %s %s\n", argv[2], argv[3]);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "no %s named %s in process %s\n", argv[2], argv[3], argv[1]);
    return 1;
}
