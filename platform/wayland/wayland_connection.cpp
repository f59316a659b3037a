// The connection to the compositor: its globals, its outputs with their
// names (wl_output version 4, or xdg-output where the output has none), the
// seat and the idle protocols that tell of the user's activity, and the
// reading of its events with a wait that a signal ends.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "descriptor_wait.h"
#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "platform/wayland/wayland_internal.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

using platform::OutputRecord;
using platform::wayland;

// The newest versions whose requests and events are handled here.
const uint32_t compositorVersion = 4;
const uint32_t layerShellVersion = 4;
const uint32_t outputVersion = 4;
const uint32_t xdgOutputVersion = 2;
// Version 5 sets which pointer events can arrive: frame, axis_source, axis_stop and axis_discrete
// are the newest. Raising this number means first giving a handler to each event that the higher
// version adds.
const uint32_t seatVersion = 5;
const uint32_t kdeIdleVersion = 1;
const uint32_t idleNotifierVersion = 1;
// How long the user must have been still before the idle protocols report
// the user's return.
const uint32_t idleWatchMs = 100;

// Binds a global at the lower of the two versions. Going above the offered one is a protocol
// error, and going above the handled one would bring events without a handler here. A seat offered
// at 9 is thus bound at 5, and an output offered at 3 stays at 3, which later code reads back with
// the get_version calls.
template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t handled) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, handled)));
}

// --- outputs

void outputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t) {}

void outputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* record = static_cast<OutputRecord*>(data);
    // An output may list several modes; taking one that is not current would overwrite the size in
    // use.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    record->width = width;
    record->height = height;
}

// The compositor sends this after a group of changes, at the start and again whenever the mode or
// scale changes later. The scale is therefore followed here, once the whole group has been stored,
// and not in outputScale.
void outputDone(void* data, wl_output*) {
    auto* record = static_cast<OutputRecord*>(data);
    record->described = true;
    platform::followOutputScale(*record);
}

void outputScale(void* data, wl_output*, int32_t factor) {
    // A factor of zero or less becomes 1, so the stored scale can be used as a divisor.
    static_cast<OutputRecord*>(data)->scale = factor > 0 ? factor : 1;
}

void outputName(void* data, wl_output*, const char* name) {
    static_cast<OutputRecord*>(data)->name = name;
}

void outputDescription(void*, wl_output*, const char*) {}

// The handlers stand in the order of the protocol's events, and libwayland picks them by position.
// It aborts on an event whose handler is null, so events of no interest still need an empty
// function.
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone,
                                           outputScale,    outputName, outputDescription};

void xdgPosition(void*, zxdg_output_v1*, int32_t, int32_t) {}
void xdgSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
// Nothing waits for this event: an output counts as described by wl_output's done and a name that
// is not empty.
void xdgDone(void*, zxdg_output_v1*) {}
void xdgName(void* data, zxdg_output_v1*, const char* name) {
    auto* record = static_cast<OutputRecord*>(data);
    // wl_output's own name, where it has one, is the same.
    if (record->name.empty()) record->name = name;
}
void xdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener xdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName,
                                                   xdgDescription};

// Reached from two sides, since the registry may announce an output before or after the xdg-output
// manager. Whichever comes second makes the object, and the first test keeps a record from getting
// two.
void describeByXdgOutput(OutputRecord& record) {
    auto& connection = wayland();
    if (record.xdgOutput || !connection.xdgOutputManager) return;
    record.xdgOutput =
        zxdg_output_manager_v1_get_xdg_output(connection.xdgOutputManager, record.output);
    zxdg_output_v1_add_listener(record.xdgOutput, &xdgOutputListener, &record);
}

void addOutput(wl_registry* registry, uint32_t name, uint32_t version) {
    // The listeners keep the record's bare address as their data, so it must not move. Held
    // through a unique_ptr, it stays in place when the outputs vector grows or loses an element.
    auto record = std::make_unique<OutputRecord>();
    record->globalName = name;
    record->output = bind<wl_output>(registry, name, &wl_output_interface, version, outputVersion);
    wl_output_add_listener(record->output, &outputListener, record.get());
    // Before version 4 the name comes from xdg-output.
    if (version < 4) describeByXdgOutput(*record);
    wayland().outputs.push_back(std::move(record));
}

