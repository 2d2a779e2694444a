#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

namespace detail {
class Lifecycle;
}

// A loaded scene: a name and its root nodes, in order.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }

    std::size_t rootCount() const { return _roots.size(); }
    Node* GetRoot(std::size_t index) const;
    // The node at "Root/A/B", the first step naming a root; inactive ones included.
    Node* Find(std::string_view path) const;

private:
    friend class Node;
    friend class SceneManager;
    friend class detail::Lifecycle;

    std::string _name;
    std::vector<std::unique_ptr<Node>> _roots;
};

}  // namespace engine
