#include "support/allocation_count.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::uint64_t allocated_bytes = 0;

void* allocate_counted(std::size_t size) noexcept {
    allocated_bytes += size;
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
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace tallowbox::testing {

AllocationCount::AllocationCount() : start_(allocated_bytes) {}

std::uint64_t AllocationCount::bytes() const { return allocated_bytes - start_; }

}  // namespace tallowbox::testing
