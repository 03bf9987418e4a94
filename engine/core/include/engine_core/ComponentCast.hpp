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
// The table is per T and per thread (no locking; the world is single-threaded anyway),
// direct-mapped by vtable address: a clash only costs another dynamic_cast. A type
// seen through two vtables (copies in two shared objects) just takes two slots.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine_core/Component.hpp"

namespace engine {

namespace detail {

struct CastAnswer {
    const void* vtable = nullptr;
    std::ptrdiff_t offset = 0;  // from the source part to the T part; kNotA: not a T
};
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
inline constexpr std::size_t kCastSlots = 32;

// One table per (wanted type, static type cast from).
template <class T, class From>
inline thread_local CastAnswer tCastAnswers[kCastSlots];

inline const void* VtableOf(const void* object) {
    const void* vt;
    std::memcpy(&vt, object, sizeof vt);
    return vt;
}

inline std::size_t CastSlotOf(const void* vtable) {
    auto a = reinterpret_cast<std::uintptr_t>(vtable);
    return ((a >> 3) ^ (a >> 9)) & (kCastSlots - 1);
}

}  // namespace detail

// Same result as dynamic_cast<T*>(p), p not null. From is the static type cast from
// (Component, Object...): a polymorphic class, whose vtable pointer is its first word.
template <class T, class From>
T* CachedCastNotNull(From* p) {
    static_assert(std::is_polymorphic_v<From>);
    using U = std::remove_cv_t<T>;
    using F = std::remove_cv_t<From>;
    if constexpr (std::is_base_of_v<U, F>) {
        return p;  // an upcast
    } else {
        auto* from = const_cast<F*>(p);
        const void* vt = detail::VtableOf(from);
        detail::CastAnswer& slot = detail::tCastAnswers<U, F>[detail::CastSlotOf(vt)];
        if (slot.vtable == vt)
            return slot.offset == detail::kNotA ? nullptr : reinterpret_cast<U*>(reinterpret_cast<char*>(from) + slot.offset);
        U* t = dynamic_cast<U*>(from);
        slot.vtable = vt;
        slot.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(from) : detail::kNotA;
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
