#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace AztecCore {
namespace Common {

// An allocator whose containers leave new elements uninitialised where no value is
// given: for scratch arrays that every use writes before it reads, whose zeroing on
// each growth would cost as much as the work on them.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>& other) noexcept : std::allocator<T>(other) {}

    template <typename U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible<U>::value) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

}  // namespace Common
}  // namespace AztecCore
