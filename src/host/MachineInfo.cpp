/*
 * Reads machine facts from the uname system call and from small text files under /sys and /etc.
 * The file readers share the trimming helpers, and a failed read turns into an empty string
 * instead of an error. Nothing is cached, so each call asks the system again.
 */
#include "host/MachineInfo.h"

#include <sys/utsname.h>

#include <fstream>

#include "engine/crypto/Md5.h"

namespace host {
namespace {

constexpr const char* DMI_DIR = "/sys/devices/virtual/dmi/id/";
constexpr const char* MACHINE_ID_FILE = "/etc/machine-id";
constexpr const char* OS_RELEASE_FILE = "/etc/os-release";
// Keys the machine id so that the derived id cannot be matched with what other
// programs derive from it.
constexpr const char* MACHINE_ID_KEY = "ktplox-android-id:";
constexpr std::size_t MACHINE_ID_DIGITS = 16;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A file that cannot be opened leaves the line empty, so callers need no separate check.
std::string FirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return Trim(line);
}

std::string Unquote(const std::string& value) {
    // The length check keeps a lone quote, which is both front and back, from making size() - 2
    // wrap around.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

bool Uname(utsname& name) { return uname(&name) == 0; }

}  // namespace

std::string MachineInfo::OperatingSystem() {
    utsname name{};
    if (!Uname(name)) {
        return {};
    }
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string MachineInfo::OsRelease() {
    utsname name{};
    return Uname(name) ? std::string(name.release) : std::string();
}

std::string MachineInfo::Architecture() {
    utsname name{};
    return Uname(name) ? std::string(name.machine) : std::string();
}

std::string MachineInfo::DmiField(const std::string& name) { return FirstLine(DMI_DIR + name); }

std::string MachineInfo::DistributionName() {
    std::ifstream file(OS_RELEASE_FILE);
    const std::string key = "PRETTY_NAME=";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key)) {
            // Trimming comes first, since trailing blanks would hide the closing quote.
            // PRETTY_NAME="Some Linux 12" gives Some Linux 12.
            return Unquote(Trim(line.substr(key.size())));
        }
    }
    return {};
}

std::string MachineInfo::AppSpecificMachineId() {
    const std::string machineId = FirstLine(MACHINE_ID_FILE);
    // Hashing the key alone would give all machines without an id the same digest.
    if (machineId.empty()) {
        return {};
    }
    // An MD5 digest has 32 hex digits; the first 16 are kept.
    return engine::crypto::Md5::HexDigest(MACHINE_ID_KEY + machineId).substr(0, MACHINE_ID_DIGITS);
}

}  // namespace host
