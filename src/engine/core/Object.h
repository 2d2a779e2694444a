#pragma once

#include <memory>

namespace engine {

namespace detail {
class Lifecycle;
}

// What nodes and components share: a lifetime that ends when the object is
// destroyed (not when its memory is freed at the end of the frame), so weak
// handles and bound tasks see the destruction at once.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsDestroyed() const { return !_lifetime; }

    // Expires when the object is destroyed.
    std::weak_ptr<const void> Lifetime() const { return _lifetime; }

protected:
    Object() = default;
    virtual ~Object() = default;

private:
    friend class detail::Lifecycle;
    void EndLifetime() { _lifetime.reset(); }

    std::shared_ptr<const void> _lifetime = std::make_shared<char>(0);
};

}  // namespace engine
