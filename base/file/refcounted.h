// Counted objects of the file layer: mount points, devices and native files
// live as long as someone holds a reference. The creator holds the first one;
// the last Release deletes the object. Ref<T> holds one reference for a scope.
#pragma once

#include <atomic>
#include <utility>

namespace zyl {

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted &) = delete;
    RefCounted &operator=(const RefCounted &) = delete;

    void AddRef() { m_iRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (m_iRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int GetRefCount() const { return m_iRefs.load(std::memory_order_relaxed); }

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<int> m_iRefs{1};
};

template <class T> class Ref {
public:
    Ref() = default;
    // Takes a new reference to the object.
    explicit Ref(T *object) : m_pObject(object) {
        if (m_pObject) m_pObject->AddRef();
    }
    // Takes over a reference the caller already holds.
    static Ref Adopt(T *object) {
        Ref ref;
        ref.m_pObject = object;
        return ref;
    }
    Ref(const Ref &other) : Ref(other.m_pObject) {}
    Ref(Ref &&other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    Ref &operator=(Ref other) noexcept {
        std::swap(m_pObject, other.m_pObject);
        return *this;
    }
    ~Ref() { Reset(); }

    void Reset() {
        if (m_pObject) std::exchange(m_pObject, nullptr)->Release();
    }
    T *Get() const { return m_pObject; }
    T *operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }

private:
    T *m_pObject = nullptr;
};

} // namespace zyl
