#!/usr/bin/env python3
"""The hack's settings file as the savers' dialogs read it.

XScreenSaver's settings and Xfce's saver dialog both build their options
from packaging/glimmora.xml and store what the user picks as the hack's
command line, each by its own rules:

- XScreenSaver (its documented file format): a box adds its arg-set when
  ticked and its arg-unset when not, so a box with only arg-unset starts
  ticked and one with only arg-set starts unticked; a number adds its arg
  with '%' replaced by the value, nothing when the value is the default.
- Xfce (its Configure dialog): any of arg, arg-set and arg-unset is the
  element's one switch (the last one written wins); a box starts ticked only
  with a non-empty 'default' attribute, adds its switch when ticked and
  nothing when not; a number always adds its arg with '%' replaced by the
  whole value.

Every stored command line is read back with the program's own option words
(from its --help): each word must be one it knows, and what each box and the
slider store must mean the same to the program in both dialogs, the same as
the box's label says, and the dialogs' first state the program's defaults.
Prints the table of options and what each dialog stores.

    test_saver_settings.py SETTINGS_XML PROGRAM
"""

import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# What ticking each box means to the user: the scene setting it changes and
# the value it gives it.
BOX_MEANINGS = {
    "no-mirrors": ("mirrors", False),
    "no-glow": ("glow", False),
}
SWITCH_ATTRIBUTES = ("arg", "arg-set", "arg-unset")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def widgets(element):
    """The file's widgets in order, groups opened."""
    for child in element:
        if child.tag in ("hgroup", "vgroup"):
            yield from widgets(child)
        else:
            yield child


def read_settings_file(path):
    root = ET.parse(path).getroot()
    if root.tag != "screensaver" or root.get("name") != "glimmora":
        fail(f"{path} is no settings file of the hack glimmora")
    return list(widgets(root))


# --- XScreenSaver's rules ---------------------------------------------------


def xscreensaver_first_state(widget):
    if widget.tag == "boolean":
        return widget.get("arg-set") is None
    if widget.tag == "number":
        return number(widget.get("default"))
    return None


def xscreensaver_stores(widget, state):
    if widget.tag == "command":
        return [widget.get("arg")]
    if widget.tag == "boolean":
        switch = widget.get("arg-set") if state else widget.get("arg-unset")
        return [switch] if switch else []
    if widget.tag == "number":
        if state == number(widget.get("default")):
            return []
        return [widget.get("arg").replace("%", str(state), 1)]
    return []


# --- Xfce's rules -----------------------------------------------------------


def xfce_switch(widget):
    switch = None
    for name, value in widget.attrib.items():  # in the order written
        if name.lstrip("_") in SWITCH_ATTRIBUTES:
            switch = value
    return switch


def xfce_kind(widget):
    if widget.get("type"):
        return widget.get("type")
    return "checkbox" if xfce_switch(widget) is not None else None


def xfce_first_state(widget):
    kind = xfce_kind(widget)
    if kind == "checkbox":
        return bool(widget.get("default", ""))
    if kind == "slider":
        return number(widget.get("default"))
    return None


def xfce_stores(widget, state):
    # The dialog stores the options only: the saver runs the theme's Exec,
    # which holds --root, with them.
    kind = xfce_kind(widget)
    if kind == "checkbox":
        return [xfce_switch(widget)] if state else []
    if kind == "slider":
        value = int(state) if float(state).is_integer() else state
        return [xfce_switch(widget).replace("%", str(value))]
    return []


DIALOGS = {
    "XScreenSaver": (xscreensaver_first_state, xscreensaver_stores),
    "Xfce": (xfce_first_state, xfce_stores),
}


def number(text):
    value = float(text)
    return int(value) if value.is_integer() and "." not in text else value


# --- The program's reading of a command line --------------------------------


