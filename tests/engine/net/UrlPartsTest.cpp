/*
 * Checks which hosts count as loopback once UrlParts has parsed a URL.
 */
#include "engine/net/UrlParts.h"

#include <gtest/gtest.h>

#include <string>

namespace engine::net {
namespace {

TEST(UrlPartsTest, OnlyHostsOfThisMachineAreLoopback) {
    struct Case {
        const char* url;
        bool loopback;
    };
    // The whole 127 block qualifies and letter case is ignored. 127.0.0.1.example.com is a DNS
    // name that merely begins like such an address, so comparing prefixes would wrongly accept it.
    const Case cases[] = {
        {"http://127.0.0.1:8080/a", true},   {"http://127.1.2.3/", true},
        {"http://LOCALHOST:9/", true},       {"http://[::1]:8080/", true},
        {"http://128.0.0.1/", false},        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false}, {"http://localhost.example.com/", false},
        {"http://[::2]/", false},            {"https://api.example.com/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const auto parts = UrlParts::Parse(c.url);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->IsLoopback(), c.loopback);
    }
}

}  // namespace
}  // namespace engine::net
