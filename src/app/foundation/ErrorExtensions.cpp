#include "app/foundation/ErrorExtensions.h"

#include "app/foundation/DataRequestException.h"
#include "engine/core/Log.h"

namespace ktplox {

std::string ErrorExtensions::RequestFailMessage(const std::exception_ptr& failure) {
    if (!failure) {
        return NETWORK_ERROR_MESSAGE;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const DataRequestEmptyContentException& error) {
        return error.what();
    } catch (const DecryptDataFailException& error) {
        return error.what();
    } catch (const DataRequestInvalidJSONException& error) {
        return error.what();
    } catch (const DataRequestInvalidCodeException& error) {
        return error.what();
    } catch (const HttpFailException& error) {
        return error.what();
    } catch (...) {
        return NETWORK_ERROR_MESSAGE;
    }
}

std::string ErrorExtensions::RequestFailInternalMessage(const std::exception_ptr& failure) {
    return failure ? engine::Log::DescribeException(failure) : std::string();
}

}  // namespace ktplox
