/*
 * Creates and destroys singletons through their slots, serialised by one lock that is itself kept
 * in a slot. A slot goes from empty to guarded while its constructor runs, then to published, and
 * at exit to null with the guard still set, which is what stops a second creation. The pointer is
 * stored with release and loaded with acquire, so a caller that finds it needs no lock.
 */
#include "base/singleton.h"

#include "base/criticalsection.h"
#include "base/errormanager.h"
#include "base/memory/allocator.h"

#include <cstdlib>
#include <string>

namespace zyl {
namespace {

SingletonSlot g_managerSlot;
alignas(CriticalSection) unsigned char g_managerStorage[sizeof(CriticalSection)];

void DestroyInstanceManager() {
    auto *lock = static_cast<CriticalSection *>(g_managerSlot.instance.exchange(nullptr));
    if (lock) lock->~CriticalSection();
}

void ReportDestroyed(const char *className) {
    std::string text = std::string("The program is trying to get the singleton instance for class ") + className +
                       " but the instance is NULL. Probably that you are trying to access it after it has been "
                       "deinitialized!!!\nThe program will crash shortly!";
    ShowMessageBox(MBX_OK, "FATAL SINGLETON ERROR", text.c_str());
}

} // namespace

CriticalSection *InstanceManager::GetInstance() {
    // The lock cannot guard its own creation; the language's guarded static
    // initialisation makes this first step safe between threads.
    static const bool created = [] {
        g_managerSlot.guard = true;
        g_managerSlot.instance.store(new (g_managerStorage) CriticalSection(), std::memory_order_release);
        // Singleton_Create fetches the lock before it registers a handler of its own, so this one
        // is registered earlier and runs after those.
        std::atexit(DestroyInstanceManager);
        return true;
    }();
    (void)created;
    void *lock = g_managerSlot.instance.load(std::memory_order_acquire);
    if (!lock) ReportDestroyed(kClassName);
    return static_cast<CriticalSection *>(lock);
}

void *Singleton_Create(SingletonSlot &slot, void *(*construct)(), void (*atExit)(), const char *className) {
    CriticalSection *lock = InstanceManager::GetInstance();
    if (!lock) return nullptr;
    {
        CriticalSectionLock hold(*lock);
        if (!slot.guard) {
            // Set before construct runs: a constructor that asks for its own singleton finds the
            // guard set and the pointer null, and gets the error box instead of recursing.
            slot.guard = true;
            void *instance;
            try {
                instance = construct();
            } catch (...) {
                slot.guard = false;
                throw;
            }
            slot.instance.store(instance, std::memory_order_release);
            // Registered after construct, so singletons created inside the constructor have
            // registered earlier and outlive this one.
            std::atexit(atExit);
        }
    }
    void *instance = slot.instance.load(std::memory_order_acquire);
    if (!instance && className) ReportDestroyed(className);
    return instance;
}

void Singleton_Destroy(SingletonSlot &slot, void (*destroy)(void *), bool heapInstance) {
    CriticalSection *lock = InstanceManager::GetInstance();
    if (lock) lock->Enter();
    // The exchange gives the instance to one caller only, and Peek returns null before the
    // destructor starts.
    void *instance = slot.instance.exchange(nullptr);
    if (instance && heapInstance) destroy(instance);
    if (lock) lock->Leave();
    if (instance && !heapInstance) destroy(instance);
}

void *Singleton_AllocateRecord(unsigned size) { return Allocator::Allocate(Mem_GetSystemAllocator(), size); }

void Singleton_FreeRecord(void *record) { Mem_FreeSystem(record); }

} // namespace zyl
