#pragma once

namespace engine {

// Draws a frame of the loaded scenes; attached with Application::SetRenderer.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void RenderFrame() = 0;
};

}  // namespace engine
