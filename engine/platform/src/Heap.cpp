#include "engine_platform/Heap.h"

#include <cstdlib>  // says which C library this is

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#endif

namespace engine {

void PrepareHeap() {
#if defined(__linux__) && defined(__GLIBC__)
    // A start-up fills a few megabytes of fresh heap, and each 4 kB page of it was a page fault
    // of its own (about half of a level run's faults). The heap now grows by 16 MB at a time
    // and keeps what it has, and that stretch asks for 2 MB pages, which this kind of system
    // gives only on request: a few faults instead of a thousand. Memory is still taken only as
    // it is touched (in 2 MB steps).
    constexpr std::size_t kPad = std::size_t{16} << 20;
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    constexpr std::size_t kBlock = 120 * 1024;  // below the size the C library maps on its own
    if (mallopt(M_TOP_PAD, static_cast<int>(kPad)) != 1) return;
    if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kPad)) != 1) return;
    // Grow the heap once now.
    void* const before = sbrk(0);
    std::array<void*, 8> blocks{};
    std::size_t n = 0;
    while (n < blocks.size() && sbrk(0) == before) blocks[n++] = std::malloc(kBlock);
    while (n > 0) std::free(blocks[--n]);
    const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const auto start = (reinterpret_cast<std::uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
    if (top <= start + kHugePage) return;
    if (madvise(reinterpret_cast<void*>(start), top - start, MADV_HUGEPAGE) != 0) return;
    // The heap's stretch below the first 2 MB boundary can't have 2 MB pages: blocks that are
    // never used fill it (address space only; a header each is all of them that is touched),
    // so what the game allocates next lies above it.
    static std::array<void*, 32> fillers{};
    for (void*& filler : fillers) {
        filler = std::malloc(kBlock);
        if (!filler) return;
        const auto at = reinterpret_cast<std::uintptr_t>(filler);
        if (at + kBlock < start) continue;  // kept
        std::free(filler);
        filler = nullptr;
        // The last one, up to the boundary.
        if (at < start && start - at > 64) filler = std::malloc(start - at - 32);
        return;
    }
#endif
}

}  // namespace engine
