// What the Wayland tests do to a compositor as a user would, through its own
// protocols where no tool of Debian's does it: on KDE Plasma's compositor,
// which has neither a virtual keyboard protocol nor another way to switch its
// outputs, keys and pointer motion through its fake-input interface and
// outputs switched off and on through its output management; on sway, pointer
// motion through a virtual pointer (its headless seat has no pointer of its
// own). The steps run in order:
//
//   glimmora_wayland_helper [key CODE] [motion DX DY] [output NAME on|off] [wait MS] [hold]
//
// key CODE presses and releases a Linux input key code (30 is A); motion
// moves the pointer by DX, DY; output switches an output off or on and waits
// for the compositor's answer; wait pauses; hold keeps the connection (and
// the seat's pointer, which exists while a fake-input client or a virtual
// pointer is there) until the process is killed. Exit code 0 once every step
// is done and the compositor has read it, 1 with a line on standard error
// when one could not be.
#include <fake-input-client-protocol.h>
#include <kde-output-device-v2-client-protocol.h>
#include <kde-output-management-v2-client-protocol.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

const uint32_t keyboardKeySince = 4;
const uint32_t deviceVersion = 2;  // the first with the output's name
const uint32_t managementVersion = 1;

struct Helper {
    org_kde_kwin_fake_input* fakeInput = nullptr;
    uint32_t fakeInputVersion = 0;
    zwlr_virtual_pointer_manager_v1* virtualPointers = nullptr;
    zwlr_virtual_pointer_v1* virtualPointer = nullptr;
    kde_output_management_v2* management = nullptr;
    std::map<kde_output_device_v2*, std::string> names;
    bool authenticated = false;
    int configurationAnswer = -1;  // 1 applied, 0 failed
};

// Only a few events of these interfaces matter here: a dispatcher takes
// them by name and leaves the rest unanswered.
int deviceEvent(const void*, void* target, uint32_t, const wl_message* message,
                wl_argument* arguments) {
    auto* device = static_cast<kde_output_device_v2*>(target);
    auto* helper = static_cast<Helper*>(wl_proxy_get_user_data(static_cast<wl_proxy*>(target)));
    if (std::strcmp(message->name, "name") == 0 && arguments[0].s)
        helper->names[device] = arguments[0].s;
    return 0;
}

int configurationEvent(const void*, void* target, uint32_t, const wl_message* message,
                       wl_argument*) {
    auto* helper = static_cast<Helper*>(wl_proxy_get_user_data(static_cast<wl_proxy*>(target)));
    if (std::strcmp(message->name, "applied") == 0) helper->configurationAnswer = 1;
    if (std::strcmp(message->name, "failed") == 0) helper->configurationAnswer = 0;
    return 0;
}

template <typename T>
T* bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted) {
    return static_cast<T*>(
        wl_registry_bind(registry, name, interface, offered < wanted ? offered : wanted));
}

void globalAdded(void* data, wl_registry* registry, uint32_t name, const char* interface,
                 uint32_t version) {
    auto* helper = static_cast<Helper*>(data);
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        helper->fakeInputVersion = version < keyboardKeySince ? version : keyboardKeySince;
        helper->fakeInput = bind<org_kde_kwin_fake_input>(
            registry, name, &org_kde_kwin_fake_input_interface, version, keyboardKeySince);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        helper->virtualPointers = bind<zwlr_virtual_pointer_manager_v1>(
            registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
    } else if (std::strcmp(interface, kde_output_management_v2_interface.name) == 0) {
        helper->management = bind<kde_output_management_v2>(
            registry, name, &kde_output_management_v2_interface, version, managementVersion);
    } else if (std::strcmp(interface, kde_output_device_v2_interface.name) == 0 &&
               version >= deviceVersion) {
        auto* device = bind<kde_output_device_v2>(registry, name, &kde_output_device_v2_interface,
                                                  version, deviceVersion);
        wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy*>(device), deviceEvent, nullptr, helper);
        helper->names[device] = std::string();
    }
}

