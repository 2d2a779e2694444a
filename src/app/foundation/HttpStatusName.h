#pragma once

#include <cstdint>
#include <string>

namespace ktplox {

// The name of an HTTP status as log lines show it ("NotFound" for 404,
// "InternalServerError" for 500); the number as text for a status without one.
std::string HttpStatusName(std::int32_t status);

}  // namespace ktplox
