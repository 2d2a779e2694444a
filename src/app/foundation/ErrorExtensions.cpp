/*
 * Turns a captured exception into text by rethrowing it and letting the catch clauses identify its
 * type. The user text passes on only known request failures, while the other two methods describe
 * whatever was thrown.
 */
#include "app/foundation/ErrorExtensions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/foundation/DataRequestException.h"
#include "engine/core/Log.h"

namespace ktplox {
namespace {

std::string TypeName(const std::type_info* type) {
    if (type == nullptr) {
        return "unknown exception";
    }
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence the free deleter. If demangling fails, the
    // mangled name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

}  // namespace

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
        // A plain DataRequestException matches none of these clauses and falls through to the
        // general network message.
        return error.what();
    } catch (...) {
        return NETWORK_ERROR_MESSAGE;
    }
}

std::string ErrorExtensions::RequestFailInternalMessage(const std::exception_ptr& failure) {
    return failure ? engine::Log::DescribeException(failure) : std::string();
}

std::string ErrorExtensions::FullText(const std::exception_ptr& failure) {
    if (!failure) {
        return {};
    }
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        // The current exception type is available only while a handler is active, which is why the
        // failure is rethrown first. It also covers thrown values not derived from std::exception.
        return TypeName(abi::__cxa_current_exception_type()) + ": " + engine::Log::DescribeException(failure);
    }
}

}  // namespace ktplox