// Drops the protocol objects but leaves the record itself to the caller. The release request,
// which exists from version 3 of wl_output, tells the compositor to free its side too; on older
// versions just the client's object can be destroyed.
void forgetOutput(OutputRecord& record) {
    if (record.xdgOutput) zxdg_output_v1_destroy(record.xdgOutput);
    if (wl_output_get_version(record.output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(record.output);
    else
        wl_output_destroy(record.output);
}

// --- activity: keys, pointer motion and buttons, and the idle protocols

void keyboardKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
// Keys already held when the focus arrives come with this event and do not count as activity.
void keyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}
// Letting go of a key reports nothing, so a key that was down before the surface got the focus
// causes no activity when it comes up.
void keyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED) platform::reportActivity();
}
void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener keyboardListener = {keyboardKeymap, keyboardEnter,     keyboardLeave,
                                               keyboardKey,    keyboardModifiers, keyboardRepeat};

// Entering the surface is not the user's doing: an overlay appearing under
// the cursor gets an enter without any motion.
void pointerEnter(void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {}
void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {}
// Any motion event counts, however small; no distance is measured here.
void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {
    platform::reportActivity();
}
void pointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) platform::reportActivity();
}
// Scrolling is not reported from the pointer's own events.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

// Set member by member: the listener gains a member with each new pointer
// event in libwayland's headers (1.23 added axis_relative_direction), and
// the events of seat versions above the one bound are never sent, so the
// members they add stay unset.
wl_pointer_listener makePointerListener() {
    // The empty braces set every member to null, including those that a newer header adds and the
    // lines below do not name.
    wl_pointer_listener listener{};
    listener.enter = pointerEnter;
    listener.leave = pointerLeave;
    listener.motion = pointerMotion;
    listener.button = pointerButton;
    listener.axis = pointerAxis;
    listener.frame = pointerFrame;
    listener.axis_source = pointerAxisSource;
    listener.axis_stop = pointerAxisStop;
    listener.axis_discrete = pointerAxisDiscrete;
    listener.axis_value120 = pointerAxisValue120;
    return listener;
}

// libwayland keeps the listener's address, not a copy, so the structure must outlive every pointer
// object that uses it; hence one constant for the whole program.
const wl_pointer_listener pointerListener = makePointerListener();

// As with outputs, the release request came with a later version (3), so a seat bound at 1 or 2
// can have its keyboard destroyed on the client's side alone.
void releaseKeyboard(wl_keyboard* keyboard) {
    if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
        wl_keyboard_release(keyboard);
    else
        wl_keyboard_destroy(keyboard);
}

void releasePointer(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
        wl_pointer_release(pointer);
    else
        wl_pointer_destroy(pointer);
}

// A keyboard or pointer that goes away leaves its object dead (a compositor
// sends it nothing more): the next one that comes needs a new one.
void seatCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    // The event carries the full set of capabilities each time, so it is compared with the objects
    // held and just the differences are acted on. If keyboard and pointer were both present and
    // the new set has the pointer alone, the keyboard is released and the pointer object stays as
    // it is.
    auto& connection = wayland();
    const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (keyboard && !connection.keyboard) {
        connection.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(connection.keyboard, &keyboardListener, nullptr);
    } else if (!keyboard && connection.keyboard) {
        releaseKeyboard(connection.keyboard);
        connection.keyboard = nullptr;
    }
    if (pointer && !connection.pointer) {
        connection.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(connection.pointer, &pointerListener, nullptr);
    } else if (!pointer && connection.pointer) {
        releasePointer(connection.pointer);
        connection.pointer = nullptr;
    }
}
void seatName(void*, wl_seat*, const char*) {}

const wl_seat_listener seatListener = {seatCapabilities, seatName};

void idled(void*, ext_idle_notification_v1*) {}
// This follows an idled event, so steady input without a pause of idleWatchMs brings no report by
// this way. The first input after such a pause does.
void resumed(void*, ext_idle_notification_v1*) { platform::reportActivity(); }
const ext_idle_notification_v1_listener idleNotificationListener = {idled, resumed};

void kdeIdled(void*, org_kde_kwin_idle_timeout*) {}
void kdeResumed(void*, org_kde_kwin_idle_timeout*) { platform::reportActivity(); }
const org_kde_kwin_idle_timeout_listener kdeIdleTimeoutListener = {kdeIdled, kdeResumed};

