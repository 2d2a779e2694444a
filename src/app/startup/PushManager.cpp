/*
 * Sends the device's push registration id to the server, with the user id added when somebody is
 * logged in. Register accepts the first non-empty id and passes it to Upload; later calls get a
 * completed task.
 */
#include "app/startup/PushManager.h"

#include <exception>
#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"

namespace ktplox {

PushManager& PushManager::Manager() {
    static PushManager manager;
    return manager;
}

engine::Task<void> PushManager::Register(std::string regId) {
    if (regId.empty() || !_regId.empty()) {
        return engine::CompletedTask();
    }
    // Stored before the upload starts, so a second call made while it is running already finds an
    // id and sends nothing.
    _regId = regId;
    return Upload(std::move(regId));
}

// The id is taken by value so that the coroutine owns it across the await.
engine::Task<void> PushManager::Upload(std::string regId) {
    try {
        PostJSONDataRequest<BaseData> request("/regId");
        request.Add("channel", AppInstance::ChannelId())
            .Add("client", AppInstance::Client)
            .Add("devId", AppInstance::Uid())
            .Add("ver", AppInstance::AppVersion())
            .Add("regId", regId)
            .Add("manufacture", BridgeUtils::Manufacturer());
        if (const auto& user = UserManager::Manager().CurrentUser()) {
            request.Add("uid", user->UserId);
        }
        const BaseData result = co_await HTTPRequestManager::Manager().RequestDataAsync(request);
        AppLogger::Default().Verbose(FormatText("register result: {0}", std::to_string(result.code)));
    } catch (...) {
        AppLogger::Default().Error(FormatText("register push regId Fail: {0}",
                                              ErrorExtensions::RequestFailInternalMessage(std::current_exception())));
    }
}

}  // namespace ktplox
