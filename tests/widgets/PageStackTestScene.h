#pragma once

#include <string>

#include "app/widgets/BasePageController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Node.h"
#include "support/UiTestCanvas.h"

namespace ktplox::testing {

// A page that records what the stack asks of it.
class RecordingPage : public BasePageController {
public:
    int pushedCount = 0;
    int popupCount = 0;
    int backPressedCount = 0;
    // The answer to the back key: true = handled here.
    bool handlesBack = false;

    void OnPushed() override { ++pushedCount; }
    void OnPopup() override { ++popupCount; }
    bool OnBackPressed() override {
        ++backPressedCount;
        return handlesBack;
    }
};

// A scene with a page stack: "Canvas" / "Pages" (the canvas root) /
// "SafeArea", both stretched, and the stack on the root "Scene". The stack
// starts (finds and fits its SafeArea) in the next frame.
struct PageStackTestScene {
    explicit PageStackTestScene(engine::testing::UiTestCanvas& ui)
        : pages(&ui.AddStretchedNode("Pages")), safeArea(&ui.AddStretchedNode("SafeArea", pages)) {
        stack = engine::Node::Create("Scene")->AddComponent<WidgetsController>();
        stack->canvasRoot = pages;
    }

    // A page as a template would make it: a root of the scene, active.
    static engine::Node* MakePage(const std::string& name, bool withController = true) {
        engine::Node* page = engine::Node::Create(name);
        if (withController) {
            page->AddComponent<RecordingPage>();
        }
        return page;
    }

    static RecordingPage* ControllerOf(const engine::Node* page) { return page->GetComponent<RecordingPage>(); }

    engine::Node* pages;
    engine::Node* safeArea;
    WidgetsController* stack;
};

}  // namespace ktplox::testing
