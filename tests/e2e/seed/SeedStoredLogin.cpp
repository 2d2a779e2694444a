// Leaves a stored login in the data directory, as an earlier run of the app
// would have: the consent to the API's privacy terms and a phone login made
// against the API (settings "data_dir" and "api_host", by environment).
//   ktplox-e2e-seed-login PHONE [without-avatar]
// With "without-avatar" the account's avatar is taken away again, as for an
// account whose profile was never completed. Exits 0 once the login's files
// are written.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "engine/core/MainThread.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Settings.h"
#include "host/HostBridge.h"
#include "host/ScriptedHost.h"

namespace {

constexpr auto ANSWER_WAIT = std::chrono::seconds(20);
constexpr auto SETTLE_QUIET = std::chrono::milliseconds(500);

template <typename T>
void Finish(engine::testing::Loop& loop, const engine::Task<T>& task) {
    if (!loop.RunUntil([&] { return task.IsCompleted(); }, ANSWER_WAIT)) {
        throw std::runtime_error("the API did not answer in time");
    }
    task.Result();
}

void Seed(const std::string& phone, bool withoutAvatar) {
    engine::testing::Loop loop;
    auto scriptedHost = std::make_shared<host::ScriptedHost>();
    scriptedHost->SetText("getChannelId", engine::Settings::GetString("channel_id"));
    host::HostBridge::Install(scriptedHost);
    ktplox::AppInstance::RecordRunStart();
    Finish(loop, ktplox::AppInstance::RequestInitDataAsync());
    ktplox::AppInstance::SetPrivacyAgree(true);
    ktplox::UserManager& users = ktplox::UserManager::Manager();
    Finish(loop, users.RequestVerifyCodeAsync(phone));
    Finish(loop, users.LoginAsync(phone, engine::Settings::GetString("dev_sms_code")));
    if (withoutAvatar) {
        const auto& user = *users.CurrentUser();
        Finish(loop, users.UpdateUserInfoAsync(user.Nickname, "", user.Area, user.Birthday));
    }
    // What the login started besides (the specimen list, the registration
    // event) ends before the process does.
    loop.RunUntil([] { return !engine::MainThread::WaitForWork(SETTLE_QUIET); }, ANSWER_WAIT);
    host::HostBridge::Install(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const bool withoutAvatar = argc == 3 && std::string(argv[2]) == "without-avatar";
    if (argc != 2 && !withoutAvatar) {
        std::fprintf(stderr, "usage: ktplox-e2e-seed-login PHONE [without-avatar]\n");
        return 2;
    }
    try {
        engine::MainThread::BindToCurrentThread();
        Seed(argv[1], withoutAvatar);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ktplox-e2e-seed-login: %s\n", error.what());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
