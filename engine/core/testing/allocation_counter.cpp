// The replaced global allocation functions: each operator new counts once, then allocates with malloc
// (aligned forms with aligned_alloc); every operator delete frees with free.
#include "engine/core/testing/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Atomic because threads allocate concurrently. It is constant-initialised, so allocations made by
// static constructors elsewhere are counted even when they run before this file's own start-up.
std::atomic<uint64_t> g_allocations{0};

// Returns null on failure and leaves the choice between throwing and returning null to the
// operators below.
void* allocate(std::size_t size) {
    // Relaxed order is enough: the total must lose no increment, but no other data is published
    // through it.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// Rounds up in whole alignments: 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64. Failure
// gives null, as in allocate.
void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

// Used by the throwing forms only, since plain new must not return null.
void* orThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}
} // namespace

namespace vk::testing {
// Work on other threads between two readings shows up in their difference, so a scope measures one
// thread's code only while the others allocate nothing.
uint64_t allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace vk::testing

void* operator new(std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
    return orThrow(allocate(size));
}
// Needs no try block, because the helpers report failure as null and do not throw.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocateAligned(size, alignment);
}

// One free serves plain and aligned blocks alike, so size and alignment go unused in the forms
// below.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow forms of delete are what a nothrow new expression calls when the constructor throws
// after the memory was obtained.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
