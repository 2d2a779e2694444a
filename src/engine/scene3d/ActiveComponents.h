#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace engine::scene3d {

// The enabled components of type T on nodes active in the loaded scenes,
// in tree pre-order (active scene first).
template <typename T>
std::vector<T*> ActiveComponents() {
    std::vector<T*> found;
    for (const Scene* scene : SceneManager::LoadedScenes()) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            for (T* component : scene->GetRoot(i)->GetComponentsInChildren<T>()) {
                if (component->enabled()) {
                    found.push_back(component);
                }
            }
        }
    }
    return found;
}

}  // namespace engine::scene3d
