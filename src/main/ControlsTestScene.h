#pragma once

namespace ktplox {

// The window's first scene until the app brings its own: one page of the
// toolkit's controls ("Canvas/Pages/SafeArea/ControlsPage") on a page stack,
// and a second page it opens, so a person or a script can try pointer,
// wheel, typing and the back key.
class ControlsTestScene {
public:
    static constexpr const char* NAME = "ControlsTest";
    static constexpr const char* PAGE_PATH = "Canvas/Pages/SafeArea/ControlsPage";
    static constexpr const char* DETAIL_PAGE_PATH = "Canvas/Pages/SafeArea/DetailPage";

    static void Register();
};

}  // namespace ktplox
