#pragma once

namespace ktplox {

// What the slice loader asks of the experiment guide around a specimen
// change; the guide controller on the observatory room's node answers it.
class SwitchSpecimenGuide {
public:
    virtual ~SwitchSpecimenGuide() = default;

    virtual bool IsGuideDialogShowing() const = 0;
    virtual void ResetSwitchSpecimenGuide() = 0;
    virtual void RecoutShowSwitchSpecimenGuide() = 0;
};

}  // namespace ktplox
