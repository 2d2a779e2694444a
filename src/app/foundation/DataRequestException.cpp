/*
 * Builds the message of each request failure when it is constructed, mostly through the
 * localization lookup with a built-in default, so what() keeps the wording of that moment.
 */
#include "app/foundation/DataRequestException.h"

#include <utility>

#include "app/foundation/LocalizationManager.h"

namespace ktplox {

namespace {

std::string Lookup(const char* key, const char* defaultText) {
    return LocalizationManager::Manager().GetString(key, defaultText);
}

}  // namespace

HttpFailException::HttpFailException(std::int32_t statusCode)
    : DataRequestException(Lookup("request_error_http_fail", "请求失败") + ": " + std::to_string(statusCode)),
      statusCode(statusCode) {}

DataRequestEmptyContentException::DataRequestEmptyContentException()
    : DataRequestException(Lookup("request_error_empty_content", "请求失败，返回空内容")) {}

DecryptDataFailException::DecryptDataFailException() : DataRequestException("请求失败，解密失败") {}

DataRequestInvalidJSONException::DataRequestInvalidJSONException(std::string content)
    : DataRequestException(Lookup("request_error_invalid_json", "请求失败，json格式错误")),
      content(std::move(content)) {}

// The base class is initialised first, so it reads the errorMessage parameter before the move
// below empties it. For RELOGIN_CODE only what() changes; the field still holds the server's text.
DataRequestInvalidCodeException::DataRequestInvalidCodeException(std::int32_t code, std::string errorMessage)
    : DataRequestException(code == RELOGIN_CODE ? "请重新登录" : errorMessage),
      code(code),
      errorMessage(std::move(errorMessage)) {}

}  // namespace ktplox
