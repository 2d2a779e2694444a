#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// Keeps credentials out of the request log: values of members named as
// credentials are replaced by a mask at any depth of a body or an answer.
class LogMasking {
public:
    static constexpr const char* MASK = "******";

    // "code" is the SMS code in request bodies; in answers it is the
    // envelope's result code, which the log must show. Host messages (the
    // one-tap token, the WeChat authorisation) hide "code" and
    // "wx_auth_code" as well.
    enum class Source { RequestBody, Answer, HostMessage };

    static bool IsCredential(std::string_view name, Source source);

    // A copy of value with every credential member masked, in objects nested
    // in objects and arrays alike.
    static JSON Masked(const JSON& value, Source source);

    // The compact JSON text of value, masked.
    static std::string MaskedText(const JSON& value, Source source);

    // How an answer appears in the log: its masked JSON, or only its length
    // when it did not parse (a text we cannot read is a text we cannot mask).
    static std::string DescribeAnswer(const JSON& parsed, std::size_t length);
};

}  // namespace ktplox
