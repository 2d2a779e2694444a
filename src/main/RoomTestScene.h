#pragma once

namespace ktplox {

// A small 3-D room to see the scene renderer at work until the app's own
// rooms come ("ktplox --scene RoomTest"): lit boxes, a slice sprite behind a
// round mask, and a figure ("Room/Figure") that walks in a circle on a
// kinematic body, swinging its legs while its animator's "IsWalking" holds.
class RoomTestScene {
public:
    static constexpr const char* NAME = "RoomTest";

    static void Register();
};

}  // namespace ktplox
