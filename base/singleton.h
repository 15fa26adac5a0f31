// Process-wide singletons of the base library.
//
// Every service (clock, error manager, debugger stream, page manager, disk
// cache, the numbered allocators...) lives in one static holder: the instance
// pointer and a guard flag. The first GetInstance creates the instance under
// the one singleton lock of the InstanceManager and registers its destruction
// at process exit; exit handlers run in reverse order of registration, so
// singletons die in the reverse order of their creation and the lock dies
// last. A destroyed singleton is never created again: asking for it shows the
// "FATAL SINGLETON ERROR" box and gives null. A constructor that throws leaves
// the guard clear, so a later call retries.
#pragma once

#include <atomic>
#include <new>

namespace zyl {

class CriticalSection;

struct SingletonSlot {
    std::atomic<void *> instance{nullptr};
    bool guard = false;
};

class InstanceManager {
public:
    static constexpr const char *kClassName = "InstanceManager";
    // The singleton lock.
    static CriticalSection *GetInstance();
};

// Runs the creation protocol on a slot. construct builds the instance (it may
// throw); atExit is registered once it is built. When the slot is empty
// afterwards (destroyed), shows the fatal singleton box naming className,
// unless className is null, and gives null.
void *Singleton_Create(SingletonSlot &slot, void *(*construct)(), void (*atExit)(), const char *className);

// The destruction protocol: clears the slot under the singleton lock and runs
// destroy(instance), still under the lock for heap instances (heapInstance),
// after leaving it for static ones.
void Singleton_Destroy(SingletonSlot &slot, void (*destroy)(void *), bool heapInstance);

// Storage of heap singletons: allocator 4 through the throwing front end.
void *Singleton_AllocateRecord(unsigned size);
void Singleton_FreeRecord(void *record);

// Holder of class T. T names itself in kClassName and says with kOnHeap
// whether its instance is a record of allocator 4 or a static object.
template <class T> class Singleton {
public:
    static T *GetInstance() {
        void *p = s_slot.instance.load(std::memory_order_acquire);
        return static_cast<T *>(p ? p : Singleton_Create(s_slot, &Construct, &AtExit, T::kClassName));
    }
    // The instance when it is alive, without creating it.
    static T *Peek() { return static_cast<T *>(s_slot.instance.load(std::memory_order_acquire)); }
    // True once the instance has been destroyed at exit.
    static bool IsDestroyed() { return !Peek() && s_slot.guard; }

private:
    static void *Construct() {
        if constexpr (T::kOnHeap) {
            void *record = Singleton_AllocateRecord(sizeof(T));
            try {
                return new (record) T();
            } catch (...) {
                Singleton_FreeRecord(record);
                throw;
            }
        } else {
            return new (s_storage) T();
        }
    }
    static void Destroy(void *instance) {
        static_cast<T *>(instance)->~T();
        if constexpr (T::kOnHeap) Singleton_FreeRecord(instance);
    }
    static void AtExit() { Singleton_Destroy(s_slot, &Destroy, T::kOnHeap); }

    static inline SingletonSlot s_slot;
    alignas(T) static inline unsigned char s_storage[T::kOnHeap ? 1 : sizeof(T)];
};

} // namespace zyl
