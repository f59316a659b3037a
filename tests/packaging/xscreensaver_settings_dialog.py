#!/usr/bin/python3
"""XScreenSaver's own settings dialog storing the hack's options.

Runs xscreensaver-settings on the current display and session bus (HOME with
a ~/.xscreensaver that lists the hack "Glimmora" as `glimmora --root`, and
the settings file installed where the dialog reads it), and, for each box
of the settings file: opens the hack's Settings dialog, checks that the box
shows the state the stored command line gives it, clicks it with the pointer
(xdotool), saves, and reads back the hack's line in ~/.xscreensaver; then
once more to tick it back off. What is stored must be what XScreenSaver's
rules in test_saver_settings.py give. The dialog's widgets are found through
the accessibility bus. Prints one line a step.

    xscreensaver_settings_dialog.py SETTINGS_XML HOME
"""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_saver_settings import fail, read_settings_file, stored_line  # noqa: E402

DIALOG_TITLE = "XScreenSaver: Glimmora Settings"


def wait_until(what, condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = condition()
        if found:
            return found
        time.sleep(0.1)
    fail(f"{what}: not within {seconds} s")


def find(accessible, role, name, depth=0):
    if accessible is None or depth > 24:
        return None
    try:
        if accessible.get_role_name() == role and accessible.get_name() == name:
            return accessible
        children = [accessible.get_child_at_index(i) for i in range(accessible.get_child_count())]
    except gi.repository.GLib.Error:
        return None
    for child in children:
        found = find(child, role, name, depth + 1)
        if found:
            return found
    return None


def settings_application():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is not None and application.get_name() == "xscreensaver-settings":
            return application
    return None


def hack_dialog(application):
    for index in range(application.get_child_count()):
        window = application.get_child_at_index(index)
        if window.get_role_name() == "dialog" and window.get_name() == DIALOG_TITLE:
            if window.get_state_set().contains(Atspi.StateType.SHOWING):
                return window
    return None


def click(accessible):
    extents = accessible.get_extents(Atspi.CoordType.SCREEN)
    if extents.width <= 0 or extents.x < 0:
        fail(f"'{accessible.get_name()}' is not on the screen ({extents.x},{extents.y})")
    x = extents.x + min(12, extents.width // 2)
    y = extents.y + extents.height // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)


def bring_to_screen(dialog):
    """The dialog opens beside the main window, which is where no window
    manager moves it from: moved to the screen's top left corner, where the
    pointer reaches it."""
    size = dialog.get_extents(Atspi.CoordType.SCREEN)
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{DIALOG_TITLE}$"],
                             capture_output=True, text=True).stdout.split()
    for window in windows:
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                                  text=True).stdout
        if f"Geometry: {size.width}x{size.height}" in geometry:
            subprocess.run(["xdotool", "windowmove", "--sync", window, "0", "0"], check=True)
            wait_until("the dialog to move", lambda: dialog.get_extents(
                Atspi.CoordType.SCREEN).x == 0, 10)
            return
    fail(f"no window of {size.width}x{size.height} titled {DIALOG_TITLE!r} among {windows}")


def stored_hack_line(home):
    with open(os.path.join(home, ".xscreensaver"), encoding="utf-8", errors="replace") as file:
        match = re.search(r"(glimmora --root[^\\\n]*)", file.read())
    return match.group(1).split() if match else None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    widgets = read_settings_file(sys.argv[1])
    home = sys.argv[2]
    settings = subprocess.Popen(["xscreensaver-settings"], stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(home, "settings.log"), "w"))
    try:
        application = wait_until("xscreensaver-settings on the accessibility bus",
                                 settings_application)
        for box in (w for w in widgets if w.tag == "boolean"):
            label = box.get("_label")
            for ticked in (True, False):
                before = stored_hack_line(home)
                button = wait_until("the Settings... button",
                                    lambda: find(application, "push button", "Settings..."))
                click(button)
                dialog = wait_until("the hack's Settings dialog", lambda: hack_dialog(application))
                bring_to_screen(dialog)
                check_box = wait_until(f"the box '{label}'",
                                       lambda: find(dialog, "check box", label))
                shown = check_box.get_state_set().contains(Atspi.StateType.CHECKED)
                if shown == ticked:
                    fail(f"'{label}' shows {'ticked' if shown else 'unticked'} for the stored "
                         f"{' '.join(before or [])!r}")
                click(check_box)
                wait_until(f"'{label}' to change", lambda: check_box.get_state_set().contains(
                    Atspi.StateType.CHECKED) == ticked, 10)
                click(find(dialog, "push button", "Save"))
                wait_until("the dialog to close", lambda: not hack_dialog(application))
                expected = ["glimmora"] + stored_line("XScreenSaver", widgets, box, ticked)
                wait_until(f"~/.xscreensaver to hold {' '.join(expected)!r} "
                           f"(it holds {' '.join(stored_hack_line(home) or [])!r})",
                           lambda: stored_hack_line(home) == expected, 10)
                state = "ticked" if ticked else "unticked"
                print(f"xscreensaver-settings: '{label}' {state}: stored {' '.join(expected)}")
    finally:
        settings.terminate()
        settings.wait(10)
    print("PASS")


if __name__ == "__main__":
    main()
