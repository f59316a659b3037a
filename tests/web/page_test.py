"""The built page (tools/web/build.sh) in headless Chromium on SwiftShader:
the figure, the keys (F1's full screen too), the snapshot download, the
canvas following the window and the device scale, a hidden tab, the
gallery's stills drawn by the page against the committed pictures
(docs/images, shown by the README and docs/keys.md); on a phone's touch
screen the bar of commands and the swipe; a look shared by its address; the
page opened again offline with its manifest; hostile addresses; and the page
as an ambient display: the screen's wake lock, the pixel ratio the frames
can hold at a phone's device scale 3, and the pointer out of the way.

    /usr/bin/python3 tests/web/page_test.py [BUILD_DIR]   (default: build-web)
"""

import json
import os
import re
import sys
import time
import unittest
import urllib.parse

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(REPO, "tools", "web"))

import page_driver as pd  # noqa: E402
from PIL import Image  # noqa: E402
from selenium.webdriver.common.keys import Keys as KeyCodes  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build-web"))
# The overlay's text colour, (0.5, 0.5, 0.75) of full scale.
OVERLAY_COLOUR = (128, 128, 191)
# How far the page's stills may lie from the committed pictures, drawn by the
# desktop's driver: the mean difference in levels, and the share of pixels
# more than 32 levels apart (the overlay's glyphs come from another font).
STILL_MEAN_BOUND = 2.0
STILL_FAR_SHARE_BOUND = 0.005
# A phone's viewport in CSS pixels (at device scale 1 here, but for the
# pixel ratio's test: SwiftShader draws three times the pixels slowly), and
# a phone's device scale.
PHONE = (390, 844)
PHONE_SCALE = 3
# The frames a second the page must hold at the phone's viewport and device
# scale within its first 20 s (at the scale's own pixels SwiftShader draws
# 4 to 8); the last 4 s of the 20 are measured.
PHONE_RATE = 20
PHONE_SECONDS = 20
PHONE_MEASURED_SECONDS = 4
# The page's WebAssembly memory under any address is bounded by the page's
# own at the same size with the most reflections (the address's own parts
# are bounded to a few KB).
MOST_REFLECTIONS = "?reflections=60&still=7"


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = pd.served(BUILD)
        url = cls.server.__enter__()
        cls.page = pd.Page(url)

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        cls.server.__exit__(None, None, None)

    def open_live(self, width=640, height=480, scale=1):
        self.page.open("", width, height, scale)
        # These tests measure the canvas: all of its pixels.
        self.page.hold_all_pixels()
        # The line of keys lies over the canvas in its screenshots.
        self.page.script("document.getElementById('keys').style.display = 'none'")
        self.page.wait_frames(2)

    def after_keys(self, keys):
        self.page.press(keys)
        self.page.wait_frames(3)
        return self.page.canvas()


class Figure(PageTest):
    def test_whole_figure_centred_and_mirror_symmetric_at_72_degrees(self):
        self.open_live()
        self.assertEqual(self.page.canvas_size(), (640, 480))
        image = self.page.canvas()
        x, y = pd.brightness_centre(image)
        self.assertAlmostEqual(x, 0.5, delta=0.05)
        self.assertAlmostEqual(y, 0.5, delta=0.05)
        # Sampled every half degree: the live figure turns a degree a second,
        # so its mirrors lie between whole degrees, and pairs of whole
        # degrees can miss them by up to half of one (the mirrors' ratio
        # then reached 0.41 on some patterns; at half degrees 0.14-0.21).
        samples = pd.polar_samples(image, angles=720)
        # Ten reflections: five mirrored pairs, so a turn of 72 degrees and
        # a mirror at each 36-degree boundary give the same picture (the
        # arguments below are in half degrees).
        self.assertLess(pd.rotation_difference(samples, 144),
                        0.4 * pd.rotation_difference(samples, 72))
        self.assertLess(pd.wedge_mirror_difference(samples, 72),
                        0.4 * pd.wedge_mirror_difference(samples, 102))

    # The keys' pictures are stills on the gallery's seed, so that the same
    # pattern is measured every run; the keys reach the window procedure as
    # messages, as typed keys do (Keys below types them).
    def still(self, keys):
        return pd.polar_samples(pd.render_still(self.page, 640, 480, keys))

    def test_digit_1_gives_five_reflections(self):
        samples = self.still("1")
        at72 = pd.wedge_mirror_difference(samples, 72)
        self.assertLess(at72, 0.4 * pd.wedge_mirror_difference(samples, 36))
        self.assertLess(at72, 0.4 * pd.wedge_mirror_difference(samples, 51))

    def test_m_takes_the_mirror_symmetry_away(self):
        mirrored = self.still("")
        unmirrored = self.still("M")
        self.assertGreater(pd.best_mirror_difference(unmirrored),
                           4 * pd.best_mirror_difference(mirrored))
        self.assertGreater(pd.rotation_difference(unmirrored, 72),
                           4 * pd.rotation_difference(mirrored, 72))


