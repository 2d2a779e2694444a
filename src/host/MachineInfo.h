#pragma once

#include <string>

namespace host {

// What this machine tells about itself, read where a phone would ask its
// platform. Every answer is "" when the machine does not tell.
class MachineInfo {
public:
    // "Linux 6.1.0-18-amd64 x86_64": kernel name, release and machine.
    static std::string OperatingSystem();
    // The kernel release.
    static std::string OsRelease();
    // The CPU architecture ("x86_64").
    static std::string Architecture();
    // A field of /sys/devices/virtual/dmi/id ("product_name", "sys_vendor", ...).
    static std::string DmiField(const std::string& name);
    // PRETTY_NAME of /etc/os-release.
    static std::string DistributionName();
    // 16 hex digits derived from /etc/machine-id for this app alone: stable
    // across runs, and the machine id itself never leaves the machine.
    static std::string AppSpecificMachineId();
};

}  // namespace host
