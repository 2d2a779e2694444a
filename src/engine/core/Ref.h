#pragma once

#include <cstddef>
#include <memory>

namespace engine {

// A weak handle to a node or component that reads null once the object is
// destroyed. Use it wherever an object is held across frames or awaits.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _object(object) {
        if (object) {
            _lifetime = object->Lifetime();
        }
    }

    T* Get() const { return _lifetime.expired() ? nullptr : _object; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _object = nullptr;
    std::weak_ptr<const void> _lifetime;
};

}  // namespace engine