class Keys(PageTest):
    def overlay_pixels(self, image):
        # Where the overlay's four lines stand in a 640 x 480 canvas.
        region = image[60:140, 40:320]
        close = abs(region - OVERLAY_COLOUR).max(axis=2) <= 3
        return int(close.sum())

    def test_t_shows_the_overlay_text(self):
        self.open_live()
        self.assertLess(self.overlay_pixels(self.page.canvas()), 20)
        self.assertGreater(self.overlay_pixels(self.after_keys("t")), 150)

    def test_t_shows_the_pixel_ratio_under_the_statistics(self):
        self.open_live()
        self.page.press(["t", "p"])
        image = pd.snapshot(self.page, 640, 480)
        # The fifth line, at 160 of the overlay's 480, under the four of
        # the scene.
        line = image[147:166, 40:320]
        self.assertGreater(int((abs(line - OVERLAY_COLOUR).max(axis=2) <= 3).sum()), 60)

    def test_p_downloads_the_frame_as_a_png_of_the_canvas_size(self):
        self.open_live()
        self.page.press("p")
        path = self.page.downloaded("snap_640_x_480_1.png")
        self.assertIsNotNone(path, os.listdir(self.page.downloads))
        with Image.open(path) as picture:
            picture.verify()
        with Image.open(path) as picture:
            self.assertEqual((picture.format, picture.size, picture.mode),
                             ("PNG", (640, 480), "RGB"))
            self.assertGreater(max(picture.convert("L").getextrema()), 64)
        os.remove(path)


    def test_f1_toggles_the_browsers_full_screen(self):
        self.open_live()
        fullscreen = "return document.fullscreenElement !== null"
        for expected in (True, False):
            self.page.press([KeyCodes.F1])
            deadline = time.time() + 5
            while self.page.script(fullscreen) != expected and time.time() < deadline:
                time.sleep(0.05)
            self.assertEqual(self.page.script(fullscreen), expected)
        # The key is the browser's business alone: the scene goes on.
        self.page.wait_frames(3)


class CanvasSize(PageTest):
    def assert_whole_figure(self, width, height):
        self.page.wait_frames(3)
        self.assertEqual(self.page.canvas_size(), (width, height))
        image = self.page.canvas()
        self.assertEqual(image.shape[:2], (height, width))
        x, y = pd.brightness_centre(image)
        self.assertAlmostEqual(x, 0.5, delta=0.06)
        self.assertAlmostEqual(y, 0.5, delta=0.06)
        samples = pd.polar_samples(image)
        self.assertLess(pd.rotation_difference(samples, 72),
                        0.4 * pd.rotation_difference(samples, 36))

    def test_canvas_follows_a_resize_and_back(self):
        self.open_live(640, 480)
        for width, height in ((800, 600), (640, 480)):
            self.page.set_viewport(width, height)
            self.assert_whole_figure(width, height)

    def test_device_scale_2_gives_twice_the_pixels(self):
        self.open_live(400, 300, scale=2)
        self.assertEqual(self.page.canvas_size(), (800, 600))
        css = self.page.script(
            "var r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.width, r.height]")
        self.assertEqual(css, [400, 300])


# Counts the page's animation frames (window.animationFrames) from the
# page's first script on.
COUNT_ANIMATION_FRAMES = """
window.animationFrames = 0;
(function(request) {
  window.requestAnimationFrame = function(callback) {
    return request.call(window, function(time) { ++window.animationFrames; callback(time); });
  };
})(window.requestAnimationFrame);
"""


