/*
 * Asks the manager behind Manager() for known and unknown keys, before and after Initialize, and
 * expects the caller's own default text each time. The first check needs a manager that nothing
 * earlier in the process has initialized, so the order of steps in the test matters.
 */
#include "app/foundation/LocalizationManager.h"

#include <gtest/gtest.h>

#include <string>

namespace ktplox {
namespace {

struct LookupCase {
    const char* key;
    const char* defaultText;
};

// The keys the app shows today; without a table each answers its default.
constexpr LookupCase KNOWN_KEYS[] = {
    {"error_unlogin_user", "用户未登录，无法继续使用"},
    {"request_error_http_fail", "请求失败"},
    {"request_error_empty_content", "请求失败，返回空内容"},
    {"request_error_invalid_json", "请求失败，json格式错误"},
    {"privacy_statement", "隐私协议"},
    {"user_statement", "用户协议"},
};

void ExpectDefaults() {
    auto& manager = LocalizationManager::Manager();
    for (const auto& c : KNOWN_KEYS) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(manager.GetString(c.key, c.defaultText), c.defaultText);
    }
    // A key outside the table falls back the same way, and an empty default comes back empty, not
    // as the key.
    EXPECT_EQ(manager.GetString("no_such_key", "默认"), "默认");
    EXPECT_EQ(manager.GetString("no_such_key", ""), "");
}

TEST(LocalizationTest, EveryLookupAnswersItsDefaultBeforeAndAfterInitialize) {
    EXPECT_FALSE(LocalizationManager::Manager().IsInitialized());
    ExpectDefaults();
    LocalizationManager::Manager().Initialize();
    EXPECT_TRUE(LocalizationManager::Manager().IsInitialized());
    ExpectDefaults();
}

}  // namespace
}  // namespace ktplox
