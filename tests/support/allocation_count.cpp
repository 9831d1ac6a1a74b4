/*
 * Keeps a running total of the bytes each thread requests, fed by allocator hooks or by replaced
 * operators, and measures a span by subtracting the total at its start.
 */
#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

// A sanitizer's runtime brings its own operator new (ThreadSanitizer's cannot be replaced at all)
// and calls hooks on each allocation; elsewhere the test program replaces operator new.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALLOWBOX_SANITIZER_ALLOCATOR 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

// It only grows, as releases are not subtracted, and being per thread it needs no lock.
thread_local std::uint64_t allocated_bytes = 0;

}  // namespace

#ifdef TALLOWBOX_SANITIZER_ALLOCATOR

namespace {

void count_allocation(const volatile void*, std::size_t size) { allocated_bytes += size; }
void count_release(const volatile void*) {}
// Installed during static initialization, so earlier allocations go uncounted.
[[maybe_unused]] const int hooks_installed = __sanitizer_install_malloc_and_free_hooks(count_allocation, count_release);

}  // namespace

#else

namespace {

void* allocate_counted(std::size_t size) noexcept {
    allocated_bytes += size;
    // malloc(0) may return null, which the throwing form would take for exhausted memory, so an
    // empty request gets one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* allocate_counted_or_throw(std::size_t size) {
    if (void* block = allocate_counted(size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate_counted_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_counted_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_counted(size); }
// Blocks come from malloc above, so each form of delete must use free; the size passed is not
// needed.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

#endif

namespace tallowbox::testing {

AllocationCount::AllocationCount() : start_(allocated_bytes) {}

// Must be called on the thread that made the count, since another thread has its own total. From a
// start of 1000, allocating 24 and 8 bytes answers 32, even once they are freed.
std::uint64_t AllocationCount::bytes() const { return allocated_bytes - start_; }

}  // namespace tallowbox::testing
