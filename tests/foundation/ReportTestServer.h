#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/ReportManager.h"
#include "devserver/Server.h"
#include "engine/core/Application.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Settings.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace ktplox {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A device with known answers, and the API stand-in over TLS as both the API
// and the analytics host, so reports travel the way the app sends them.
class ReportTestServer : public ::testing::Test {
protected:
    static constexpr std::int64_t NOW_MILLISECONDS = 1700000000123;
    static constexpr const char* UID = "0123456789abcdef0123456789abcdef";
    static constexpr std::chrono::milliseconds ANSWER_WAIT{10000};

    void SetUp() override {
        engine::Application::SetPlatform(engine::RuntimePlatform::Device);
        engine::Application::SetVersion("2.3.4");
        host::HostBridge::Install(host);
        AnswerAsADevice();
        AppInstance::SetClock([] { return NOW_MILLISECONDS; });
        AppPrefs::PutString(AppInstance::UID_KEY, UID);

        const auto certDir = dataDir / "certs";
        std::filesystem::create_directories(certDir);
        certificate = TestCertificate::Create(certDir.string());
        devserver::ServerOptions options;
        options.certPath = certificate.certPath;
        options.keyPath = certificate.keyPath;
        server = std::make_unique<devserver::Server>(std::move(options));
        server->Start();
        engine::Settings::Set("ca_bundle", certificate.caPath);
        engine::Settings::Set("api_host", server->BaseUrl());
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
    }

    void TearDown() override {
        server->Stop();
        AppInstance::SetClock({});
        host::HostBridge::Install(nullptr);
    }

    void AnswerAsADevice() {
        host->SetText("getChannelId", "1000");
        host->SetText("getSubChannelId", "sub 7");
        host->SetText("getMobileOperator", "中国移动");
        host->SetText("getOAID", "oaid-1");
        host->SetText("getAndroidId", "android-1");
        host->SetText("getWebUserAgent", "Mozilla/5.0 (Linux; Android 11)");
        host->SetNumber("getCurrentNetworkType", 4);
        host->SetText("getRomVersion", "rom-9");
        host->SetText("getAppName", "显微镜");
        host->SetText("RELEASE", "11");
        host->SetText("MODEL", "M2012K11AC");
        host->SetText("BRAND", "Redmi");
        host->SetText("MANUFACTURER", "Xiaomi");
        host->SetText("PRODUCT", "alioth");
    }

    static void Agree() { AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1); }

    // Pumps frames until count requests to path have arrived; false on the time-out.
    bool WaitForReports(const std::string& path, std::size_t count,
                        std::chrono::milliseconds limit = ANSWER_WAIT) {
        return loop.RunUntil([&] { return server->RequestsTo(path).size() >= count; }, limit, 0.0);
    }

    // The single report that arrived at path, after a short look for more.
    Pairs OnlyReport(const std::string& path) {
        EXPECT_TRUE(WaitForReports(path, 1)) << "no report at " << path;
        EXPECT_FALSE(WaitForReports(path, 2, std::chrono::milliseconds(300))) << "more than one report at " << path;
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

    // Every pair compared in order, so a failure names the first pair that differs.
    static void ExpectPairs(const Pairs& actual, const Pairs& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i], expected[i]) << "pair " << i + 1;
        }
    }

    TempDir dataDir;
    engine::testing::Loop loop;
    std::shared_ptr<host::ScriptedHost> host = std::make_shared<host::ScriptedHost>();
    TestCertificate certificate;
    std::unique_ptr<devserver::Server> server;
};

}  // namespace ktplox
