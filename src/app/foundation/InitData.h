#pragma once

#include <string>

#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// The "/init" answer: the caller's address, whether the host should load
// the OAID, and the newest privacy terms.
class InitData : public BaseData {
public:
    // From the answer's data object: "ip" (optional), "oaidFlag" (optional,
    // true only for 1) and the required "privacy" object with "ver" and
    // "url"; a missing one throws JSONFormatException.
    explicit InitData(const JSON& data);

    std::string ToString() const;

    std::string ip;
    bool readOAID = false;
    std::string privacyVersion;
    std::string privacyURL;
};

}  // namespace ktplox
