/*
 * Records a variable's value before its first change and writes the recorded values back on
 * destruction.
 */
#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace engine::testing {

ScopedEnvironment::~ScopedEnvironment() {
    for (const auto& [name, value] : _before) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
}

void ScopedEnvironment::Remember(const std::string& name) {
    // A later change must not overwrite the first record, which holds the value from before the
    // test.
    if (_before.contains(name)) {
        return;
    }
    // Null means unset, which is kept apart from an empty value.
    const char* value = std::getenv(name.c_str());
    _before.emplace(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
    Remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
    Remember(name);
    ::unsetenv(name.c_str());
}

}  // namespace engine::testing
