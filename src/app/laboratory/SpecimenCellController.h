#pragma once

#include <functional>
#include <string>

#include "app/laboratory/SpecimenManager.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ktplox {

// One cell of the specimen choice panel: the specimen's name and small
// icon, a loading node until the icon is in the cache. Cells are a fixed
// pool refilled page after page; the node is named after the shown
// specimen's id, or "unknown" while it shows none.
class SpecimenCellController : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::ui::Text> nameText;
    engine::Ref<engine::Node> loadingCell;
    // Holds the icon and is the cell's button.
    engine::Ref<engine::Node> iconCell;
    // With the tapped specimen's id; set by the panel.
    std::function<void(const std::string&)> onClick;

    // Null hides the cell. The same specimen again keeps the cell as it is
    // and only waits for its icon anew.
    void UpdateSpecimen(const SpecimenManager::Specimen& specimen);
    const SpecimenManager::Specimen& specimen() const { return _specimen; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::ui::Image* SpecimenIconImage();
    void StartIconWait();
    engine::Routine WaitForIcon();
    engine::Task<void> UpdateCell(SpecimenManager::Specimen specimen);
    bool Shows(const SpecimenManager::Specimen& specimen) const;
    void OnIconClick();

    engine::Ref<engine::ui::Image> _specimenIconImage;
    SpecimenManager::Specimen _specimen;
    engine::RoutineHandle _iconWait;
    bool _isDestroy = false;
    // A cached icon that did not decode is fetched once more per fill.
    bool _isIconRequeued = false;
};

}  // namespace ktplox
