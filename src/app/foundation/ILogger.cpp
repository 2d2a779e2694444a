/*
 * Logs a captured exception by rethrowing it, since that is the only way to learn its type.
 */
#include "app/foundation/ILogger.h"

#include <string>

#include "engine/core/Log.h"

namespace ktplox {

void ILogger::Error(std::exception_ptr error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        Error(e);
        return;
    } catch (...) {
    }
    // Reached for a null pointer or an exception not derived from std::exception.
    Error(std::string_view(engine::Log::DescribeException(error)));
}

}  // namespace ktplox
