// One wait on file descriptors for every part of the Linux build (the
// compositor's connection, the X server's, a signal descriptor) that a
// signal can end early.
#ifndef GLIMMORA_PLATFORM_DESCRIPTOR_WAIT_H
#define GLIMMORA_PLATFORM_DESCRIPTOR_WAIT_H

namespace platform {

// Waits until one of the count descriptors can be read, a signal arrives or
// timeoutMs pass (-1: no limit, 0: not at all). Returns how many can be read
// (0 after a time-out or a signal, -1 on another failure); where ready is
// given, ready[i] says whether descriptors[i] can be read.
int waitForReadable(const int* descriptors, bool* ready, int count, int timeoutMs);

}  // namespace platform

#endif
