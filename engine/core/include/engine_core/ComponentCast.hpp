#pragma once
// dynamic_cast<T*> of a component (or any object), answered from a small table after the first time.
//
// The cast's answer depends only on what the component's vtable pointer says: the
// dynamic type and where the Component part sits in it (the vtable's offset to the
// whole object; while a component is being built or taken apart, the vtable of the
// stage it is at). So for one vtable pointer the T part is always at the same offset
// from the Component part, or there is none. Component lookups (GetComponent and
// friends) mostly miss, and a missed dynamic_cast walks the whole class hierarchy
// each time; a table hit is a load and a compare.
//
// The table is per (T, static type cast from), direct-mapped by vtable address: a clash
// only costs another dynamic_cast. A slot is one word (the vtable address and the offset),
// read and written whole, so threads never see half an answer. A type seen through two
// vtables (copies in two shared objects) just takes two slots.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine_core/Component.hpp"

namespace engine {

namespace detail {

// A slot: the vtable address in the high 48 bits, the offset from the source part to the
// wanted part in the low 16 (kNotA: not one); 0 is an empty slot.
inline constexpr std::size_t kCastSlots = 64;
inline constexpr std::uint64_t kNotA = 0x8000;
template <class T, class From>
inline std::atomic<std::uint64_t> gCastAnswers[kCastSlots];

inline std::uintptr_t VtableOf(const void* object) {
    std::uintptr_t vt;
    std::memcpy(&vt, object, sizeof vt);
    return vt;
}

inline std::size_t CastSlotOf(std::uintptr_t vtable) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(vtable) * 0x9E3779B97F4A7C15ull) >> 58);
}

}  // namespace detail

// Same result as dynamic_cast<T*>(p), p not null. From is the static type cast from
// (Component, Object...): a polymorphic class, whose vtable pointer is its first word.
template <class T, class From>
T* CachedCastNotNull(From* p) {
    static_assert(std::is_polymorphic_v<From>);
    static_assert(detail::kCastSlots == 64);  // CastSlotOf keeps the top six bits
    using U = std::remove_cv_t<T>;
    using F = std::remove_cv_t<From>;
    if constexpr (std::is_base_of_v<U, F>) {
        return p;  // an upcast
    } else {
        auto* from = const_cast<F*>(p);
        const std::uintptr_t vt = detail::VtableOf(from);
        std::atomic<std::uint64_t>& slot = detail::gCastAnswers<U, F>[detail::CastSlotOf(vt)];
        const std::uint64_t answer = slot.load(std::memory_order_relaxed);
        if ((answer >> 16) == vt) {
            const std::uint64_t low = answer & 0xffff;
            if (low == detail::kNotA) return nullptr;
            return reinterpret_cast<U*>(reinterpret_cast<char*>(from) + static_cast<std::int16_t>(low));
        }
        U* t = dynamic_cast<U*>(from);
        const std::ptrdiff_t offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(from) : 0;
        // Kept only when it fits (user-space vtables sit below 2^48; parts within 32 kB).
        if ((vt >> 48) == 0 && offset > -0x8000 && offset < 0x8000)
            slot.store((static_cast<std::uint64_t>(vt) << 16) | (t ? static_cast<std::uint16_t>(offset) : detail::kNotA),
                       std::memory_order_relaxed);
        return t;
    }
}

template <class T, class From>
T* CachedCast(From* p) {
    return p ? CachedCastNotNull<T>(p) : nullptr;
}

// A component's cast, the form GetComponent and the world's finds use.
template <class T>
T* ComponentCastNotNull(Component* c) {
    return CachedCastNotNull<T>(c);
}
template <class T>
T* ComponentCast(Component* c) {
    return CachedCast<T>(c);
}
template <class T>
const T* ComponentCast(const Component* c) {
    return CachedCast<const T>(c);
}

}  // namespace engine
