#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

// A progress bar: a clipping mask ("Process/Process") whose width is the
// filled part over a fill picture ("Image") kept at the bar's full width, and
// an optional marker ("MarkImage" with its "Text") riding the filled edge.
// Either part may be missing from the template.
class DownloadingProcessController : public engine::Component {
public:
    bool showProcessMarkImage = false;

    // 0..100; nothing at 0 or less.
    void UpdateProcessUI(std::int32_t percent);

protected:
    void Start() override;

private:
    void InitProcessCompoment();

    engine::Node* _processGroup = nullptr;
    engine::Node* _processMarkImage = nullptr;
    engine::Node* _processMask = nullptr;
};

}  // namespace ktplox
