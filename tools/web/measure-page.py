"""The page's figures in headless Chromium on SwiftShader: the sizes of
glimmora.wasm and glimmora.js, the time to the first frame, and frames a
second (with the milliseconds of the program's own drawing per frame) at
1024 x 768 and 640 x 480, with the glow and without, and the same at a
phone's viewport: 390 x 844 CSS pixels at device scale 3 (1170 x 2532
pixels), a touch screen. Each with the pixel ratio the page settled at:
the frames are counted once the ratio has not changed for 3 s (or after
20 s), and the ratio is shown as it was at the end and, if it changed while
they were counted, as it was at the start.

    /usr/bin/python3 tools/web/measure-page.py [BUILD_DIR] [SECONDS]

BUILD_DIR defaults to build-web, SECONDS (of each measurement) to 10. The
page paces itself at 30 frames a second, as the program does. A build from
before the page chose its own ratio draws at the device's.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver as pd  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


PHONE = (390, 844, 3)


# The drawing buffer's pixels per CSS pixel, in builds from before the page
# chose its own too.
RATIO = ("return typeof Module._glimmoraPixelRatio === 'function'"
         " ? Module._glimmoraPixelRatio() : devicePixelRatio")
STEADY_SECONDS = 3
SETTLING_SECONDS = 20


def settle(page):
    """Waits until the page's ratio has not changed for STEADY_SECONDS, at
    most SETTLING_SECONDS; the seconds it took."""
    started = time.time()
    ratio, since = page.script(RATIO), started
    while time.time() - since < STEADY_SECONDS and time.time() - started < SETTLING_SECONDS:
        time.sleep(0.25)
        now = page.script(RATIO)
        if now != ratio:
            ratio, since = now, time.time()
    return time.time() - started


def frames_a_second(page, width, height, keys, seconds, scale=1, touch=False):
    """Frames a second, milliseconds of drawing a frame, and the ratio at
    the start and the end of the count."""
    page.open("", width, height, scale, touch=touch)
    if keys:
        page.press(keys)
    page.wait_frames(5)
    settle(page)
    read = ("return [Module._glimmoraFrameCount(), Module._glimmoraDrawingMs(),"
            " performance.now()]")
    ratio0 = page.script(RATIO)
    frames0, drawing0, now0 = page.script(read)
    time.sleep(seconds)
    frames1, drawing1, now1 = page.script(read)
    frames = frames1 - frames0
    return (frames * 1000.0 / (now1 - now0), (drawing1 - drawing0) / max(1, frames),
            ratio0, page.script(RATIO))


def ratio_text(start, end):
    return "ratio %.2f" % end if start == end else "ratio %.2f (%.2f at the start)" % (end, start)


def main():
    print("load average %.1f on %d cores" % (os.getloadavg()[0], os.cpu_count()))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(REPO, "build-web"))
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    for name in ("glimmora.wasm", "glimmora.js"):
        print("%-14s %8d bytes" % (name, os.path.getsize(os.path.join(build, name))))
    with pd.served(build) as url:
        page = pd.Page(url)
        try:
            for attempt in ("first load", "loaded again"):
                first = page.open("", 1024, 768)
                loaded = page.script(
                    "return performance.getEntriesByType('navigation')[0].loadEventEnd") / 1000
                print("first frame, %-12s %.2f s after navigation, %.2f s after the load event"
                      % (attempt, first, first - loaded))
            for width, height in ((1024, 768), (640, 480)):
                for glow, keys in (("glow", ""), ("no glow", "s")):
                    rate, drawing, *ratios = frames_a_second(page, width, height, keys, seconds)
                    print("%4d x %-4d %-8s %5.1f frames a second, %5.1f ms of drawing a frame, %s"
                          % (width, height, glow, rate, drawing, ratio_text(*ratios)))
            width, height, scale = PHONE
            first = page.open("", width, height, scale, touch=True)
            canvas = page.canvas_size()
            settled = settle(page)
            print("phone %d x %d at %d: canvas %d x %d, first frame %.2f s after navigation;"
                  " ratio %.2f after %.1f s (canvas %d x %d)"
                  % (width, height, scale, *canvas, first, page.script(RATIO), settled,
                     *page.canvas_size()))
            for glow, keys in (("glow", ""), ("no glow", "s")):
                rate, drawing, *ratios = frames_a_second(page, width, height, keys, seconds,
                                                         scale, True)
                print("phone %dx%d@%d %-8s %5.1f frames a second, %5.1f ms of drawing a frame, %s"
                      % (width, height, scale, glow, rate, drawing, ratio_text(*ratios)))
        finally:
            page.close()


if __name__ == "__main__":
    main()
