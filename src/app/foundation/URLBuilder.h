#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ktplox {

// An address built one query pair at a time, in the order appended. Values
// are sent in the form encoding of HTML forms (UTF-8; letters, digits and
// ! ( ) * - . _ kept; a space as "+"; every other byte as "%" and two
// lower-case hex digits); an empty value still sends "name=".
class URLBuilder {
public:
    // Scheme, host and path, without a query.
    explicit URLBuilder(std::string baseUrl);

    // A pair with an empty name is left out.
    URLBuilder& AppendParameter(std::string_view name, std::string_view text);
    URLBuilder& AppendParameter(std::string_view name, std::int64_t value);

    // The base alone while no pair was appended.
    std::string ToString() const;

    static std::string FormEncode(std::string_view text);

private:
    std::string _baseUrl;
    std::string _query;
};

}  // namespace ktplox