class ProgramOptions:
    """The program's on/off switches and numbers, from its --help lines
    ("--glow, --no-glow   the glow on (default) or off",
    "--reflections N   4 to 60 reflections, default 10; ...")."""

    def __init__(self, program):
        help_text = subprocess.run([program, "--help"], capture_output=True, text=True,
                                   timeout=60, check=True).stdout
        self.switches = {}  # word -> (setting, value)
        self.defaults = {}
        self.numbers = {}  # word -> setting
        for line in help_text.splitlines():
            pair = re.match(r"\s*--([a-z-]+), --no-\1\s+.*\bon \(default\)", line)
            if pair:
                setting = pair.group(1)
                self.switches["--" + setting] = (setting, True)
                self.switches["--no-" + setting] = (setting, False)
                self.defaults[setting] = True
            valued = re.match(r"\s*--([a-z-]+) N\s+.*\bdefault (\d+)", line)
            if valued:
                self.numbers["--" + valued.group(1)] = valued.group(1)
                self.defaults[valued.group(1)] = float(valued.group(2))
        if not self.switches or not self.numbers:
            fail(f"no scene options found in {program} --help:\n{help_text}")

    def read(self, words):
        settings = dict(self.defaults)
        words = list(words)
        while words:
            word = words.pop(0)
            if word == "--root":
                continue
            if word in self.switches:
                setting, value = self.switches[word]
                settings[setting] = value
            elif word in self.numbers and words:
                settings[self.numbers[word]] = float(words.pop(0))
            else:
                fail(f"the program does not know the stored word {word!r}")
        return settings


def stored_line(dialog, widgets_in_file, changed=None, state=None):
    first_state, stores = DIALOGS[dialog]
    words = []
    for widget in widgets_in_file:
        value = state if widget is changed else first_state(widget)
        for switch in stores(widget, value):
            words += switch.split()
    return words


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    widgets_in_file = read_settings_file(sys.argv[1])
    program = ProgramOptions(sys.argv[2])
    defaults = program.read([])

    rows = []
    for dialog in DIALOGS:
        line = stored_line(dialog, widgets_in_file)
        if program.read(line) != defaults:
            fail(f"{dialog}'s dialog opens on {' '.join(line)!r}, not the program's defaults")
        rows.append(("(as it opens)", dialog, "", line))

    boxes = [w for w in widgets_in_file if w.tag == "boolean"]
    for box in boxes:
        label = box.get("_label")
        shown = {dialog: "ticked" if first_state(box) else "unticked"
                 for dialog, (first_state, _) in DIALOGS.items()}
        if len(set(shown.values())) != 1:
            fail(f"'{label}' opens " + ", ".join(f"{state} in {dialog}"
                                                 for dialog, state in shown.items()))
        for ticked in (True, False):
            state = "ticked" if ticked else "unticked"
            lines = {dialog: stored_line(dialog, widgets_in_file, box, ticked) for dialog in DIALOGS}
            readings = {dialog: program.read(line) for dialog, line in lines.items()}
            if len({str(reading) for reading in readings.values()}) != 1:
                fail(f"'{label}' {state} means different things: " + "; ".join(
                    f"{dialog} stores {' '.join(lines[dialog])!r}, read as {readings[dialog]}"
                    for dialog in DIALOGS))
            for dialog in DIALOGS:
                rows.append((label, dialog, state, lines[dialog]))
            if box.get("id") not in BOX_MEANINGS:
                fail(f"the test does not know what the box {box.get('id')!r} means")
            setting, ticked_value = BOX_MEANINGS[box.get("id")]
            expected = dict(defaults, **{setting: ticked_value if ticked else not ticked_value})
            reading = next(iter(readings.values()))
            if reading != expected:
                fail(f"'{label}' {state} is read as {reading}, not {expected}")

    for slider in (w for w in widgets_in_file if w.tag == "number"):
        for value in (number(slider.get("low")), number(slider.get("default")),
                      number(slider.get("high"))):
            readings = {}
            for dialog in DIALOGS:
                line = stored_line(dialog, widgets_in_file, slider, value)
                readings[dialog] = program.read(line)
                rows.append((slider.get("_label"), dialog, str(value), line))
            expected = dict(defaults, **{slider.get("id"): float(value)})
            for dialog, got in readings.items():
                if got != expected:
                    fail(f"{dialog}: {slider.get('_label')} at {value} is read as {got}")

    width = max(len(row[0]) for row in rows)
    for option, dialog, state, line in rows:
        print(f"{option:<{width}}  {dialog:<12}  {state:<9}  {' '.join(line)}")
    print("PASS")


if __name__ == "__main__":
    main()
