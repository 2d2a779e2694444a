#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/ReportManager.h"
#include "appsupport/AppTestFixture.h"
#include "engine/core/Application.h"
#include "engine/io/Settings.h"

namespace ktplox {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A device with known answers, and the API stand-in over TLS as both the API
// and the analytics host, so reports travel the way the app sends them.
class ReportTestServer : public testing::AppTestFixture {
protected:
    using AppTestFixture::Value;

    static constexpr std::int64_t NOW_MILLISECONDS = 1700000000123;
    static constexpr const char* UID = "0123456789abcdef0123456789abcdef";

    void SetUp() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::Device);
        engine::Application::SetVersion("2.3.4");
        AppTestFixture::SetUp();
        AnswerAsADevice();
        AppInstance::SetClock([] { return NOW_MILLISECONDS; });
        AppPrefs::PutString(AppInstance::UID_KEY, UID);

        StartTlsServer();
        engine::Settings::Set("ca_bundle", certificate.caPath);
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
    }

    void AnswerAsADevice() {
        scriptedHost->SetText("getChannelId", "1000");
        scriptedHost->SetText("getSubChannelId", "sub 7");
        scriptedHost->SetText("getMobileOperator", "中国移动");
        scriptedHost->SetText("getOAID", "oaid-1");
        scriptedHost->SetText("getAndroidId", "android-1");
        scriptedHost->SetText("getWebUserAgent", "Mozilla/5.0 (Linux; Android 11)");
        scriptedHost->SetNumber("getCurrentNetworkType", 4);
        scriptedHost->SetText("getRomVersion", "rom-9");
        scriptedHost->SetText("getAppName", "显微镜");
        scriptedHost->SetText("RELEASE", "11");
        scriptedHost->SetText("MODEL", "M2012K11AC");
        scriptedHost->SetText("BRAND", "Redmi");
        scriptedHost->SetText("MANUFACTURER", "Xiaomi");
        scriptedHost->SetText("PRODUCT", "alioth");
    }

    static void Agree() { AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1); }

    // A phone login through the stand-in; it files reports of its own, so a
    // test after it picks its report with OnlyReportWith.
    std::string LogIn(const std::string& phone) {
        auto& users = UserManager::Manager();
        Value(users.RequestVerifyCodeAsync(phone));
        return Value(users.LoginAsync(phone, engine::Settings::GetString("dev_sms_code")))->UserId;
    }

    // The single report at path that has the pair, after a short look for a second.
    Pairs OnlyReportWith(const std::string& path, const std::string& name, const std::string& value) {
        const auto matching = [&] {
            std::vector<Pairs> reports;
            for (const auto& request : server->RequestsTo(path)) {
                Pairs pairs(request.query.begin(), request.query.end());
                if (Value(pairs, name) == value) {
                    reports.push_back(std::move(pairs));
                }
            }
            return reports;
        };
        EXPECT_TRUE(loop.RunUntil([&] { return !matching().empty(); }, ANSWER_WAIT, 0.0)) << "no report at " << path;
        EXPECT_FALSE(loop.RunUntil([&] { return matching().size() > 1; }, std::chrono::milliseconds(300), 0.0))
            << "more than one report at " << path;
        const auto reports = matching();
        return reports.empty() ? Pairs() : reports.front();
    }

    // The single report that arrived at path, after a short look for more.
    Pairs OnlyReport(const std::string& path) {
        EXPECT_TRUE(WaitForRequests(path, 1)) << "no report at " << path;
        EXPECT_FALSE(WaitForRequests(path, 2, std::chrono::milliseconds(300))) << "more than one report at " << path;
        const auto requests = server->RequestsTo(path);
        return requests.empty() ? Pairs() : Pairs(requests.front().query.begin(), requests.front().query.end());
    }

    static std::string Value(const Pairs& pairs, const std::string& name) {
        for (const auto& [key, value] : pairs) {
            if (key == name) {
                return value;
            }
        }
        return "<absent>";
    }

    // The first pair of each name takes the new value.
    static Pairs With(Pairs pairs, const std::map<std::string, std::string>& changes) {
        for (const auto& change : changes) {
            const auto pair =
                std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == change.first; });
            EXPECT_NE(pair, pairs.end()) << change.first;
            if (pair != pairs.end()) {
                pair->second = change.second;
            }
        }
        return pairs;
    }

    // Every pair compared in order, so a failure names the first pair that differs.
    static void ExpectPairs(const Pairs& actual, const Pairs& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i], expected[i]) << "pair " << i + 1;
        }
    }
};

}  // namespace ktplox
