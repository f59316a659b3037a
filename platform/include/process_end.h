// How the Linux build ends a process whose world has gone (its compositor,
// the shell that started it): one line, exit code 1, no exit handlers, since
// the clean-up of SDL and its drivers would only talk to a connection that is
// gone. More than one thread may see it at once; only one line is written.
#ifndef GLIMMORA_PLATFORM_PROCESS_END_H
#define GLIMMORA_PLATFORM_PROCESS_END_H

namespace platform {

// Writes line and a newline to standard error and ends the process with
// exit code 1. The first thread to call it writes; any other waits for the
// end without writing.
[[noreturn]] void endProcessWithError(const char* line);

}  // namespace platform

#endif
