#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserExtInfo.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace ktplox::testing {

// The app against the API stand-in on loopback, consent given, and one
// clock for the app and the server that the test moves by hand.
class AccountFixture : public AppTestFixture {
protected:
    static constexpr std::int64_t START_TIME = 1700000000;
    static constexpr const char* PHONE = "13912345678";
    static constexpr const char* DEVICE_JSON = R"({"model":"test"})";

    void SetUp() override {
        AppTestFixture::SetUp();
        scriptedHost->SetText("getChannelId", "1000");
        scriptedHost->SetText("getDeviceJSON", DEVICE_JSON);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        AppInstance::SetClock([this] { return now.load() * 1000; });
        devserver::ServerOptions options;
        options.accounts.smsCode = SMS_CODE;
        options.accounts.clock = [this] { return now.load(); };
        ConfigureServer(options);
        if (OverTls()) {
            StartTlsServer(std::move(options));
            engine::Settings::Set("ca_bundle", certificate.caPath);
        } else {
            StartServer(std::move(options));
        }
    }

    void TearDown() override {
        if (OverTls()) {
            engine::Settings::Unset("ca_bundle");
        }
        AppTestFixture::TearDown();
    }

    // For suites that need other server options.
    virtual void ConfigureServer(devserver::ServerOptions&) {}
    // For suites whose reports must arrive too: analytics go over https only.
    virtual bool OverTls() const { return false; }

    // A phone login through the stand-in, code and all.
    std::shared_ptr<UserInfo> LogIn(const std::string& phone = PHONE) {
        Value(users.RequestVerifyCodeAsync(phone));
        return Value(users.LoginAsync(phone, SMS_CODE));
    }

    std::vector<devserver::RecordedRequest> RequestsTo(const std::string& subPath) const {
        return server->RequestsTo("/talmorith" + subPath);
    }

    // The member names of the body, in the order they were sent.
    static std::vector<std::string> Keys(const devserver::RecordedRequest& request) {
        std::vector<std::string> keys;
        const auto body = request.JsonBody().value();
        for (const auto& member : body.items()) {
            keys.push_back(member.key());
        }
        return keys;
    }

    std::vector<std::string> LastBodyKeys(const std::string& subPath) const {
        const auto requests = RequestsTo(subPath);
        return requests.empty() ? std::vector<std::string>{} : Keys(requests.back());
    }

    // The paths of the API requests received, in order, without the base.
    std::vector<std::string> ApiPaths() const {
        std::vector<std::string> paths;
        for (const auto& request : server->Requests()) {
            paths.push_back(request.path.substr(std::string("/talmorith").size()));
        }
        return paths;
    }

    static bool UserFileExists() { return engine::Files::Exists(UserManager::UserInfoFile()); }
    static bool SideFileExists() { return engine::Files::Exists(UserExtInfo::LocalFilePath()); }

    static constexpr const char* SMS_CODE = "246810";

    std::atomic<std::int64_t> now{START_TIME};
    UserManager& users = UserManager::Manager();
};

}  // namespace ktplox::testing
