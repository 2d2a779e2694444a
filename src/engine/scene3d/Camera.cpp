/*
 * Holds the camera's settings and converts between screen, camera and world space. The conversions
 * share two bases: pixelRect, which scales the fractional viewport to the present target, and
 * CameraToWorldMatrix, which places the camera. WorldToScreenPoint and ScreenToWorldPoint undo
 * each other, and both must agree with projectionMatrix, so a change to one of these formulas
 * needs a matching change in the others. The setters, and enabling or disabling the camera, also
 * bump ChangeCounter.
 */
#include "engine/scene3d/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Screen.h"
#include "engine/scene3d/ActiveComponents.h"

namespace engine::scene3d {

Camera* Camera::main() {
    for (Camera* camera : ActiveComponents<Camera>()) {
        if (camera->node().CompareTag(MAIN_CAMERA_TAG)) {
            return camera;
        }
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    auto cameras = ActiveComponents<Camera>();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->_depth < b->_depth; });
    return cameras;
}

void Camera::OnEnable() { ChangeCounter::Bump(); }
void Camera::OnDisable() { ChangeCounter::Bump(); }

void Camera::SetOrthographic(bool orthographic) {
    _orthographic = orthographic;
    ChangeCounter::Bump();
}

void Camera::SetFieldOfView(float degrees) {
    // Keeps the tangent of half the angle above 0 and finite; towards 180 degrees it would run off
    // to infinity.
    _fieldOfView = std::clamp(degrees, 0.00001f, 179.0f);
    ChangeCounter::Bump();
}

void Camera::SetOrthographicSize(float size) {
    _orthographicSize = size;
    ChangeCounter::Bump();
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    _near = nearPlane;
    _far = farPlane;
    ChangeCounter::Bump();
}

void Camera::SetDepth(float depth) {
    _depth = depth;
    ChangeCounter::Bump();
}

void Camera::SetClearFlags(ClearFlags flags) {
    _clearFlags = flags;
    ChangeCounter::Bump();
}

void Camera::SetBackgroundColor(const Color& color) {
    _backgroundColor = color;
    ChangeCounter::Bump();
}

void Camera::SetRect(const Rect& rect) {
    _rect = rect;
    ChangeCounter::Bump();
}

Rect Camera::pixelRect() const {
    auto width = static_cast<float>(pixelWidth());
    auto height = static_cast<float>(pixelHeight());
    return {_rect.x * width, _rect.y * height, _rect.width * width, _rect.height * height};
}

void Camera::SetPixelRect(const Rect& pixels) {
    auto width = static_cast<float>(pixelWidth());
    auto height = static_cast<float>(pixelHeight());
    // Kept as fractions: x = 200 on a target 800 wide is stored as 0.25 and reads back as 400 once
    // the target is 1600 wide.
    SetRect({pixels.x / width, pixels.y / height, pixels.width / width, pixels.height / height});
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    _targetTexture = std::move(texture);
    ChangeCounter::Bump();
}

// At least 1 pixel, so SetPixelRect does not divide by zero for a screen of size 0.
int Camera::pixelWidth() const { return _targetTexture ? _targetTexture->Width() : std::max(1, Screen::Width()); }

int Camera::pixelHeight() const { return _targetTexture ? _targetTexture->Height() : std::max(1, Screen::Height()); }

float Camera::aspect() const {
    Rect viewport = pixelRect();
    return viewport.height > 0.0f ? viewport.width / viewport.height : 1.0f;
}

glm::mat4 Camera::CameraToWorldMatrix() const {
    const Transform& transform = node().transform();
    // The node's scale is left out, so distances ahead of the camera stay in world units.
    return glm::translate(glm::mat4(1.0f), transform.position()) * glm::mat4_cast(transform.rotation());
}

glm::mat4 Camera::worldToCameraMatrix() const { return glm::inverse(CameraToWorldMatrix()); }

glm::mat4 Camera::projectionMatrix() const {
    if (_orthographic) {
        float halfWidth = _orthographicSize * aspect();
        return glm::orthoLH_NO(-halfWidth, halfWidth, -_orthographicSize, _orthographicSize, _near, _far);
    }
    return glm::perspectiveLH_NO(glm::radians(_fieldOfView), aspect(), _near, _far);
}

// Points outside the viewport are not clamped and fall outside -1 to 1. With a viewport at x = 100
// and 200 wide, pixel 200 gives 0 and pixel 300 gives 1.
glm::vec2 Camera::ToDeviceCoordinates(glm::vec2 screenPoint) const {
    Rect viewport = pixelRect();
    return {(screenPoint.x - viewport.x) / viewport.width * 2.0f - 1.0f,
            (screenPoint.y - viewport.y) / viewport.height * 2.0f - 1.0f};
}

glm::vec3 Camera::CameraSpacePoint(glm::vec2 device, float ahead) const {
    if (_orthographic) {
        return {device.x * _orthographicSize * aspect(), device.y * _orthographicSize, ahead};
    }
    // Half the view's height at one unit ahead, which then grows with distance: at 60 degrees it
    // is 0.577, so 5.77 at 10 units.
    float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
    return glm::vec3(device.x * halfHeight * aspect(), device.y * halfHeight, 1.0f) * ahead;
}

Ray Camera::ScreenPointToRay(glm::vec2 screenPoint) const {
    glm::vec2 device = ToDeviceCoordinates(screenPoint);
    glm::mat4 toWorld = CameraToWorldMatrix();
    // Taking both ends through CameraSpacePoint serves both projections: orthographic rays run
    // parallel, perspective rays spread from the camera.
    glm::vec3 nearPoint = glm::vec3(toWorld * glm::vec4(CameraSpacePoint(device, _near), 1.0f));
    glm::vec3 farPoint = glm::vec3(toWorld * glm::vec4(CameraSpacePoint(device, _far), 1.0f));
    return Ray(nearPoint, farPoint - nearPoint);
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screenPoint) const {
    glm::vec3 local = CameraSpacePoint(ToDeviceCoordinates({screenPoint.x, screenPoint.y}), screenPoint.z);
    return glm::vec3(CameraToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 worldPoint) const {
    glm::vec3 local = glm::vec3(worldToCameraMatrix() * glm::vec4(worldPoint, 1.0f));
    glm::vec2 device;
    if (_orthographic) {
        device = {local.x / (_orthographicSize * aspect()), local.y / _orthographicSize};
    } else {
        float halfHeight = std::tan(glm::radians(_fieldOfView) * 0.5f);
        // Perspective divides by the distance ahead, so a point behind the camera comes back
        // mirrored with a negative z; look at z before using x and y.
        device = glm::vec2(local.x / (halfHeight * aspect()), local.y / halfHeight) / local.z;
    }
    Rect viewport = pixelRect();
    return {viewport.x + (device.x + 1.0f) * 0.5f * viewport.width,
            viewport.y + (device.y + 1.0f) * 0.5f * viewport.height, local.z};
}

}  // namespace engine::scene3d