// --- the registry

void globalAdded(void*, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    // Runs for the globals present at the start and for those that appear later, such as a monitor
    // plugged in. Interfaces not named below are passed over.
    auto& connection = wayland();
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        connection.compositor = bind<wl_compositor>(registry, name, &wl_compositor_interface,
                                                    version, compositorVersion);
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
        connection.layerShell = bind<zwlr_layer_shell_v1>(
            registry, name, &zwlr_layer_shell_v1_interface, version, layerShellVersion);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        connection.xdgOutputManager = bind<zxdg_output_manager_v1>(
            registry, name, &zxdg_output_manager_v1_interface, version, xdgOutputVersion);
        // Outputs announced before the manager could not ask for their names then; they do so now.
        // Later ones ask in addOutput.
        for (auto& output : connection.outputs)
            if (wl_output_get_version(output->output) < 4) describeByXdgOutput(*output);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        addOutput(registry, name, version);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !connection.seat) {
        // Just the first seat is bound, as the connection holds one seat with one keyboard and one
        // pointer.
        connection.seat = bind<wl_seat>(registry, name, &wl_seat_interface, version, seatVersion);
        // The seat tells its capabilities once, right after the bind: a
        // listener added later never hears of the keyboard or the pointer.
        wl_seat_add_listener(connection.seat, &seatListener, nullptr);
    } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
        // The notification itself is not asked for here: it needs the seat, which may be announced
        // later. watchActivity puts the two together.
        connection.idleNotifier = bind<ext_idle_notifier_v1>(
            registry, name, &ext_idle_notifier_v1_interface, version, idleNotifierVersion);
    } else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
        connection.kdeIdle = bind<org_kde_kwin_idle>(registry, name, &org_kde_kwin_idle_interface,
                                                     version, kdeIdleVersion);
    }
}

void globalRemoved(void*, wl_registry*, uint32_t name) {
    auto& outputs = wayland().outputs;
    auto gone = std::find_if(outputs.begin(), outputs.end(),
                             [name](const auto& output) { return output->globalName == name; });
    // The number may belong to a global that is not an output; nothing is done for those.
    if (gone == outputs.end()) return;
    // The surfaces end while the record is still listed and its wl_output still exists, so
    // outputByGlobal can find it during this call.
    platform::endSurfacesOn(name);
    // The protocol objects go before the erase, because their listeners point at the record that
    // the erase frees.
    forgetOutput(**gone);
    outputs.erase(gone);
}

const wl_registry_listener registryListener = {globalAdded, globalRemoved};

// Both parts are needed: wl_output before version 4 can report done while its name is still to
// come from xdg-output.
bool described(const OutputRecord& output) { return output.described && !output.name.empty(); }

// Round trips until every output has its name and mode (each answer may
// bring new objects whose events follow in the next).
bool learnOutputs() {
    // The loop stops after four trips and still succeeds, so one output that never gets a name
    // cannot hold up the start; waylandOutputs leaves it out. With no outputs at all the test
    // holds at once and a single trip is made.
    auto& connection = wayland();
    for (int trip = 0; trip < 4; ++trip) {
        if (wl_display_roundtrip(connection.display) < 0) return false;
        if (std::all_of(connection.outputs.begin(), connection.outputs.end(),
                        [](const auto& output) { return described(*output); }))
            break;
    }
    return true;
}

}  // namespace

// The one connection of the process, made at the first call. The listeners reach it through this
// function, which is why most of them get no data pointer.
platform::WaylandConnection& platform::wayland() {
    static WaylandConnection connection;
    return connection;
}

platform::WaylandOpening platform::openWayland() {
    auto& connection = wayland();
    if (connection.display) return WaylandOpening::opened;
    // A null name lets libwayland choose the socket from the environment: WAYLAND_DISPLAY, or
    // wayland-0 when that is unset.
    connection.display = wl_display_connect(nullptr);
    if (!connection.display) return WaylandOpening::noDisplay;
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &registryListener, nullptr);
    // The first round trip brings the globals, and globalAdded answers with the binds. What the
    // bound objects then tell about themselves arrives during the trips in learnOutputs.
    if (wl_display_roundtrip(connection.display) < 0 || !learnOutputs()) {
        connection.lost = true;
        return WaylandOpening::noDisplay;
    }
    // Only these two are required. The seat, the idle protocols and the xdg-output manager may be
    // missing, and the code that uses them tests for that.
    if (!connection.layerShell || !connection.compositor) return WaylandOpening::noLayerShell;
    return WaylandOpening::opened;
}

