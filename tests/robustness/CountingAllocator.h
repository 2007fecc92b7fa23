#pragma once

#include <cstddef>
#include <cstdint>

namespace kavtest {

// Replaces the global operator new and delete of the test binary that links
// CountingAllocator.cpp: counts live blocks and bytes, keeps the peak of the
// live bytes, and can be armed to fail one chosen allocation with
// std::bad_alloc (the nothrow forms return null).
class CountingAllocator {
public:
    static std::size_t liveBlocks();
    static std::size_t liveBytes();
    static std::size_t peakBytes();
    // Starts a new peak from the bytes live now.
    static void resetPeak();
    // Allocations made since the process started.
    static std::uint64_t allocations();

    // Fails the allocation that comes `n` allocations from now (1 = the next
    // one); when `persistent`, every allocation from then on fails as well.
    static void failAfter(std::uint64_t n, bool persistent = false);
    // Fails the next allocation of exactly `bytes` bytes, once.
    static void failNextOfSize(std::size_t bytes);
    static void disarm();
    // True when an armed failure has been delivered since the last failAfter().
    static bool failureDelivered();
};

}  // namespace kavtest
