// Counts the program's heap allocations, for tests and benchmarks of code that must allocate nothing
// once it runs steadily. Linking this library replaces the global operator new and delete (every
// form) with counting ones over malloc and free; the count is the program's, from every thread.
//
//   vk::testing::AllocationScope scope;
//   label->setNumber(42);
//   EXPECT_EQ(scope.count(), 0u);
#pragma once

#include <cstdint>

namespace vk::testing {

// Allocations through operator new since the program started.
uint64_t allocationCount();

// The allocations made since this object was made.
class AllocationScope {
public:
    AllocationScope() : start_(allocationCount()) {}
    uint64_t count() const { return allocationCount() - start_; }
    void restart() { start_ = allocationCount(); }

private:
    uint64_t start_;
};

} // namespace vk::testing
