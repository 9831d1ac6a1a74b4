#pragma once
// The bytes this thread allocates while a count lives: what a step costs in memory, seen without
// timing it. The test program's own operator new keeps the tally (every form that pairs with a
// plain or array delete), or in a sanitizer's build the hook its allocator calls on every
// allocation; either costs one thread-local addition per allocation.

#include <cstdint>

namespace tallowbox::testing {

class AllocationCount {
public:
    AllocationCount();
    // Every byte allocated since the count began, freed or not: a bound on the peak too.
    std::uint64_t bytes() const;

private:
    std::uint64_t start_;
};

}  // namespace tallowbox::testing
