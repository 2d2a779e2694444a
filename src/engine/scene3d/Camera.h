#pragma once

#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Color.h"
#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/media/RenderTexture.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

// Films the scene along its node's forward (+Z) axis, perspective (vertical
// field of view in degrees) or orthographic (size = half the view height in
// world units), into its target texture or, without one, into the frame.
// Cameras draw in ascending depth. Screen points are pixels of the target
// with the origin at its bottom-left corner; the viewport is a part of the
// target kept in fractions, so it follows a change of the target's size.
class Camera : public Component {
public:
    enum class ClearFlags { SolidColor, Nothing };

    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    // The first enabled camera on an active node tagged "MainCamera"; null when none.
    static Camera* main();
    // The enabled cameras on active nodes, in ascending depth (tree order among equals).
    static std::vector<Camera*> allCameras();

    bool orthographic() const { return _orthographic; }
    void SetOrthographic(bool orthographic);
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees);
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size);
    float nearClipPlane() const { return _near; }
    float farClipPlane() const { return _far; }
    void SetClipPlanes(float nearPlane, float farPlane);
    float depth() const { return _depth; }
    void SetDepth(float depth);
    ClearFlags clearFlags() const { return _clearFlags; }
    void SetClearFlags(ClearFlags flags);
    const Color& backgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(const Color& color);

    // The viewport in fractions of the target, (0, 0, 1, 1) by default.
    const Rect& rect() const { return _rect; }
    void SetRect(const Rect& rect);
    // The viewport in target pixels.
    Rect pixelRect() const;
    void SetPixelRect(const Rect& pixels);

    const std::shared_ptr<RenderTexture>& targetTexture() const { return _targetTexture; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);
    // The size of the target: the texture's, else the screen's.
    int pixelWidth() const;
    int pixelHeight() const;
    // Viewport width over height.
    float aspect() const;

    // From world space to the camera's space (+Z ahead, unscaled).
    glm::mat4 worldToCameraMatrix() const;
    // From the camera's space to clip space; depth maps the clip planes to -1 and 1.
    glm::mat4 projectionMatrix() const;

    // The ray from the near plane through a screen point.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // The world point under a screen point (x, y) at z world units ahead of the camera.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screenPoint) const;
    // The screen point (x, y) of a world point and its distance z ahead of the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 worldPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // A point of the viewport in normalised device coordinates (-1 to 1).
    glm::vec2 ToDeviceCoordinates(glm::vec2 screenPoint) const;
    // The camera-space point at a device point and a distance ahead.
    glm::vec3 CameraSpacePoint(glm::vec2 device, float ahead) const;
    glm::mat4 CameraToWorldMatrix() const;

    bool _orthographic = false;
    float _fieldOfView = 60.0f;
    float _orthographicSize = 5.0f;
    float _near = 0.3f;
    float _far = 1000.0f;
    float _depth = 0.0f;
    ClearFlags _clearFlags = ClearFlags::SolidColor;
    Color _backgroundColor = Color::Black();
    Rect _rect{0.0f, 0.0f, 1.0f, 1.0f};
    std::shared_ptr<RenderTexture> _targetTexture;
};

}  // namespace engine::scene3d
