#include "PlatformKit/X11/Clipboard.h"

#include "PlatformKit/X11/X11WindowSystem.h"
#include "PlatformKit/X11/XcbSupport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace PlatformKit {

namespace {

using Xcb::FreeDeleter;
using Xcb::Reply;

// What one read of the clipboard takes at most: a type's data, all types together, the
// number of types, and the time the owner has to answer one request.
constexpr std::uint32_t typeLimit = 16u << 20;
constexpr std::size_t totalLimit = 64u << 20;
constexpr std::size_t targetsLimit = 256;
constexpr auto answerLimit = std::chrono::milliseconds(1000);

// Targets that are requests about the selection rather than its contents.
bool isMetaTarget(const std::string& name) {
    return name == "TARGETS" || name == "MULTIPLE" || name == "TIMESTAMP" || name == "SAVE_TARGETS" ||
           name == "DELETE" || name == "INSERT_SELECTION" || name == "INSERT_PROPERTY";
}

xcb_window_t makeWindow(xcb_connection_t* c, xcb_screen_t* screen, std::uint32_t events) {
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    return window;
}

} // namespace

struct X11Clipboard::State {
    // The connection that owns the clipboard and serves it, on its own thread.
    xcb_connection_t* owner = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t ownerWindow = 0;
    std::uint8_t fixesEvent = 0;
    // The connection that reads the clipboard, used by the caller.
    xcb_connection_t* reader = nullptr;
    xcb_window_t readerWindow = 0;
    xcb_atom_t clipboard = 0, targets = 0, incr = 0, atom = 0, manager = 0, saveTargets = 0, property = 0;
    int wake = -1;
    std::thread thread;
    std::atomic<bool> stopping{false};

    std::mutex lock;
    std::condition_variable changed;
    std::int64_t count = 0;
    xcb_window_t lastOwner = 0;
    std::map<xcb_atom_t, std::vector<std::uint8_t>> served;
    bool handedOver = false;

    ~State() {
        if (wake >= 0)
            ::close(wake);
        if (reader)
            xcb_disconnect(reader);
        if (owner)
            xcb_disconnect(owner);
    }

    xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.c_str()), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    std::string name(xcb_connection_t* c, xcb_atom_t a) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
        return reply ? std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())))
                     : std::string();
    }

    void answer(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        bool given = false;
        {
            std::lock_guard guard(lock);
            const std::uint32_t room = xcb_get_maximum_request_length(owner) * 4 - 64;
            if (request.selection == clipboard && request.owner == ownerWindow && !served.empty()) {
                if (request.target == targets) {
                    std::vector<xcb_atom_t> list{targets};
                    for (const auto& entry : served)
                        list.push_back(entry.first);
                    xcb_change_property(owner, XCB_PROP_MODE_REPLACE, request.requestor, property, atom, 32,
                                        std::uint32_t(list.size()), list.data());
                    given = true;
                } else if (auto found = served.find(request.target); found != served.end() && found->second.size() < room) {
                    xcb_change_property(owner, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                        std::uint32_t(found->second.size()), found->second.data());
                    given = true;
                }
            }
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = given ? property : xcb_atom_t(XCB_ATOM_NONE);
        xcb_send_event(owner, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(owner);
    }

    void serve() {
        pollfd descriptors[2] = {{xcb_get_file_descriptor(owner), POLLIN, 0}, {wake, POLLIN, 0}};
        while (!stopping) {
            if (::poll(descriptors, 2, -1) < 0 && errno != EINTR)
                return;
            while (xcb_generic_event_t* raw = xcb_poll_for_event(owner)) {
                std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
                const std::uint8_t type = event->response_type & 0x7F;
                if (type == XCB_SELECTION_REQUEST) {
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(event.get()));
                } else if (type == XCB_SELECTION_CLEAR) {
                    std::lock_guard guard(lock);
                    served.clear();
                } else if (type == XCB_SELECTION_NOTIFY) {
                    // The clipboard manager's answer to the hand-over.
                    auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
                    if (notify->selection == manager) {
                        std::lock_guard guard(lock);
                        handedOver = true;
                        changed.notify_all();
                    }
                } else if (type == fixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
                    auto* notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event.get());
                    std::lock_guard guard(lock);
                    ++count;
                    lastOwner = notify->owner;
                    changed.notify_all();
                }
            }
            if (xcb_connection_has_error(owner))
                return;
        }
    }

    // Makes this client the owner of what `served` holds and waits until the change is counted.
    bool own() {
        std::unique_lock guard(lock);
        const std::int64_t before = count;
        xcb_set_selection_owner(owner, ownerWindow, clipboard, XCB_CURRENT_TIME);
        xcb_flush(owner);
        changed.wait_for(guard, answerLimit, [&] { return count > before && lastOwner == ownerWindow; });
        guard.unlock();
        Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(reader, xcb_get_selection_owner(reader, clipboard), nullptr));
        return reply && reply->owner == ownerWindow;
    }

    // Asks the owner for one target and reads the answer; none when it refuses, is silent or
    // answers in pieces (INCR).
    std::optional<std::vector<std::uint8_t>> convert(xcb_atom_t target, xcb_atom_t* type = nullptr) {
        xcb_convert_selection(reader, readerWindow, clipboard, target, property, XCB_CURRENT_TIME);
        xcb_flush(reader);
        const auto deadline = std::chrono::steady_clock::now() + answerLimit;
        pollfd descriptor{xcb_get_file_descriptor(reader), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(reader)) {
                std::unique_ptr<xcb_generic_event_t, FreeDeleter> event(raw);
                if ((event->response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                    continue;
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
                if (notify->target != target)
                    continue;
                if (notify->property == XCB_ATOM_NONE)
                    return std::nullopt;
                Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                    reader, xcb_get_property(reader, 1, readerWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, typeLimit / 4),
                    nullptr));
                if (!reply || reply->type == incr || reply->bytes_after > 0)
                    return std::nullopt;
                if (type)
                    *type = reply->type;
                const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
                const int length = xcb_get_property_value_length(reply.get());
                return std::vector<std::uint8_t>(data, data + std::max(length, 0));
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || xcb_connection_has_error(reader))
                return std::nullopt;
            ::poll(&descriptor, 1, int(left.count()));
        }
    }
};

X11Clipboard::X11Clipboard(const std::string& displayName) : state_(std::make_shared<State>()) {
    State& s = *state_;
    std::tie(s.owner, s.screen) = Xcb::connect(displayName);
    s.reader = Xcb::connect(displayName).first;
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(s.owner, &xcb_xfixes_id);
    if (!fixes || !fixes->present)
        throw X11Error("The X server has no XFIXES extension.");
    s.fixesEvent = fixes->first_event;
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(s.owner, xcb_xfixes_query_version(s.owner, 5, 0), nullptr));
    if (!version)
        throw X11Error("The X server has no XFIXES extension.");
    s.clipboard = s.intern(s.owner, "CLIPBOARD");
    s.targets = s.intern(s.owner, "TARGETS");
    s.incr = s.intern(s.owner, "INCR");
    s.atom = XCB_ATOM_ATOM;
    s.manager = s.intern(s.owner, "CLIPBOARD_MANAGER");
    s.saveTargets = s.intern(s.owner, "SAVE_TARGETS");
    s.property = s.intern(s.owner, "WENDLORIN_CLIPBOARD");
    s.ownerWindow = makeWindow(s.owner, s.screen, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_xfixes_select_selection_input(s.owner, s.ownerWindow, s.clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(s.owner);
    s.readerWindow = makeWindow(s.reader, s.screen, XCB_EVENT_MASK_PROPERTY_CHANGE);
    xcb_flush(s.reader);
    s.wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.wake < 0)
        throw X11Error("Cannot make the clipboard's wake-up descriptor.");
    s.thread = std::thread([state = state_.get()] { state->serve(); });
}

