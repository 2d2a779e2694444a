#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/account/UserExtInfo.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "devserver/Server.h"
#include "engine/core/Task.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"

namespace ktplox::testing {

// The app against the API stand-in on loopback: a fresh data directory, the
// scripted host, consent given, and one clock for the app and the server
// that the test moves by hand.
class AccountFixture : public ::testing::Test {
protected:
    static constexpr std::int64_t START_TIME = 1700000000;
    static constexpr const char* PHONE = "13912345678";
    static constexpr const char* DEVICE_JSON = R"({"model":"test"})";
    static constexpr std::chrono::milliseconds ANSWER_WAIT{10000};

    void SetUp() override {
        host::HostBridge::Install(scriptedHost);
        scriptedHost->SetText("getChannelId", "1000");
        scriptedHost->SetText("getDeviceJSON", DEVICE_JSON);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        AppInstance::SetClock([this] { return now.load() * 1000; });
        devserver::ServerOptions options;
        options.accounts.smsCode = SMS_CODE;
        options.accounts.clock = [this] { return now.load(); };
        ConfigureServer(options);
        server = std::make_unique<devserver::Server>(std::move(options));
        server->Start();
        engine::Settings::Set("api_host", server->BaseUrl());
    }

    void TearDown() override { AppInstance::SetClock({}); }

    // For suites that need other server options.
    virtual void ConfigureServer(devserver::ServerOptions&) {}

    template <typename T>
    void Finish(const engine::Task<T>& task) {
        ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, ANSWER_WAIT, 0.0)) << "no answer in time";
    }

    template <typename T>
    T Value(const engine::Task<T>& task) {
        Finish(task);
        return task.Result();
    }

    template <typename T>
    std::exception_ptr Failure(const engine::Task<T>& task) {
        Finish(task);
        std::exception_ptr failure = task.Exception();
        EXPECT_NE(failure, nullptr) << "the task succeeded";
        return failure;
    }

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

    // Every line the loggers handed to the host's log, joined.
    std::string LoggedText() const {
        std::string text;
        for (const char* level : {"v", "i", "e"}) {
            for (const host::HostCall& call : scriptedHost->CallsTo(level)) {
                text += call.args.back() + "\n";
            }
        }
        return text;
    }

    static bool UserFileExists() { return engine::Files::Exists(UserManager::UserInfoFile()); }
    static bool SideFileExists() { return engine::Files::Exists(UserExtInfo::LocalFilePath()); }

    static constexpr const char* SMS_CODE = "246810";

    TempDir dataDir;
    engine::testing::Loop loop;
    std::shared_ptr<host::ScriptedHost> scriptedHost = std::make_shared<host::ScriptedHost>();
    std::atomic<std::int64_t> now{START_TIME};
    std::unique_ptr<devserver::Server> server;
    UserManager& users = UserManager::Manager();
};

}  // namespace ktplox::testing
