#pragma once

namespace engine {
class Node;
}

namespace ktplox {

// What scene navigation needs from whatever hosts pages: a page, the
// start-up scene's controller or the laboratory shell.
class IWidgetsPage {
public:
    virtual ~IWidgetsPage() = default;

    virtual void ShowLoading() = 0;
    virtual void HideLoading() = 0;
    // Pushes a page onto the page stack the implementer belongs to.
    virtual void PushPage(engine::Node* page, bool backable) = 0;
};

}  // namespace ktplox