def add_page_script(page, source):
    """A script run first on every page the browser loads from now on; the
    identifier to take it away again."""
    return page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                       {"source": source})["identifier"]


def remove_page_script(page, identifier):
    page.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                {"identifier": identifier})


def hide_page_for(page, seconds):
    """Hides the page behind a tab of its own for a while, then shows it
    again: the test cannot look at a tab without bringing it to the front."""
    driver = page.driver
    shown = driver.current_window_handle
    driver.switch_to.new_window("tab")
    time.sleep(seconds)
    driver.close()
    driver.switch_to.window(shown)


class HiddenTab(PageTest):
    def test_a_hidden_tab_draws_nothing_until_shown_again(self):
        script = add_page_script(self.page, COUNT_ANIMATION_FRAMES)
        try:
            self.open_live()
        finally:
            remove_page_script(self.page, script)
        # The page notes its frames and animation frames at each change of
        # visibility.
        self.page.script(
            "window.visibilityLog = [];"
            " document.addEventListener('visibilitychange', function() {"
            "   window.visibilityLog.push([document.visibilityState,"
            "     Module._glimmoraFrameCount(), window.animationFrames, performance.now()]); })")
        hide_page_for(self.page, 1.5)
        self.page.wait_frames(3)
        log = self.page.script("return window.visibilityLog")
        self.assertEqual([entry[0] for entry in log], ["hidden", "visible"])
        (_, frames0, animation0, at0), (_, frames1, animation1, at1) = log
        print("hidden for %.2f s: %d frames drawn, %d animation frames"
              % ((at1 - at0) / 1000, frames1 - frames0, animation1 - animation0))
        self.assertGreater(at1 - at0, 1000)
        self.assertEqual(frames1, frames0)
        self.assertEqual(animation1, animation0)


class GalleryStills(PageTest):
    def test_stills_lie_within_the_bound_of_the_committed_pictures(self):
        for name, width, height, keys in pd.GALLERY_STILLS:
            with self.subTest(still=name):
                pixels = pd.render_still(self.page, width, height, keys)
                largest, mean, far = pd.difference_from(
                    pixels, os.path.join(REPO, "docs", "images", name + ".png"))
                print("%-16s largest %3d  mean %.2f  beyond 32 levels %.3f%%" %
                      (name, largest, mean, 100 * far))
                self.assertLess(mean, STILL_MEAN_BOUND)
                self.assertLess(far, STILL_FAR_SHARE_BOUND)


def look_of(query):
    return dict(urllib.parse.parse_qsl(query))


