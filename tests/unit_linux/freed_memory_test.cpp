#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// AddressSanitizer's allocator stands in for the C library's.
#if defined(__SANITIZE_ADDRESS__)
#define GLIMMORA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMORA_OWN_ALLOCATOR 1
#endif
#endif

// A block the size of a 1920 x 1080 luminance image, allocated and freed
// every frame by a software rasteriser, stays with the process: it is taken
// from the heap, not mapped for itself, and once freed the heap keeps it.
TEST(FreedMemory, FrameSizedBlocksStayInTheProcess) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the GNU C library's allocator only";
#elif defined(GLIMMORA_OWN_ALLOCATOR)
    GTEST_SKIP() << "AddressSanitizer's allocator stands in for the C library's";
#else
    keepFreedMemoryForReuse();
    const size_t frameBytes = 1920 * 1080;
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(frameBytes);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, frameBytes);
    const struct mallinfo2 during = mallinfo2();
    EXPECT_EQ(during.hblks, before.hblks) << "the block was mapped on its own";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.fordblks, frameBytes) << "the freed block went back to the kernel";
#endif
}
