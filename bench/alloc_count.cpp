// Counts every heap allocation of the benchmark process (a replaced global operator new and
// delete over malloc), and provides the one main() of ludo_bench.
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Routes each operator new below through allocate() and each operator delete through release(), so
// the counters change in just those two places and heapCounts() only reads them. Callers take a
// reading before and after the work and subtract. Relaxed order keeps each total exact, but the
// three loads are not one snapshot while other threads allocate.
std::atomic<uint64_t> gAllocations{0}, gFrees{0}, gBytes{0};

void* allocate(std::size_t size, std::size_t align = 0) {
    // Counted before the attempt, with the size as requested: new of 0 bytes adds one allocation
    // and no bytes.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms would report as bad_alloc.
    if (size == 0) size = 1;
    void* p = nullptr;
    // malloc already aligns for max_align_t. Where that is 16, an align of 64 takes
    // posix_memalign, while 16 or the default 0 takes malloc.
    if (align > alignof(std::max_align_t)) {
        if (posix_memalign(&p, align, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}
void release(void* p) {
    // Deleting null is legal and frees nothing, so it is not counted.
    if (!p) return;
    gFrees.fetch_add(1, std::memory_order_relaxed);
    // free() takes blocks from both malloc and posix_memalign, so the delete operators can ignore
    // the size and alignment they are given.
    std::free(p);
}
} // namespace

namespace bench {
HeapCounts heapCounts() {
    return {gAllocations.load(std::memory_order_relaxed), gFrees.load(std::memory_order_relaxed),
            gBytes.load(std::memory_order_relaxed)};
}
} // namespace bench

void* operator new(std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    if (void* p = allocate(n, static_cast<std::size_t>(a))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    // The nothrow forms hand null to the caller instead of throwing.
    return allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    release(p);
}

BENCHMARK_MAIN();
