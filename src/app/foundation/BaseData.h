#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace ktplox {

// The response envelope's code and message; the base of the app's records.
class BaseData {
public:
    static constexpr std::int32_t SUCCESS_CODE = 2000;

    // The kind of the data member handed to a result type's constructor.
    enum class ResponseJSONDataType { Object = 0, Array = 1 };

    BaseData() = default;
    BaseData(std::int32_t code, std::string message) : code(code), message(std::move(message)) {}
    virtual ~BaseData() = default;
    BaseData(const BaseData&) = default;
    BaseData(BaseData&&) = default;
    BaseData& operator=(const BaseData&) = default;
    BaseData& operator=(BaseData&&) = default;

    std::int32_t code = SUCCESS_CODE;
    std::string message;
};

}  // namespace ktplox
