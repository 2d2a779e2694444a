#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ktplox {

// The failures of the request layer. Pages turn them into user texts with
// ErrorExtensions; analytics read the fields.
class DataRequestException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server answered with a status outside 200-299.
class HttpFailException : public DataRequestException {
public:
    explicit HttpFailException(std::int32_t statusCode);

    std::int32_t statusCode;
};

// The answer had no bytes.
class DataRequestEmptyContentException : public DataRequestException {
public:
    DataRequestEmptyContentException();
};

// The answer was not a cipher envelope that deciphers.
class DecryptDataFailException : public DataRequestException {
public:
    DecryptDataFailException();
};

// The answer text was not a JSON object; content holds the whole text.
class DataRequestInvalidJSONException : public DataRequestException {
public:
    explicit DataRequestInvalidJSONException(std::string content);

    std::string content;
};

// The envelope carried a code other than success.
class DataRequestInvalidCodeException : public DataRequestException {
public:
    // The login must be renewed; the server's text is replaced for the user.
    static constexpr std::int32_t RELOGIN_CODE = 120050012;

    DataRequestInvalidCodeException(std::int32_t code, std::string errorMessage);

    std::int32_t code;
    std::string errorMessage;
};

}  // namespace ktplox
