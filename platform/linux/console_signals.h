// Console control handlers over POSIX signals (console_signals.cpp): what
// the Linux build's message pump asks of them.
#ifndef GLIMMORA_PLATFORM_LINUX_CONSOLE_SIGNALS_H
#define GLIMMORA_PLATFORM_LINUX_CONSOLE_SIGNALS_H

namespace platform {

// Calls the console control handlers for SIGINT and SIGTERM received since
// the last look; whether there was any.
bool deliverConsoleSignals();
// Whether any console control handler is registered: then a signal must
// wake a wait for messages, as the handler's thread would on Windows.
bool consoleHandlersRegistered();

}  // namespace platform

#endif
