// The process-wide settings of the shell that outlive each window.
#ifndef GLIMMORA_APP_APP_STATE_H
#define GLIMMORA_APP_APP_STATE_H

struct BitmapFont;

// 1 while the program should go on making windows; a quit request clears it.
extern int keepRunning;
// 1 for full screen, 0 for a window; the mode the next window is made in.
extern int fullscreenMode;
// The font of the statistics overlay, made for the current window's context.
extern BitmapFont* overlayFont;
// Whether the statistics overlay is drawn over every frame.
extern bool showStats;

#endif
