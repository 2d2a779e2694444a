#include "app/foundation/PostDataRequest.h"

#include "app/foundation/AppInstance.h"
#include "engine/io/Settings.h"

namespace ktplox {

std::string PostDataRequestBase::BaseUrl() {
    return engine::Settings::GetString("api_host") + BASE_PATH;
}

std::string PostDataRequestBase::TestBaseUrl() {
    return engine::Settings::GetString("test_api_host") + BASE_PATH;
}

PostDataRequestBase::PostDataRequestBase(std::string_view subPath)
    : url((AppInstance::TestApi ? TestBaseUrl() : BaseUrl()) + std::string(subPath)) {}

ResponseFormat PostDataRequestBase::Format() const {
    return {url, responseNeedDecrypt, responseJSONDataType,
            responseJSONDataName.empty() ? std::string("data") : responseJSONDataName};
}

}  // namespace ktplox
