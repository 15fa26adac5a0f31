// The common base of the in-game menu objects and the storage they use: every
// menu object, part and condition comes from the default allocator and goes
// back through its owner allocator; their growable arrays live there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory/allocator.h"

template <class T> using OVL_Array = std::vector<T, MemAllocator<T>>;

struct OVL_Allocated {
    static void *operator new(std::size_t size);
    static void operator delete(void *block) noexcept;
};

// Pages, items, display elements, fades and actions: each keeps the owner key
// (the script object word) that created it, so it is removed with its owner.
class CGameMenuObject : public OVL_Allocated {
public:
    explicit CGameMenuObject(int32_t owner) : m_owner(owner) {}
    virtual ~CGameMenuObject() = default;
    CGameMenuObject(const CGameMenuObject &) = delete;
    CGameMenuObject &operator=(const CGameMenuObject &) = delete;

    int32_t m_owner;
};

// Removes the first entry equal to value; false when there is none.
template <class T> bool OVL_RemoveFirst(OVL_Array<T> &array, const T &value) {
    for (auto it = array.begin(); it != array.end(); ++it)
        if (*it == value) {
            array.erase(it);
            return true;
        }
    return false;
}
