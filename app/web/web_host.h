// The scene in a web page, on the page's canvas.
#ifndef GLIMMORA_APP_WEB_WEB_HOST_H
#define GLIMMORA_APP_WEB_WEB_HOST_H

// Opens the program's window on the canvas and hands its frames to the
// browser's animation frames; returns at once, the page running on. 1 when
// the window could not be made.
int runWebHost();

#endif