class Touch(PageTest):
    """A phone: a mobile viewport with a touch screen, touches sent through
    the DevTools protocol as a finger's."""

    def bar_shown(self):
        return self.page.script(
            "var bar = document.getElementById('bar');"
            " return !bar.hidden && bar.getBoundingClientRect().height > 0")

    def test_a_tap_shows_the_bar_of_labelled_buttons_which_hides_again(self):
        width, height = PHONE
        self.page.open("", width, height, touch=True)
        self.page.hold_all_pixels()
        self.assertTrue(self.page.script("return matchMedia('(pointer: coarse)').matches"))
        self.assertIn("Tap", self.page.script("return document.getElementById('keys').textContent"))
        # Hidden, the bar is nothing on the page: the canvas has it all.
        self.assertFalse(self.bar_shown())
        self.assertEqual(self.page.script(
            "return document.elementFromPoint(%d, %d).id" % (width // 2, height - 5)), "canvas")
        self.assertEqual(self.page.canvas_size(), (width, height))
        self.page.tap(width // 2, height // 2)
        self.assertTrue(self.bar_shown())
        labels = self.page.script(
            "return Array.from(document.querySelectorAll('#bar > *'),"
            " function(b) { return [b.tagName, b.textContent.trim()]; })")
        # The last keeps the screen on: this browser has a wake lock.
        self.assertEqual(len(labels), 11)
        for tag, label in labels:
            self.assertEqual(tag, "BUTTON")
            self.assertTrue(label)
        deadline = time.time() + 10
        while self.bar_shown() and time.time() < deadline:
            time.sleep(0.2)
        self.assertFalse(self.bar_shown())
        self.page.wait_frames(2)

    def still_through_bar(self, buttons):
        """The gallery's still at a phone's size with the bar's buttons
        tapped after its frame, then its Snapshot."""
        width, height = PHONE
        self.page.open("?still=%d" % pd.GALLERY_SEED, width, height, touch=True)
        self.page.tap(width // 2, height // 3)
        for button in buttons + ["Snapshot"]:
            index = self.page.script(
                "return Array.from(document.querySelectorAll('#bar button'),"
                " function(b) { return b.textContent.trim(); }).indexOf(%r)" % button)
            self.assertGreaterEqual(index, 0, button)
            self.page.tap_element("#bar button:nth-of-type(%d)" % (index + 1))
        return pd.snapshot(self.page, width, height)

    def still_through_keys(self, keys):
        width, height = PHONE
        self.page.open("?still=%d" % pd.GALLERY_SEED, width, height)
        self.page.press(keys + ["p"])
        return pd.snapshot(self.page, width, height)

    def test_the_bars_buttons_do_what_the_keys_do(self):
        # Tapped buttons and typed keys after the still's frame give the same
        # next frame, pixel for pixel, and each differs from the still alone.
        plain = self.still_through_bar([])
        cases = [
            (["Fewer reflections"] * 3, [KeyCodes.ARROW_LEFT] * 3),
            (["More reflections"] * 3, [KeyCodes.ARROW_RIGHT] * 3),
            (["Preset 1"], ["1"]),
            (["Mirrors"], ["m"]),
            (["Glow"], ["s"]),
            (["New pattern"], [KeyCodes.ARROW_DOWN]),
        ]
        tapped = {}
        for buttons, keys in cases:
            with self.subTest(buttons=buttons):
                tapped[buttons[0]] = self.still_through_bar(buttons)
                typed = self.still_through_keys(keys)
                largest, _, _ = pd.difference(tapped[buttons[0]], typed)
                self.assertEqual(largest, 0)
                self.assertGreater(pd.difference(tapped[buttons[0]], plain)[1], 0.5)
        # As the keys' own tests see them: five reflections after the first
        # preset, no mirror symmetry without the mirrors.
        samples = pd.polar_samples(tapped["Preset 1"])
        at72 = pd.wedge_mirror_difference(samples, 72)
        self.assertLess(at72, 0.4 * pd.wedge_mirror_difference(samples, 36))
        self.assertGreater(pd.best_mirror_difference(pd.polar_samples(tapped["Mirrors"])),
                           4 * pd.best_mirror_difference(pd.polar_samples(plain)))

    def test_statistics_and_full_screen_buttons(self):
        width, height = PHONE
        self.page.open("", width, height, touch=True)
        self.page.hold_all_pixels()
        self.page.script("document.getElementById('keys').style.display = 'none'")
        overlay = lambda image: int(
            (abs(image[60:140, 40:320] - OVERLAY_COLOUR).max(axis=2) <= 3).sum())
        # The bar lies at the bottom, the overlay's lines at the top.
        self.assertLess(overlay(self.page.canvas()), 20)
        self.page.tap(width // 2, height // 3)
        self.page.tap_element("#bar button:nth-of-type(7)")
        self.page.wait_frames(3)
        self.assertGreater(overlay(self.page.canvas()), 150)
        self.page.tap_element("#bar button:nth-of-type(10)")
        deadline = time.time() + 5
        while not self.page.script("return document.fullscreenElement !== null") \
                and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.page.script("return document.fullscreenElement !== null"))
        self.page.script("document.exitFullscreen()")

    def test_a_sideways_swipe_steps_the_reflections_as_the_arrows_do(self):
        width, height = PHONE
        self.page.open("", width, height, touch=True)
        self.page.script("document.getElementById('keys').style.display = 'none'")
        self.assertEqual(look_of(self.page.look())["reflections"], "10")
        # 120 pixels right: ten steps of the arrow, one reflection more.
        self.page.swipe(100, 220, height // 2)
        self.page.wait_frames(2)
        self.assertEqual(look_of(self.page.look())["reflections"], "11")
        # 720 pixels left in three strokes: sixty steps, down to five.
        for start in (350, 350, 170):
            self.page.swipe(start, 50, height // 2)
        self.page.wait_frames(3)
        self.assertEqual(look_of(self.page.look())["reflections"], "5")
        self.assertFalse(self.page.script("return !document.getElementById('bar').hidden"))
        samples = pd.polar_samples(self.page.canvas())
        self.assertLess(pd.wedge_mirror_difference(samples, 72),
                        0.4 * pd.wedge_mirror_difference(samples, 36))


class SharedLook(PageTest):
    def test_the_share_address_gives_the_same_look_and_still_elsewhere(self):
        self.page.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
            "origin": self.page.url.rsplit("/", 1)[0]})
        self.open_live()
        keys = ["2"] + [KeyCodes.ARROW_RIGHT] * 5 + ["m", "s"]
        self.after_keys(keys)
        self.page.press(["l"])
        deadline = time.time() + 5
        while "Link" not in self.page.script(
                "return document.getElementById('status').textContent") \
                and time.time() < deadline:
            time.sleep(0.05)
        address = self.page.driver.execute_async_script(
            "var done = arguments[0]; navigator.clipboard.readText().then(done,"
            " function(error) { done('no clipboard: ' + error); })")
        self.assertTrue(address.startswith(self.page.url + "?"), address)
        self.assertIn(address, self.page.script(
            "return document.getElementById('status').textContent"))
        query = address.split("?", 1)[1]
        shared = look_of(query)
        self.assertEqual(
            {name: shared[name] for name in ("reflections", "mirrors", "glow")},
            {"reflections": "7.5", "mirrors": "0", "glow": "0"})
        seed = int(shared["seed"])
        # Another browser, the same address: the same look, the same seed.
        other = pd.Page(self.page.url)
        try:
            other.open(address[len(self.page.url):])
            self.assertEqual(other.look(), query)
            look = "reflections=%s&mirrors=0&glow=0" % shared["reflections"]
            received = pd.render_still(other, 640, 480, "", seed=seed, look=look)
        finally:
            other.close()
        sent = pd.render_still(self.page, 640, 480, "2,Right*5,M,S", seed=seed)
        largest, mean, far = pd.difference(received, sent)
        print("shared still, seed %d: largest %d mean %.3f beyond 32 levels %.3f%%"
              % (seed, largest, mean, 100 * far))
        self.assertLess(mean, STILL_MEAN_BOUND)
        self.assertLess(far, STILL_FAR_SHARE_BOUND)


# Logs the page's screen wake locks (window.wakeLog) from its first script
# on: each request, with the page's visibility and the frames drawn by then,
# and each lock granted and let go.
WAKE_LOG = """
window.wakeLog = [];
(function() {
  if (!window.WakeLock) return;
  var request = WakeLock.prototype.request;
  WakeLock.prototype.request = function() {
    var frames = typeof Module !== 'undefined' && Module.calledRun ? Module._glimmoraFrameCount() : 0;
    window.wakeLog.push(['request', document.visibilityState, frames]);
    return request.apply(this, arguments).then(function(lock) {
      window.wakeLog.push(['granted', document.visibilityState]);
      lock.addEventListener('release', function() {
        window.wakeLog.push(['released', document.visibilityState]);
      });
      return lock;
    });
  };
})();
"""

# A browser without a wake lock, its page's errors kept in window.pageErrors.
NO_WAKE_LOCK = """
delete Navigator.prototype.wakeLock;
window.pageErrors = [];
window.addEventListener('error', function(event) { window.pageErrors.push(event.message); });
window.addEventListener('unhandledrejection', function(event) {
  window.pageErrors.push(String(event.reason));
});
"""


class ScreenKeptOn(PageTest):
    def wake_log(self, expected, timeout=10):
        """The wake locks' log (kind and visibility) once it is as long as
        `expected`, or as it is after `timeout` seconds."""
        deadline = time.time() + timeout
        while True:
            log = [entry[:2] for entry in self.page.script("return window.wakeLog")]
            if len(log) >= len(expected) or time.time() > deadline:
                return log
            time.sleep(0.05)

    def status(self):
        return self.page.script("return document.getElementById('status').textContent")

    def test_the_screen_kept_on_while_shown_and_drawing_and_let_sleep(self):
        script = add_page_script(self.page, WAKE_LOG)
        try:
            self.page.open("")
        finally:
            remove_page_script(self.page, script)
        # Asked for once the scene has drawn.
        expected = [["request", "visible"], ["granted", "visible"]]
        self.assertEqual(self.wake_log(expected), expected)
        self.assertGreaterEqual(self.page.script("return window.wakeLog[0][2]"), 1)
        # Hidden, the browser lets the lock go; shown, the page asks again.
        hide_page_for(self.page, 1)
        expected += [["released", "hidden"], ["request", "visible"], ["granted", "visible"]]
        self.assertEqual(self.wake_log(expected), expected)
        # W lets the screen sleep: the lock goes, and none is asked for when
        # the page is shown again.
        self.page.press(["w"])
        expected += [["released", "visible"]]
        self.assertEqual(self.wake_log(expected), expected)
        self.assertIn("The screen may sleep", self.status())
        self.assertEqual(self.page.script(
            "return document.getElementById('wake').getAttribute('aria-pressed')"), "false")
        hide_page_for(self.page, 1)
        self.page.wait_frames(3)
        self.assertEqual(self.wake_log(expected + [None], timeout=1), expected)
        # W again keeps it on.
        self.page.press(["w"])
        expected += [["request", "visible"], ["granted", "visible"]]
        self.assertEqual(self.wake_log(expected), expected)
        self.assertIn("The screen stays on", self.status())
        # The bar's button does what W does.
        self.page.driver.find_element("id", "canvas").click()
        self.page.driver.find_element("id", "wake").click()
        expected += [["released", "visible"]]
        self.assertEqual(self.wake_log(expected), expected)
        self.assertIn("The screen may sleep", self.status())
        print("wake locks: " + ", ".join("%s (%s)" % tuple(entry) for entry in expected))

    def test_without_a_wake_lock_the_page_draws_and_has_no_button(self):
        script = add_page_script(self.page, NO_WAKE_LOCK)
        try:
            self.page.open("")
        finally:
            remove_page_script(self.page, script)
        self.assertFalse(self.page.script("return 'wakeLock' in navigator"))
        self.assertTrue(self.page.script("return document.getElementById('wake').hidden"))
        self.page.press(["w"])
        deadline = time.time() + 5
        while "cannot keep the screen on" not in self.status() and time.time() < deadline:
            time.sleep(0.05)
        self.assertIn("cannot keep the screen on", self.status())
        hide_page_for(self.page, 0.5)
        self.page.wait_frames(5)
        self.assertEqual(self.page.script("return window.pageErrors"), [])


class PixelRatio(PageTest):
    """The drawing buffer at the pixel ratio the page's frames can hold: at
    a phone's viewport and device scale SwiftShader draws far fewer than 20
    frames a second at all of the device's pixels."""

    def test_a_phone_settles_at_a_ratio_that_holds_the_rate_and_snaps_all_pixels(self):
        width, height = PHONE
        opened = time.time()
        self.page.open("", width, height, PHONE_SCALE, touch=True)
        read = ("return [Module._glimmoraFrameCount(), performance.now(),"
                " Module._glimmoraPixelRatio()]")
        samples = []
        while time.time() - opened < PHONE_SECONDS:
            samples.append([time.time() - opened] + self.page.script(read))
            time.sleep(0.25)
        end = samples[-1]
        first = next(sample for sample in samples
                     if sample[0] >= end[0] - PHONE_MEASURED_SECONDS)
        rate = (end[1] - first[1]) * 1000.0 / (end[2] - first[2])
        ratio = end[3]
        changed = [later[0] for earlier, later in zip(samples, samples[1:])
                   if later[3] != earlier[3]]
        bound = pd.load_scaled_rate(PHONE_RATE)
        print("phone %d x %d at %d: ratio %.2f (canvas %d x %d), settled %.1f s after opening;"
              " %.1f frames a second over %.1f to %.1f s (bound %.1f, load %.1f)"
              % (width, height, PHONE_SCALE, ratio, *self.page.canvas_size(),
                 changed[-1] if changed else 0, rate, first[0], end[0], bound,
                 os.getloadavg()[0]))
        self.assertLess(ratio, PHONE_SCALE)
        self.assertGreaterEqual(ratio, 0.5)
        self.assertGreaterEqual(rate, bound)
        # The canvas keeps its place and size on the page; its buffer has
        # the ratio's pixels (halves rounded up).
        self.assertEqual(self.page.script(
            "var r = document.getElementById('canvas').getBoundingClientRect();"
            " return [r.width, r.height]"), [width, height])
        self.assertEqual(self.page.canvas_size(),
                         (int(width * ratio + 0.5), int(height * ratio + 0.5)))
        # A snapshot has all of the device's pixels, then the page goes on
        # at its ratio.
        self.page.press(["p"])
        snapshot = pd.snapshot(self.page, width * PHONE_SCALE, height * PHONE_SCALE)
        self.assertEqual(snapshot.shape, (height * PHONE_SCALE, width * PHONE_SCALE, 3))
        self.assertGreater(snapshot.mean(), 10)
        self.page.wait_frames(3)
        self.assertLess(self.page.pixel_ratio(), PHONE_SCALE)


class Pointer(PageTest):
    def cursor(self):
        return self.page.script(
            "return getComputedStyle(document.getElementById('canvas')).cursor")

    def move_mouse(self, x, y):
        self.page.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                         {"type": "mouseMoved", "x": x, "y": y})

    def test_a_still_pointer_hides_in_full_screen_and_shows_when_moved(self):
        self.open_live()
        self.page.press([KeyCodes.F1])
        deadline = time.time() + 5
        while not self.page.script("return document.fullscreenElement !== null") \
                and time.time() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.page.script("return document.fullscreenElement !== null"))
        try:
            self.move_mouse(300, 200)
            moved = time.time()
            self.assertEqual(self.cursor(), "auto")
            while self.cursor() != "none" and time.time() < moved + 10:
                time.sleep(0.05)
            hidden_after = time.time() - moved
            self.assertEqual(self.cursor(), "none")
            self.assertGreater(hidden_after, 2.5)
            self.move_mouse(310, 205)
            self.assertEqual(self.cursor(), "auto")
            print("pointer hidden %.1f s after the last motion, shown again on motion"
                  % hidden_after)
        finally:
            self.page.script("document.exitFullscreen()")



class Installable(unittest.TestCase):
    """The page opened again without a network, from its service worker's
    cache; its web app manifest as the browser reads it."""

    def test_a_second_visit_offline_draws_the_figure(self):
        server = pd.served(BUILD)
        url = server.__enter__()
        page = pd.Page(url)
        try:
            page.open()
            with open(os.path.join(REPO, "CMakeLists.txt")) as lists:
                version = re.search(r"project\(Glimmora VERSION ([0-9.]+)", lists.read()).group(1)
            kept = page.driver.execute_async_script(
                "var done = arguments[0]; navigator.serviceWorker.ready.then(function() {"
                "  var wait = function() { caches.keys().then(function(names) {"
                "    if (names.length == 0) return setTimeout(wait, 100);"
                "    caches.open(names[0]).then(function(c) { return c.keys(); })"
                "      .then(function(r) { if (r.length < 7) return setTimeout(wait, 100);"
                "        done([names, r.map(function(q) { return q.url; })]); }); }); };"
                "  wait(); })")
            names, files = kept
            self.assertEqual(names, ["glimmora-" + version])
            self.assertEqual(sorted(f.rsplit("/", 1)[1] for f in files),
                             ["", "glimmora.js", "glimmora.wasm", "icon-192.png", "icon-512.png",
                              "index.html", "manifest.webmanifest"])
            # No network at all: the browser's offline mode and no server.
            server.__exit__(None, None, None)
            server = None
            page.driver.execute_cdp_cmd("Network.enable", {})
            page.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
                "offline": True, "latency": 0, "downloadThroughput": -1,
                "uploadThroughput": -1})
            page.open("?reflections=5")
            self.assertTrue(page.script("return navigator.serviceWorker.controller !== null"))
            page.hold_all_pixels()
            page.script("document.getElementById('keys').style.display = 'none'")
            page.wait_frames(3)
            # At half degrees, as the figure's own test samples it (its
            # mirrors lie between whole degrees).
            samples = pd.polar_samples(page.canvas(), angles=720)
            self.assertLess(pd.wedge_mirror_difference(samples, 144),
                            0.4 * pd.wedge_mirror_difference(samples, 72))
        finally:
            page.close()
            if server:
                server.__exit__(None, None, None)

    def test_the_manifest_names_the_page_its_icons_and_full_screen(self):
        with pd.served(BUILD) as url:
            page = pd.Page(url)
            try:
                page.open()
                read = page.driver.execute_cdp_cmd("Page.getAppManifest", {})
            finally:
                page.close()
        self.assertEqual(read["errors"], [])
        manifest = json.loads(read["data"])
        self.assertEqual(manifest["name"], "Glimmora")
        self.assertEqual(manifest["display"], "fullscreen")
        self.assertEqual(manifest["background_color"], "#000000")
        self.assertTrue(os.path.exists(os.path.join(BUILD, manifest["start_url"])))
        sizes = {}
        for icon in manifest["icons"]:
            with Image.open(os.path.join(BUILD, icon["src"])) as picture:
                self.assertEqual(picture.format, "PNG")
                self.assertEqual("%dx%d" % picture.size, icon["sizes"])
                sizes[picture.size[0]] = picture
        self.assertEqual(sorted(sizes), [192, 512])


# Hostile addresses: the part that breaks the rules, and how many warnings
# the page must give for it.
HOSTILE_ADDRESSES = [
    ("huge count", "?still=7&keys=Right*2000000000", 1),
    ("count beyond 64 bits", "?still=7&keys=Left*" + "9" * 40, 1),
    ("too many presses", "?still=7&keys=" + ",".join(["Right*500"] * 5), 1),
    ("too many words", "?still=7&keys=" + ",".join(["M"] * 100), 1),
    ("very long parameter", "?still=7&keys=" + "Right" * 20000, 1),
    ("very long address", "?seed=" + "7" * 100000, 1),
    ("negative values", "?still=-7&seed=-1&reflections=-40", 3),
    ("non-numeric values", "?still=abc&seed=x&reflections=lots&mirrors=maybe", 4),
    ("exponent and infinity", "?reflections=1e999&seed=Infinity", 2),
    ("unknown keys", "?still=7&keys=Escape,F13,Home,%00", 4),
    ("unknown parameters", "?colour=red&%ff%fe=1&__proto__=x", 3),
    ("repeated parameters", "?seed=1&seed=2&seed=3&glow=0&glow=1", 3),
    ("many parameters", "?" + "&".join("p%d=1" % i for i in range(1000)), 17),
]


class HostileAddresses(PageTest):
    def test_each_draws_the_figure_in_bounded_memory_with_one_warning_each(self):
        self.page.record_warnings()
        plain_seconds = self.page.open("")
        self.page.open(MOST_REFLECTIONS)
        bound = self.page.script("return Module._glimmoraMemoryBytes()")
        print("plain page: first frame %.2f s; memory bound (%s) %.1f MB"
              % (plain_seconds, MOST_REFLECTIONS, bound / 1e6))
        for name, query, warnings in HOSTILE_ADDRESSES:
            with self.subTest(address=name):
                seconds = self.page.open(query)
                self.page.script("document.getElementById('keys').style.display = 'none'")
                memory = self.page.script("return Module._glimmoraMemoryBytes()")
                given = [text for text in self.page.script("return window.consoleWarnings")
                         if text.startswith("glimmora: address:")]
                # A figure is dark now and then as its tiles drift: a few
                # looks half a second apart, not one.
                image = self.page.canvas()
                for _ in range(4):
                    if image.mean() > 10:
                        break
                    time.sleep(0.5)
                    image = self.page.canvas()
                x, y = pd.brightness_centre(image)
                print("%-22s first frame %.2f s, memory %.1f MB, %d warnings, mean level %.0f"
                      % (name, seconds, memory / 1e6, len(given), image.mean()))
                self.assertEqual(len(given), warnings, given)
                self.assertLessEqual(memory, bound)
                self.assertLess(seconds, max(10, 3 * plain_seconds))
                self.assertGreater(image.mean(), 10)
                self.assertAlmostEqual(x, 0.5, delta=0.06)
                self.assertAlmostEqual(y, 0.5, delta=0.06)


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("web: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed or not result.testsRun else 0)
