// Counts heap allocations, for tests and benchmarks that promise none in a steady state. Linking the
// library vk_alloc_count replaces the global operator new and delete of that program (with malloc and
// free underneath), so every operator new of every thread is counted; nothing else changes.
//
//   vk::testing::AllocationCount count;   // starts at zero
//   ...the code under test...
//   EXPECT_EQ(count.sinceStart(), 0u);
#pragma once

#include <cstdint>

namespace vk::testing {

// Calls of operator new (every form) made by the calling thread since it started.
uint64_t allocationsOnThisThread();

class AllocationCount {
public:
    AllocationCount() : start_(allocationsOnThisThread()) {}
    uint64_t sinceStart() const { return allocationsOnThisThread() - start_; }
    void restart() { start_ = allocationsOnThisThread(); }

private:
    uint64_t start_;
};

} // namespace vk::testing
