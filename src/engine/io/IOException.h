#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// The platform's input/output error: a file or directory operation that did
// not happen. Its message names the path and what went wrong.
class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace engine
