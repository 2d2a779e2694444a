#include "app/laboratory/SpecimenCellController.h"

#include "app/laboratory/BaseLaboratoryController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"

namespace ktplox {

void SpecimenCellController::Start() {
    UINodeExtensions::SetUIButton(iconCell.Get(), [this] { OnIconClick(); });
    // A cell filled before it started (its panel was hidden) keeps what it shows.
    if (!_specimen) {
        UINodeUtils::UpdateNodeActive(loadingCell.Get(), true);
        UINodeUtils::UpdateNodeActive(iconCell.Get(), false);
    }
}

void SpecimenCellController::OnDestroy() { _isDestroy = true; }

engine::ui::Image* SpecimenCellController::SpecimenIconImage() {
    if (!_specimenIconImage) {
        _specimenIconImage =
            UINodeExtensions::FindChildComponent<engine::ui::Image>(iconCell.Get(), "SmallIconMask", "SmallIconImage");
    }
    return _specimenIconImage.Get();
}

void SpecimenCellController::UpdateSpecimen(const SpecimenManager::Specimen& specimen) {
    _iconWait.Stop();
    _isIconRequeued = false;
    if (!specimen) {
        node().SetActive(false);
        _specimen = nullptr;
        node().SetName(BaseLaboratoryController::EMPTY_CELL_NAME);
        return;
    }
    node().SetActive(true);
    if (!Shows(specimen)) {
        _specimen = specimen;
        node().SetName(specimen->ID);
        if (nameText) {
            nameText->SetText(specimen->name);
        }
        UINodeUtils::UpdateNodeActive(loadingCell.Get(), true);
        UINodeUtils::UpdateNodeActive(iconCell.Get(), false);
        if (auto* image = SpecimenIconImage()) {
            image->sprite = nullptr;
        }
        SpecimenManager::Manager().AddCacheTask(specimen);
    }
    StartIconWait();
}

bool SpecimenCellController::Shows(const SpecimenManager::Specimen& specimen) const {
    return _specimen && specimen && _specimen->ID == specimen->ID;
}

void SpecimenCellController::StartIconWait() {
    if (node().activeInHierarchy()) {
        _iconWait = StartRoutine(WaitForIcon());
    }
}

// Any change of the cell's specimen stops this wait, so it waits for the
// specimen the cell shows.
engine::Routine SpecimenCellController::WaitForIcon() {
    co_await engine::Until([this] { return SpecimenManager::Manager().IsCached(_specimen); });
    StartTask(UpdateCell(_specimen));
}

engine::Task<void> SpecimenCellController::UpdateCell(SpecimenManager::Specimen specimen) {
    const auto icon = co_await specimen->GetSmallIconAsync();
    if (_isDestroy || !Shows(specimen)) {
        co_return;
    }
    if (!icon) {
        // The cache dropped a file it could not decode: fetch it once more.
        if (!_isIconRequeued) {
            _isIconRequeued = true;
            SpecimenManager::Manager().AddCacheTask(specimen);
            StartIconWait();
        }
        co_return;
    }
    if (auto* image = SpecimenIconImage()) {
        image->sprite = icon;
    }
    UINodeUtils::UpdateNodeActive(iconCell.Get(), true);
    UINodeUtils::UpdateNodeActive(loadingCell.Get(), false);
}

void SpecimenCellController::OnIconClick() {
    if (_specimen && onClick) {
        onClick(_specimen->ID);
    }
}

}  // namespace ktplox