X11Clipboard::~X11Clipboard() {
    State& s = *state_;
    // Still the owner: hand the contents to a clipboard manager, when one runs, so that
    // they outlive this client.
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(s.reader, xcb_get_selection_owner(s.reader, s.clipboard), nullptr));
    Reply<xcb_get_selection_owner_reply_t> manager(
        xcb_get_selection_owner_reply(s.reader, xcb_get_selection_owner(s.reader, s.manager), nullptr));
    if (owner && owner->owner == s.ownerWindow && manager && manager->owner != XCB_NONE) {
        std::unique_lock guard(s.lock);
        xcb_convert_selection(s.owner, s.ownerWindow, s.manager, s.saveTargets, XCB_ATOM_NONE, XCB_CURRENT_TIME);
        xcb_flush(s.owner);
        s.changed.wait_for(guard, std::chrono::seconds(2), [&] { return s.handedOver; });
    }
    s.stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(s.wake, &one, sizeof one);
    if (s.thread.joinable())
        s.thread.join();
}

std::int64_t X11Clipboard::changeCount() const {
    std::lock_guard guard(state_->lock);
    return state_->count;
}

std::vector<ClipboardItem> X11Clipboard::items() {
    State& s = *state_;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(s.reader, xcb_get_selection_owner(s.reader, s.clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return {};
    ClipboardItem item;
    xcb_atom_t type = XCB_ATOM_NONE;
    const auto list = s.convert(s.targets, &type);
    if (!list || type != XCB_ATOM_ATOM)
        return {item};
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list->data());
    const std::size_t count = std::min(list->size() / sizeof(xcb_atom_t), targetsLimit);
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = s.name(s.reader, atoms[i]);
        if (name.empty() || isMetaTarget(name))
            continue;
        if (auto data = s.convert(atoms[i]); data && total + data->size() <= totalLimit) {
            total += data->size();
            item.emplace_back(name, std::move(*data));
        }
    }
    return {item};
}

std::optional<std::string> X11Clipboard::plainText() {
    State& s = *state_;
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(s.reader, xcb_get_selection_owner(s.reader, s.clipboard), nullptr));
    if (!owner || owner->owner == XCB_NONE)
        return std::nullopt;
    const auto data = s.convert(s.intern(s.reader, "UTF8_STRING"));
    if (!data)
        return std::nullopt;
    return std::string(data->begin(), data->end());
}

bool X11Clipboard::write(const std::string& text, const std::vector<std::string>& markerTypes) {
    State& s = *state_;
    std::map<xcb_atom_t, std::vector<std::uint8_t>> contents;
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (const char* type : {"UTF8_STRING", "TEXT", "text/plain;charset=utf-8", "text/plain"})
        contents[s.intern(s.owner, type)] = bytes;
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        contents[XCB_ATOM_STRING] = bytes;
    for (const std::string& marker : markerTypes)
        contents[s.intern(s.owner, marker)] = {};
    {
        std::lock_guard guard(s.lock);
        s.served = std::move(contents);
    }
    return s.own();
}

void X11Clipboard::restore(const std::vector<ClipboardItem>& items) {
    State& s = *state_;
    std::map<xcb_atom_t, std::vector<std::uint8_t>> contents;
    for (const ClipboardItem& item : items)
        for (const auto& [type, data] : item)
            if (!isMetaTarget(type))
                contents.emplace(s.intern(s.owner, type), data);
    if (contents.empty()) {
        // Nothing was on the clipboard: leave it empty.
        {
            std::lock_guard guard(s.lock);
            s.served.clear();
        }
        xcb_set_selection_owner(s.owner, XCB_NONE, s.clipboard, XCB_CURRENT_TIME);
        xcb_flush(s.owner);
        return;
    }
    {
        std::lock_guard guard(s.lock);
        s.served = std::move(contents);
    }
    s.own();
}

} // namespace PlatformKit
