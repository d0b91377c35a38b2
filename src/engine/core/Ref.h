#pragma once
// Weak handles between entities and components. A handle never keeps its target alive and reads as
// none once the target has been destroyed (at the end of the frame in which Destroy was asked for).

#include <memory>
#include <type_traits>

namespace th {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Weak()) {}

    // The target, or nullptr once it is destroyed. Safe to use for the rest of the current frame:
    // destruction is deferred to the end of the frame.
    T* Get() const {
        if (auto p = ptr_.lock(); p && p->IsAlive()) return p.get();
        return nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return Get() != nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool Is(const T* p) const { return Get() == p; }

    const std::weak_ptr<T>& Weak() const { return ptr_; }
    void Reset() { ptr_.reset(); }

private:
    std::weak_ptr<T> ptr_;
};

// Handle to an object that derives from enable_shared_from_this.
template <class T>
Ref<T> RefTo(T* p) {
    if (!p) return {};
    return Ref<T>(std::static_pointer_cast<T>(p->shared_from_this()));
}

}  // namespace th