void globalRemoved(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {globalAdded, globalRemoved};

int usage() {
    std::fprintf(stderr,
                 "usage: glimmora_wayland_helper [key CODE] [motion DX DY] [output NAME on|off] "
                 "[wait MS] [hold]...\n");
    return 2;
}

bool number(const std::string& text, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0';
}

int failure(const char* what, const std::string& detail = std::string()) {
    std::fprintf(stderr, "glimmora_wayland_helper: %s%s\n", what, detail.c_str());
    return 1;
}

// Sends the fake-input client's one authentication, which the compositor
// needs before it takes any of its input.
bool fakeInput(Helper& helper) {
    static const char* const application = "glimmora tests";
    if (!helper.fakeInput) return false;
    if (!helper.authenticated)
        org_kde_kwin_fake_input_authenticate(helper.fakeInput, application,
                                             "the end-to-end tests type and move the pointer");
    helper.authenticated = true;
    return true;
}

// A pointer of the helper's own on the seat, through whichever protocol the
// compositor offers.
bool pointer(Helper& helper) {
    if (fakeInput(helper)) return true;
    if (!helper.virtualPointers) return false;
    if (!helper.virtualPointer)
        helper.virtualPointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(helper.virtualPointers, nullptr);
    return true;
}

void movePointer(Helper& helper, int dx, int dy) {
    if (helper.fakeInput) {
        org_kde_kwin_fake_input_pointer_motion(helper.fakeInput, wl_fixed_from_int(dx),
                                               wl_fixed_from_int(dy));
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
    zwlr_virtual_pointer_v1_motion(helper.virtualPointer, milliseconds, wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
    zwlr_virtual_pointer_v1_frame(helper.virtualPointer);
}

int switchOutput(wl_display* display, Helper& helper, const std::string& name, bool on) {
    if (!helper.management) return failure("the compositor offers no output management");
    kde_output_device_v2* device = nullptr;
    for (const auto& [candidate, candidateName] : helper.names)
        if (candidateName == name) device = candidate;
    if (!device) return failure("no output named ", name);
    auto* configuration = kde_output_management_v2_create_configuration(helper.management);
    wl_proxy_add_dispatcher(reinterpret_cast<wl_proxy*>(configuration), configurationEvent, nullptr,
                            &helper);
    helper.configurationAnswer = -1;
    kde_output_configuration_v2_enable(configuration, device, on ? 1 : 0);
    kde_output_configuration_v2_apply(configuration);
    bool gone = false;
    while (helper.configurationAnswer < 0 && !gone) gone = wl_display_dispatch(display) < 0;
    kde_output_configuration_v2_destroy(configuration);
    if (gone) return failure("the compositor went away");
    return helper.configurationAnswer == 1 ? 0 : failure("the compositor refused to switch ", name);
}

// The helper's objects freed before it leaves the compositor (the sanitizer
// build's leak check counts what is left).
void release(Helper& helper, wl_registry* registry) {
    std::vector<wl_proxy*> proxies = {
        reinterpret_cast<wl_proxy*>(helper.virtualPointer),
        reinterpret_cast<wl_proxy*>(helper.virtualPointers),
        reinterpret_cast<wl_proxy*>(helper.fakeInput),
        reinterpret_cast<wl_proxy*>(helper.management),
        reinterpret_cast<wl_proxy*>(registry),
    };
    for (const auto& [device, name] : helper.names)
        proxies.push_back(reinterpret_cast<wl_proxy*>(device));
    for (wl_proxy* proxy : proxies)
        if (proxy) wl_proxy_destroy(proxy);
}

// Runs the steps in order; the first that fails ends the run with its code.
int runSteps(wl_display* display, Helper& helper, const std::vector<std::string>& steps) {
    for (size_t index = 0; index < steps.size(); ++index) {
        const std::string& step = steps[index];
        const size_t left = steps.size() - index - 1;
        long first = 0, second = 0;
        if (step == "key" && left >= 1 && number(steps[index + 1], first)) {
            if (!fakeInput(helper)) return failure("the compositor offers no fake input");
            if (helper.fakeInputVersion < keyboardKeySince)
                return failure("the compositor's fake input has no keys");
            for (uint32_t state : {WL_KEYBOARD_KEY_STATE_PRESSED, WL_KEYBOARD_KEY_STATE_RELEASED})
                org_kde_kwin_fake_input_keyboard_key(helper.fakeInput, static_cast<uint32_t>(first),
                                                     state);
            index += 1;
        } else if (step == "motion" && left >= 2 && number(steps[index + 1], first) &&
                   number(steps[index + 2], second)) {
            if (!pointer(helper))
                return failure("the compositor offers neither fake input nor virtual pointers");
            movePointer(helper, static_cast<int>(first), static_cast<int>(second));
            index += 2;
        } else if (step == "output" && left >= 2 &&
                   (steps[index + 2] == "on" || steps[index + 2] == "off")) {
            const int code =
                switchOutput(display, helper, steps[index + 1], steps[index + 2] == "on");
            if (code != 0) return code;
            index += 2;
        } else if (step == "wait" && left >= 1 && number(steps[index + 1], first) && first >= 0) {
            if (wl_display_roundtrip(display) < 0) return failure("the compositor went away");
            usleep(static_cast<useconds_t>(first) * 1000);
            index += 1;
        } else if (step == "hold") {
            if (!pointer(helper))
                return failure("the compositor offers neither fake input nor virtual pointers");
            if (wl_display_roundtrip(display) < 0) return failure("the compositor went away");
            // Until killed, or until the compositor goes away.
            while (wl_display_dispatch(display) >= 0) {
            }
            return 1;
        } else {
            return usage();
        }
    }
    // The round trip returns once the compositor has handled every request.
    if (wl_display_roundtrip(display) < 0) return failure("the compositor went away");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> steps(argv + 1, argv + argc);
    if (steps.empty()) return usage();
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return failure("no Wayland display");
    Helper helper;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &helper);
    // The second round trip brings the output devices' names.
    const int code = wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0
                         ? failure("the compositor went away")
                         : runSteps(display, helper, steps);
    // Every way out frees the objects, also when the compositor has gone.
    release(helper, registry);
    wl_display_disconnect(display);
    return code;
}
