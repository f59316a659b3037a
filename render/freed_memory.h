// The allocator policy belongs to the platform layer; the benchmark and the
// gallery programs include it by this name.
#include "platform/freed_memory.h"
