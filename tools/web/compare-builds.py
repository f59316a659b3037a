"""Whether two builds of the page draw the same stills with the same WebGL
calls: the gallery's stills and a few more seeds, each rendered once by both
in headless Chromium on SwiftShader; their pixels compared exactly, and
every WebGL call of the still's one frame (its name, its arguments and the
bytes of memory it hands over) compared in order. For a change to the web
backend that must leave what reaches WebGL as it was.

    /usr/bin/python3 tools/web/compare-builds.py BUILD_DIR OTHER_BUILD_DIR

Prints each still with its pixels and calls, the same or where they part,
and exits 1 if any differ.
"""

import contextlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_driver as pd  # noqa: E402

# Further seeds, on the default keys and with the statistics' text, so that
# the patterns are not the gallery's alone.
EXTRA_STILLS = [("seed-%d%s" % (seed, suffix), seed, 640, 480, keys)
                for seed in (1, 4242) for suffix, keys in (("", ""), ("-text", "T"))]
STILLS = [(name, pd.GALLERY_SEED, width, height, keys)
          for name, width, height, keys in pd.GALLERY_STILLS] + EXTRA_STILLS

# Logs each WebGL 2 call into window.glimmoraCalls before the page's script
# runs. Emscripten hands memory over as the whole heap with an offset, so
# the heap itself is logged as the bytes the call reads: a hash of them and
# their count (readPixels writes, so its heap is left out); the offset, an
# address in the heap that moves with any change to the program's data, is
# logged as "offset".
CALL_LOG = r"""
(function() {
  window.glimmoraCalls = [];
  var bytesPerPixel = {6406: 1, 6407: 3, 6408: 4, 6409: 1, 6410: 2};
  function hash(bytes) {
    var h = 0;
    for (var i = 0; i < bytes.length; ++i) h = (Math.imul(h, 31) + bytes[i]) | 0;
    return bytes.length + ':' + h;
  }
  function heapRead(name, args) {
    if (name === 'bufferData') return [args[3], args[4]];
    if (name === 'texImage2D') return [args[9], args[3] * args[4] * bytesPerPixel[args[6]]];
    if (name === 'texSubImage2D') return [args[9], args[4] * args[5] * bytesPerPixel[args[6]]];
    return [0, 0];
  }
  // The offset into the heap comes right after the heap, but for
  // bufferData's (after its usage).
  function wholeHeap(a) { return ArrayBuffer.isView(a) && a.byteLength === a.buffer.byteLength; }
  function heapOffset(name, args, i) {
    return name === 'bufferData' ? i === 3 && wholeHeap(args[1]) : i > 0 && wholeHeap(args[i - 1]);
  }
  var proto = WebGL2RenderingContext.prototype;
  Object.getOwnPropertyNames(proto).forEach(function(name) {
    var property = Object.getOwnPropertyDescriptor(proto, name);
    if (!property || typeof property.value !== 'function') return;
    var call = property.value;
    proto[name] = function() {
      var logged = [];
      for (var i = 0; i < arguments.length; ++i) {
        var a = arguments[i];
        if (heapOffset(name, arguments, i)) {
          logged.push('offset');
        } else if (!ArrayBuffer.isView(a)) {
          logged.push(typeof a === 'object' && a !== null ? Object.prototype.toString.call(a) : a);
        } else if (a.byteLength === a.buffer.byteLength && name !== 'readPixels') {
          var read = heapRead(name, arguments);
          logged.push('heap ' + hash(new Uint8Array(a.buffer, read[0] * a.BYTES_PER_ELEMENT,
                                                    read[1] || 0)));
        } else if (name !== 'readPixels') {
          logged.push(hash(new Uint8Array(a.buffer, a.byteOffset, a.byteLength)));
        }
      }
      window.glimmoraCalls.push(name + '(' + JSON.stringify(logged) + ')');
      return call.apply(this, arguments);
    };
  });
})();
"""


def render_all(build):
    with contextlib.ExitStack() as stack:
        page = pd.Page(stack.enter_context(pd.served(os.path.abspath(build))))
        stack.callback(page.close)
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": CALL_LOG})
        stills = {}
        for name, seed, width, height, keys in STILLS:
            pixels = pd.render_still(page, width, height, keys, seed)
            stills[name] = (pixels, page.script("return window.glimmoraCalls"))
        return stills


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    first, second = render_all(sys.argv[1]), render_all(sys.argv[2])
    differing = 0
    for name, *_ in STILLS:
        (a, calls_a), (b, calls_b) = first[name], second[name]
        pixels = (a.shape != b.shape and a.size) or int((a != b).any(axis=2).sum())
        parted = next((i for i, (x, y) in enumerate(zip(calls_a, calls_b)) if x != y),
                      None if len(calls_a) == len(calls_b) else min(len(calls_a), len(calls_b)))
        differing += pixels > 0 or parted is not None
        print("%-16s %4d x %-4d pixels %-18s calls %s" % (
            name, a.shape[1], a.shape[0],
            "the same" if pixels == 0 else "%d differ" % pixels,
            "the same (%d)" % len(calls_a) if parted is None else
            "part at call %d: %s / %s" % (parted, calls_a[parted:parted + 1],
                                          calls_b[parted:parted + 1])))
    print("stills: %d the same, %d differing" % (len(STILLS) - differing, differing))
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
