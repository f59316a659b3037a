#ifndef GLIMMORA_PLATFORM_FREED_MEMORY_H
#define GLIMMORA_PLATFORM_FREED_MEMORY_H

// A software rasteriser allocates and frees buffers the size of a frame, or
// of a window's worth of bins, every frame. The GNU C library hands such
// blocks back to the kernel as they are freed (large ones are mapped and
// unmapped, and the top of the heap is trimmed), so every frame pays again
// for faulting in and zeroing their pages: in a small window that is most of
// a frame. Called once at the start of a process, before any drawing (the
// Linux entry calls it before WinMain), this keeps freed memory in the
// process for the next frame to reuse; the process then holds on to what it
// needed at its busiest. With another C library it does nothing; the Windows
// build has no part of it.
void keepFreedMemoryForReuse();

#endif
