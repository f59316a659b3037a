"""The built page in headless Chromium on SwiftShader, driven by Selenium.

Shared by the page's test (tests/web/page_test.py) and the page's figures
(tools/web/measure-page.py): a local web server for the build folder, a
browser whose viewport is set to an exact size and device scale, and the
canvas read back as pixels.
"""

import contextlib
import io
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import numpy
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMEDRIVER = "/usr/bin/chromedriver"
BROWSER_FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader",
                 "--enable-unsafe-swiftshader", "--window-size=1400,1000"]


def free_port():
    with contextlib.closing(socket.socket()) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


@contextlib.contextmanager
def served(folder):
    """A web server for the folder on a free loopback port; yields its URL."""
    port = free_port()
    server = subprocess.Popen(
        [sys.executable, "-m", "http.server", "-b", "127.0.0.1", "-d", folder, str(port)],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 10
        while time.time() < deadline:
            with contextlib.closing(socket.socket()) as probe:
                if probe.connect_ex(("127.0.0.1", port)) == 0:
                    break
            time.sleep(0.05)
        yield f"http://127.0.0.1:{port}/index.html"
    finally:
        server.terminate()
        server.wait(timeout=10)


class Page:
    """One browser on the page, its downloads going to a folder of its own."""

    def __init__(self, url):
        self.url = url
        self.downloads = tempfile.mkdtemp(prefix="glimmora-downloads-")
        options = webdriver.ChromeOptions()
        for flag in BROWSER_FLAGS:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {
            "download.default_directory": self.downloads,
            "download.prompt_for_download": False,
        })
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.downloads, ignore_errors=True)

    def set_viewport(self, width, height, scale=1, touch=False):
        """The viewport's size and device scale; `touch` makes it a phone's:
        a mobile viewport with a touch screen (`pointer: coarse`)."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": touch, "maxTouchPoints": 5} if touch
                                    else {"enabled": False})

    def open(self, query="", width=640, height=480, scale=1, timeout=20, touch=False):
        """Loads the page at the viewport's size; returns the seconds from the
        start of loading to the end of the first frame."""
        self.set_viewport(width, height, scale, touch)
        self.driver.get(self.url + query)
        deadline = time.time() + timeout
        while self.frame_count() < 1:
            if time.time() > deadline:
                raise AssertionError("no frame within %d s" % timeout)
            time.sleep(0.05)
        return self.script("return Module._glimmoraFirstFrameAt()") / 1000.0

    def script(self, text):
        return self.driver.execute_script(text)

    def frame_count(self):
        return self.script(
            "return (typeof Module !== 'undefined' && Module.calledRun)"
            " ? Module._glimmoraFrameCount() : 0")

    def wait_frames(self, count, timeout=20):
        target = self.frame_count() + count
        deadline = time.time() + timeout
        while self.frame_count() < target:
            if time.time() > deadline:
                raise AssertionError("fewer than %d frames in %d s" % (count, timeout))
            time.sleep(0.02)

    def hold_all_pixels(self):
        """Keeps the page at all of the device's pixels from its next frame
        on, for a test that measures the canvas (the page draws fewer while
        its frames run late), and waits for that frame."""
        self.script("Module._glimmoraHoldAllPixels(1)")
        self.wait_frames(1)

    def pixel_ratio(self):
        """The drawing buffer's pixels per CSS pixel now."""
        return self.script("return Module._glimmoraPixelRatio()")

    def press(self, keys):
        """Sends keys to the page as a user types them (selenium Keys too)."""
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(*keys).perform()

    def touch(self, kind, points):
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})

    def tap(self, x, y):
        """A finger down and up again at a point of the viewport (CSS pixels)."""
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd", [])

    def tap_element(self, selector):
        x, y = self.driver.execute_script(
            "var r = document.querySelector(arguments[0]).getBoundingClientRect();"
            " return [r.left + r.width / 2, r.top + r.height / 2]", selector)
        self.tap(x, y)

    def swipe(self, x0, x1, y, step=10):
        """A finger drawn sideways from x0 to x1 in moves of `step` pixels."""
        self.touch("touchStart", [(x0, y)])
        direction = 1 if x1 > x0 else -1
        for x in range(x0 + direction * step, x1 + direction, direction * step):
            self.touch("touchMove", [(x, y)])
        self.touch("touchEnd", [])

    def record_warnings(self):
        """From the next load on, the page's console warnings are kept in
        window.consoleWarnings (they go to the console as well)."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.consoleWarnings = [];"
            " (function(warn) { console.warn = function() {"
            "   window.consoleWarnings.push(Array.prototype.join.call(arguments, ' '));"
            "   return warn.apply(console, arguments); }; })(console.warn);")})

    def look(self):
        """The page's current look as its share address's query."""
        return self.script("return Module.UTF8ToString(Module._glimmoraLookQuery())")

    def canvas_size(self):
        return tuple(self.script(
            "var c = document.getElementById('canvas'); return [c.width, c.height]"))

    def canvas(self):
        """The canvas as shown, RGB pixels as a float array (rows top first)."""
        shot = self.driver.find_element("id", "canvas").screenshot_as_png
        return numpy.asarray(Image.open(io.BytesIO(shot)).convert("RGB"), dtype=numpy.float64)

    def downloaded(self, name, timeout=10):
        path = os.path.join(self.downloads, name)
        deadline = time.time() + timeout
        while not os.path.exists(path) or os.path.exists(path + ".crdownload"):
            if time.time() > deadline:
                return None
            time.sleep(0.05)
        return path


def load_scaled_rate(rate):
    """A rate the test asks for, lowered as the machine's load grows past
    two runnable processes a core (tests/toolbox.sh's load_scaled_bound,
    for rates): on a machine shared with other work the browser gets less
    of it."""
    share = os.getloadavg()[0] / os.cpu_count() / 2
    return rate / max(1.0, share)


def polar_samples(image, radius_fraction=(0.1, 0.9), angles=360, radii=40):
    """Brightness on a polar grid about the picture's centre: rows are radii,
    columns whole degrees, nearest pixels."""
    grey = image.mean(axis=2)
    height, width = grey.shape
    centre_x, centre_y = (width - 1) / 2.0, (height - 1) / 2.0
    largest = min(width, height) / 2.0
    r = numpy.linspace(radius_fraction[0], radius_fraction[1], radii) * largest
    theta = numpy.radians(numpy.arange(angles) * 360.0 / angles)
    x = numpy.rint(centre_x + numpy.outer(r, numpy.cos(theta))).astype(int)
    y = numpy.rint(centre_y - numpy.outer(r, numpy.sin(theta))).astype(int)
    return grey[y, x]


def rotation_difference(samples, degrees):
    """Mean brightness difference between the picture and itself turned."""
    return float(numpy.abs(samples - numpy.roll(samples, degrees, axis=1)).mean())


def best_mirror_difference(samples):
    """The smallest mean difference between the picture and its reflection
    about any line through the centre, at whole degrees."""
    angles = samples.shape[1]
    best = None
    for axis in range(180):
        mirrored = samples[:, (2 * axis - numpy.arange(angles)) % angles]
        difference = float(numpy.abs(samples - mirrored).mean())
        best = difference if best is None else min(best, difference)
    return best


def brightness_centre(image):
    """Where the picture's light is centred, as fractions of its size."""
    grey = image.mean(axis=2)
    total = grey.sum()
    height, width = grey.shape
    y = (grey.sum(axis=1) * numpy.arange(height)).sum() / total
    x = (grey.sum(axis=0) * numpy.arange(width)).sum() / total
    return x / (width - 1), y / (height - 1)