bool platform::waylandLost() { return wayland().lost; }

// A copy of the present state, which later events do not update. Width and height are those of the
// current mode, not divided by the scale.
std::vector<platform::WaylandOutput> platform::waylandOutputs() {
    std::vector<WaylandOutput> outputs;
    for (const auto& output : wayland().outputs)
        if (described(*output))
            outputs.push_back(
                WaylandOutput{output->name, output->width, output->height, output->scale});
    return outputs;
}

// The pointer is good until the output goes away. globalRemoved frees the record from within
// pumpWayland, so look it up again after pumping instead of keeping it.
platform::OutputRecord* platform::outputNamed(const std::string& name) {
    for (auto& output : wayland().outputs)
        if (described(*output) && output->name == name) return output.get();
    return nullptr;
}

// Unlike outputNamed, this also finds an output whose description is not complete yet.
platform::OutputRecord* platform::outputByGlobal(uint32_t globalName) {
    for (auto& output : wayland().outputs)
        if (output->globalName == globalName) return output.get();
    return nullptr;
}

int platform::waylandDescriptor() {
    auto& connection = wayland();
    return connection.display ? wl_display_get_fd(connection.display) : -1;
}

// Waits at most once for events and runs their handlers. True means the connection still stands,
// even if the time ran out and nothing came; false means it was not opened or is lost. Handlers
// may add or free outputs during the call.
bool platform::pumpWayland(int timeoutMs) {
    auto& connection = wayland();
    if (!connection.display || connection.lost) return false;
    wl_display* display = connection.display;
    // libwayland refuses to prepare a read while events are still queued, so those are dispatched
    // first. Without this the wait below could sleep although there is work at hand. Once
    // prepared, each way out must either read or cancel.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            connection.lost = true;
            return false;
        }
    }
    // A full socket leaves the rest for the next look.
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        connection.lost = true;
        return false;
    }
    const int descriptor = wl_display_get_fd(display);
    const int ready = waitForReadable(&descriptor, nullptr, 1, timeoutMs);
    if (ready > 0) {
        // This only moves events from the socket into the queue and ends the prepared read, also
        // when it fails. The handlers run in the dispatch below.
        if (wl_display_read_events(display) < 0) connection.lost = true;
    } else {
        // A timeout and a wait that ended early both come here; the prepared read has to be given
        // back before the next one.
        wl_display_cancel_read(display);
    }
    if (!connection.lost && wl_display_dispatch_pending(display) < 0) connection.lost = true;
    // What the handlers asked for (a new output bound, say) goes out before
    // anyone waits for its answer.
    if (!connection.lost) wl_display_flush(display);
    // The result of the last flush is not looked at, but libwayland remembers a fatal error in the
    // display, and a protocol error reported by the compositor shows here too.
    if (wl_display_get_error(display) != 0) connection.lost = true;
    return !connection.lost;
}

void platform::watchActivity() {
    auto& connection = wayland();
    if (!connection.seat) return;
    // Calling again makes no second watcher. The standard protocol is preferred, and the KDE one
    // is used only where the standard one is absent, so one return of the user is not reported by
    // both.
    if (connection.idleNotifier && !connection.idleNotification) {
        connection.idleNotification = ext_idle_notifier_v1_get_idle_notification(
            connection.idleNotifier, idleWatchMs, connection.seat);
        // Nothing is flushed here: the request goes out with the next pumpWayland, and reports
        // come from then on.
        ext_idle_notification_v1_add_listener(connection.idleNotification,
                                              &idleNotificationListener, nullptr);
    } else if (connection.kdeIdle && !connection.kdeIdleTimeout && !connection.idleNotifier) {
        connection.kdeIdleTimeout =
            org_kde_kwin_idle_get_idle_timeout(connection.kdeIdle, connection.seat, idleWatchMs);
        org_kde_kwin_idle_timeout_add_listener(connection.kdeIdleTimeout, &kdeIdleTimeoutListener,
                                               nullptr);
    }
}
