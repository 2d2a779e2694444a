#pragma once

#include <string>

namespace ktplox {

// The device-derived fields of the analytics reports. Until the user has
// agreed to the privacy terms they are all empty and the host is not asked
// for them.
struct ReportDeviceInfo {
    std::string oaid;
    std::string mobileOperator;
    std::string webUserAgent;
    std::string manufacturer;
    std::string model;
    std::string brand;
    std::string product;

    static ReportDeviceInfo Current();
};

}  // namespace ktplox
