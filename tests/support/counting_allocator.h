#pragma once

// Replaces the global operator new and delete of the executable that
// includes this header (include it in exactly one source file) to track the
// bytes in use and their high-water mark. Code must be linked into that
// executable (not a DLL with its own operator new) to be counted.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qelmor::testing {

struct AllocationCounter {
    static std::atomic<size_t>& inUse() {
        static std::atomic<size_t> bytes{0};
        return bytes;
    }
    static std::atomic<size_t>& peak() {
        static std::atomic<size_t> bytes{0};
        return bytes;
    }
    // Starts a new high-water mark from what is in use now.
    static void resetPeak() { peak() = inUse().load(); }
    // The high-water mark above what was in use at the last reset.
    static size_t peakSince(size_t baseline) {
        const size_t high = peak().load();
        return high > baseline ? high - baseline : 0;
    }
};

namespace detail {
// Each block carries its size in front, padded to the strictest fundamental alignment.
inline constexpr size_t kHeader = alignof(std::max_align_t);

inline void* countedAllocate(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) throw std::bad_alloc();
    *reinterpret_cast<size_t*>(block) = size;
    const size_t now = AllocationCounter::inUse().fetch_add(size) + size;
    size_t high = AllocationCounter::peak().load();
    while (now > high && !AllocationCounter::peak().compare_exchange_weak(high, now)) {
    }
    return block + kHeader;
}

inline void countedFree(void* pointer) noexcept {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    AllocationCounter::inUse().fetch_sub(*reinterpret_cast<size_t*>(block));
    std::free(block);
}
} // namespace detail

} // namespace qelmor::testing

void* operator new(size_t size) {
    return qelmor::testing::detail::countedAllocate(size);
}
void* operator new[](size_t size) {
    return qelmor::testing::detail::countedAllocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return qelmor::testing::detail::countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return qelmor::testing::detail::countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* pointer) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
void operator delete[](void* pointer) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
void operator delete(void* pointer, size_t) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
void operator delete[](void* pointer, size_t) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    qelmor::testing::detail::countedFree(pointer);
}
