// The menu library's singletons (factory, interpolator, font server): made
// and destroyed by the engine binding's system object, reached through
// GetSingleton, which requires one to exist.
#pragma once

#include "menus/library/MNU_Assert.h"

#include <utility>

template <class T>
class MNU_TSingleton {
public:
    template <class... Args>
    static void Create(Args &&...args) {
        MNU_ASSERT(!m_pSingleton);
        m_pSingleton = new T(std::forward<Args>(args)...);
    }
    static void Destroy() {
        MNU_ASSERT(m_pSingleton != nullptr);
        delete m_pSingleton;
        m_pSingleton = nullptr;
    }
    static T *GetSingleton() {
        MNU_ASSERT(m_pSingleton != nullptr);
        return m_pSingleton;
    }
    static bool Exists() { return m_pSingleton != nullptr; }

protected:
    static inline T *m_pSingleton = nullptr;
};
