/*
 * Collects the device fields for one report, each read afresh from the host through BridgeUtils.
 */
#include "app/foundation/ReportDeviceInfo.h"

#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"

namespace ktplox {

ReportDeviceInfo ReportDeviceInfo::Current() {
    if (!AppInstance::IsPrivacyAgree()) {
        return {};
    }
    // Matched to the fields by position, in their declared order.
    return {BridgeUtils::Oaid(),         BridgeUtils::MobileOperator(), BridgeUtils::WebUserAgent(),
            BridgeUtils::Manufacturer(), BridgeUtils::Model(),          BridgeUtils::Brand(),
            BridgeUtils::Product()};
}

}  // namespace ktplox
