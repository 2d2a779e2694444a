#pragma once

#include "app/startup/SplashAdController.h"

namespace ktplox {

// The splash-ad view under parent, stretched over it: "AdArea" (a tap opens
// the ad), "Picture", "Video" (the player and the surface showing it),
// "Seconds" at the top right and "Skip" beside it. Its controller is on the
// root "SplashAd", inputs still to be set.
SplashAdController* BuildSplashAdView(engine::Node& parent);

}  // namespace ktplox
