/*
 * Serves the program's global new and delete from malloc while keeping count of them. An
 * allocation gets a number, is checked against the armed failures, and then has its size stored in
 * front of the block, where the matching delete finds it again. The counters and the armed
 * failures are atomics shared by all threads, so a failure armed in one thread can strike an
 * allocation made in another. A test arms a failure, runs the code in question and disarms before
 * it allocates for itself.
 */
#include "robustness/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace kavtest {
namespace {

// Every block carries its size in front, kept at the strictest fundamental
// alignment so that the caller's pointer stays aligned.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// Constant-initialised, so they are ready for allocations made by static constructors before
// main().
std::atomic<std::size_t> blocks{0};
std::atomic<std::size_t> bytes{0};
std::atomic<std::size_t> peak{0};
// Counts failed requests too and never goes down, unlike blocks and bytes.
std::atomic<std::uint64_t> count{0};
// 0 = disarmed; otherwise the allocation number that fails.
std::atomic<std::uint64_t> failAt{0};
std::atomic<bool> failOnwards{false};
std::atomic<bool> delivered{false};
// 0 = disarmed; otherwise the size of the allocation that fails once.
std::atomic<std::size_t> failSize{0};

// A failed exchange reloads seen. With peak 100 and live 150, if another thread stores 180 first,
// the loop sees 180 and stops without lowering it.
void notePeak(std::size_t live) {
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (live > seen && !peak.compare_exchange_weak(seen, live, std::memory_order_relaxed)) {
    }
}

bool shouldFail(std::uint64_t number, std::size_t size) {
    std::size_t armedSize = failSize.load(std::memory_order_relaxed);
    // The exchange clears the armed size, so just one of several threads asking for that size gets
    // the failure.
    if (armedSize != 0 && armedSize == size && failSize.compare_exchange_strong(armedSize, 0)) {
        delivered.store(true, std::memory_order_relaxed);
        return true;
    }
    const std::uint64_t at = failAt.load(std::memory_order_relaxed);
    // Armed at 105, number 104 passes, 105 fails, and 106 fails only when failOnwards is set.
    if (at == 0 || number < at) return false;
    if (number > at && !failOnwards.load(std::memory_order_relaxed)) return false;
    delivered.store(true, std::memory_order_relaxed);
    return true;
}

void* allocate(std::size_t size) noexcept {
    const std::uint64_t number = count.fetch_add(1, std::memory_order_relaxed) + 1;
    if (shouldFail(number, size)) return nullptr;
    // malloc rather than new, which would lead back into this function.
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr) return nullptr;
    *static_cast<std::size_t*>(raw) = size;
    blocks.fetch_add(1, std::memory_order_relaxed);
    notePeak(bytes.fetch_add(size, std::memory_order_relaxed) + size);
    return static_cast<char*>(raw) + kHeader;
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    void* raw = static_cast<char*>(p) - kHeader;
    blocks.fetch_sub(1, std::memory_order_relaxed);
    // The size must be read before free() gives the header away.
    bytes.fetch_sub(*static_cast<std::size_t*>(raw), std::memory_order_relaxed);
    std::free(raw);
}

void* allocateOrThrow(std::size_t size) {
    void* p = allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

std::size_t CountingAllocator::liveBlocks() { return blocks.load(); }
std::size_t CountingAllocator::liveBytes() { return bytes.load(); }
std::size_t CountingAllocator::peakBytes() { return peak.load(); }
void CountingAllocator::resetPeak() { peak.store(bytes.load()); }
std::uint64_t CountingAllocator::allocations() { return count.load(); }

void CountingAllocator::failAfter(std::uint64_t n, bool persistent) {
    delivered.store(false);
    failOnwards.store(persistent);
    // Stored as an absolute number: after 100 allocations, n = 5 arms number 105.
    failAt.store(n == 0 ? 0 : count.load() + n);
}

void CountingAllocator::failNextOfSize(std::size_t bytes) {
    delivered.store(false);
    failSize.store(bytes);
}

// Leaves delivered as it is, so failureDelivered() can still be asked afterwards.
void CountingAllocator::disarm() {
    failAt.store(0);
    failSize.store(0);
}
bool CountingAllocator::failureDelivered() { return delivered.load(); }

}  // namespace kavtest

// The replaceable forms that ordinary (not over-aligned) allocations use; the
// sanitizer runtimes define all of them, so all are replaced together.
void* operator new(std::size_t size) { return kavtest::allocateOrThrow(size); }
void* operator new[](std::size_t size) { return kavtest::allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return kavtest::allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return kavtest::allocate(size); }
void operator delete(void* p) noexcept { kavtest::release(p); }
void operator delete[](void* p) noexcept { kavtest::release(p); }
// The size passed in is ignored, since the header already holds it.
void operator delete(void* p, std::size_t) noexcept { kavtest::release(p); }
void operator delete[](void* p, std::size_t) noexcept { kavtest::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { kavtest::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { kavtest::release(p); }
