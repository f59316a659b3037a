"""The built page (tools/web/build.sh) in headless Chromium on SwiftShader:
the figure, the keys (F1's full screen too), the snapshot download, the
canvas following the window and the device scale, a hidden tab, and the
gallery's stills drawn by the page against the committed pictures
(docs/images, shown by the README and docs/keys.md).

    /usr/bin/python3 tests/web/page_test.py [BUILD_DIR]   (default: build-web)
"""

import os
import sys
import time
import unittest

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
        samples = pd.polar_samples(image)
        # Ten reflections: five mirrored pairs, so a turn of 72 degrees and
        # a mirror at each 36-degree boundary give the same picture.
        self.assertLess(pd.rotation_difference(samples, 72),
                        0.4 * pd.rotation_difference(samples, 36))
        self.assertLess(pd.wedge_mirror_difference(samples, 36),
                        0.4 * pd.wedge_mirror_difference(samples, 51))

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


class HiddenTab(PageTest):
    def test_a_hidden_tab_draws_nothing_until_shown_again(self):
        self.open_live()
        # The page notes its frame count at each change of visibility; the
        # test cannot look at a tab without bringing it to the front.
        self.page.script(
            "window.visibilityLog = [];"
            " document.addEventListener('visibilitychange', function() {"
            "   window.visibilityLog.push([document.visibilityState,"
            "                              Module._glimmoraFrameCount()]); })")
        driver = self.page.driver
        shown = driver.current_window_handle
        driver.switch_to.new_window("tab")
        time.sleep(1.5)
        driver.close()
        driver.switch_to.window(shown)
        self.page.wait_frames(3)
        log = self.page.script("return window.visibilityLog")
        self.assertEqual([state for state, _ in log], ["hidden", "visible"])
        self.assertEqual(log[0][1], log[1][1])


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


if __name__ == "__main__":
    result = unittest.main(argv=sys.argv[:1], exit=False, verbosity=2).result
    failed = len(result.failures) + len(result.errors)
    print("web: %d passed, %d failed" % (result.testsRun - failed, failed))
    sys.exit(1 if failed or not result.testsRun else 0)
