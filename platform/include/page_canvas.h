// The page's canvas (the browser's backend only): how many pixels its
// drawing buffer has. The canvas fills the browser window in CSS pixels; its
// drawing buffer takes the device's pixels (devicePixelRatio per CSS pixel)
// unless the page's host asks for a share of them, which the browser scales
// up to the same place and size on the page.
#ifndef GLIMMORA_PLATFORM_PAGE_CANVAS_H
#define GLIMMORA_PLATFORM_PAGE_CANVAS_H

namespace platform {

// The device's pixels per CSS pixel, as the browser gives them now (browser
// zoom and the monitor the window is on change it).
double devicePixelRatio();

// The share of devicePixelRatio the drawing buffer takes on each axis: 1
// unless setCanvasPixelShare asked for less.
double canvasPixelShare();

// Gives the drawing buffer the page's CSS size times devicePixelRatio times
// `share` (in (0, 1]; anything else is taken as 1), at least a pixel each
// way, and sends every window its new size, as a resize of the browser
// window does (nothing is sent while the page is hidden; it is on showing).
// A resized buffer is cleared, and the browser shows the buffer as it is
// when the animation frame returns: ask only before drawing a frame.
void setCanvasPixelShare(double share);

// How many times the page has been hidden since it opened (another tab, a
// minimised window, the screen switched off).
unsigned timesPageHidden();

}  // namespace platform

#endif
