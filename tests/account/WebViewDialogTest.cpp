/*
 * Checks which pages receive the logged-in user's JSON when a web dialog is opened. The answer is
 * read from the arguments the scripted host was called with.
 */
#include <gtest/gtest.h>

#include <string>

#include "account/AccountFixture.h"
#include "app/foundation/BridgeUtils.h"
#include "engine/core/Node.h"

namespace ktplox {
namespace {

class WebViewDialogTest : public testing::AccountFixture {
protected:
    // The user JSON the host was given for the page.
    std::string UserJSONFor(const std::string& url) {
        BridgeUtils::OpenWebViewDialog("活动", url, true, *engine::Node::Create("SplashScene"));
        const auto call = scriptedHost->LastCall("openWebViewDialog");
        EXPECT_TRUE(call.has_value());
        EXPECT_EQ(call->args.back(), "SplashScene");
        // The user JSON stands just before the receiver's name, so it is found by counting from
        // the back.
        return call ? call->args[call->args.size() - 2] : "";
    }
};

TEST_F(WebViewDialogTest, OnlyHttpsPagesOfTrustedHostsGetTheUser) {
    const auto user = LogIn();
    struct Case {
        const char* url;
        bool trusted;
    };
    // The scheme must be https and the whole host must match, in either letter case and with a
    // port allowed. A known name used as a prefix, or placed before an @ sign, does not count.
    const Case cases[] = {
        {"https://www.kestrimora.com/campaign/1.html?x=1", true},
        {"https://WWW.KESTRIMORA.COM/a", true},
        {"https://www.kestrimora.com:8443/a", true},
        {"http://www.kestrimora.com/a", false},
        {"https://evil.example/a", false},
        {"https://www.kestrimora.com.evil.example/a", false},
        {"https://www.kestrimora.com@evil.example/a", false},
        {"https://user:pw@www.kestrimora.com/a", false},
        {"javascript:alert(1)", false},
        {"not a url", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserJSONFor(c.url), c.trusted ? user->LocalJSONText() : "") << c.url;
    }
}

TEST_F(WebViewDialogTest, NoUserNoJSON) {
    // The page would qualify, but nobody has logged in.
    EXPECT_EQ(UserJSONFor("https://www.kestrimora.com/a"), "");
}

}  // namespace
}  // namespace ktplox