def wedge_mirror_difference(samples, wedge_degrees):
    """How far the picture is from a kaleidoscope of wedges of the given
    whole-degree angle: each wedge boundary taken as a mirror for the half
    wedge on either side, boundaries at the best common offset, the median
    over the boundaries (an odd count of reflections leaves one seam that is
    no mirror)."""
    angles = samples.shape[1]
    half = max(1, wedge_degrees // 2)
    offsets = numpy.arange(1, half + 1)
    best = None
    for phase in range(wedge_degrees):
        per_boundary = []
        for boundary in range(phase, angles, wedge_degrees):
            after = samples[:, (boundary + offsets) % angles]
            before = samples[:, (boundary - offsets) % angles]
            per_boundary.append(float(numpy.abs(after - before).mean()))
        difference = float(numpy.median(per_boundary))
        best = difference if best is None else min(best, difference)
    return best


# The stills of docs/images as the gallery draws them (bench/gallery.cpp):
# name, size and the keys pressed before the first frame, in the page's
# `keys=` words. Seed 7 is the gallery's calendar second.
GALLERY_SEED = 7
GALLERY_STILLS = [
    ("default", 1280, 720, ""),
    ("glow-off", 480, 270, "S"),
    ("mirrors-off", 480, 270, "M"),
    ("digit-1", 480, 270, "1"),
    ("digit-8", 480, 270, "8"),
    ("reflections-6", 480, 270, "Left*40"),
    ("reflections-24", 480, 270, "Right*125"),
    ("reflections-7.5", 480, 270, "2,Right*5"),
    ("statistics", 1280, 720, "2,T,Right*5"),
]


def render_still(page, width, height, keys, seed=GALLERY_SEED, look=""):
    """The page's still for the keys (and a look's parameters), as its
    snapshot (P) saved it: exact canvas pixels, RGB, rows top first."""
    words = ",".join(word for word in (keys, "P") if word)
    page.open("?still=%d&keys=%s%s" % (seed, words, "&" + look if look else ""), width, height)
    return snapshot(page, width, height)


def snapshot(page, width, height):
    """The snapshot the page downloads next, as pixels; the file is removed."""
    name = "snap_%03d_x_%03d_1.png" % (width, height)
    path = page.downloaded(name)
    if path is None:
        raise AssertionError("the snapshot %s was not downloaded" % name)
    with Image.open(path) as picture:
        pixels = numpy.asarray(picture.convert("RGB"), dtype=numpy.float64)
    os.remove(path)
    return pixels


def difference_from(pixels, reference_path):
    """The largest and the mean difference of any channel, in levels, and the
    share of pixels more than 32 levels apart."""
    with Image.open(reference_path) as picture:
        reference = numpy.asarray(picture.convert("RGB"), dtype=numpy.float64)
    return difference(pixels, reference)


def difference(pixels, reference):
    """As difference_from, for two pictures at hand."""
    if reference.shape != pixels.shape:
        raise AssertionError("size %s, reference %s" % (pixels.shape, reference.shape))
    apart = numpy.abs(pixels - reference)
    far = float((apart.max(axis=2) > 32).mean())
    return float(apart.max()), float(apart.mean()), far
