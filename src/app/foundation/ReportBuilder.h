#pragma once

#include <cstdint>
#include <string>

namespace ktplox {

// One action report before it is sent: the action code, its result text,
// the extra text and the a4 field, with the device, install, run and user
// data that every report carries.
class ReportBuilder {
public:
    std::int32_t act = 0;
    std::string actres;
    std::string ext;
    std::string a4;

    // The whole GET address of "/action/talmorith": 58 pairs in their fixed order.
    std::string Url() const;
    // Sends Url() and returns at once.
    void Report() const;
};

}  // namespace ktplox
